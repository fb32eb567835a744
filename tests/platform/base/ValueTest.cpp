#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using base::Value;

TEST(ValueTest, PlatformConversions) {
    struct Case {
        Value v;
        std::string text;
        long long i;
    } cases[] = {
        {Value(), "(null)", 0},
        {Value("12abc"), "12abc", 12},
        {Value("-7"), "-7", -7},
        {Value("abc"), "abc", 0},
        {Value(3), "3", 3},
        {Value(2.5), "2.5", 2},
        {Value(0.1), "0.1", 0},
        {Value(100.0), "100", 100},
        {Value(true), "1", 1},
        {Value("99999999999999999999999"), "99999999999999999999999", std::numeric_limits<long long>::max()},
        // Beyond 64 bits signed: the nearest end, whatever the JSON type.
        {Value("-99999999999999999999999"), "-99999999999999999999999", std::numeric_limits<long long>::min()},
        {Value(9223372036854775807LL), "9223372036854775807", std::numeric_limits<long long>::max()},
        {Value(9223372036854775808ULL), "9223372036854775808", std::numeric_limits<long long>::max()},
        {Value(18446744073709551615ULL), "18446744073709551615", std::numeric_limits<long long>::max()},
        {Value::parse("18446744073709551616"), "1.8446744073709552e+19", std::numeric_limits<long long>::max()},
        {Value(9.2e18), "9.2e+18", 9200000000000000000LL},
        {Value(9223372036854775808.0), "9.223372036854776e+18", std::numeric_limits<long long>::max()},
        {Value(-9223372036854775808.0), "-9.223372036854776e+18", std::numeric_limits<long long>::min()},
        {Value(-1e300), "-1e+300", std::numeric_limits<long long>::min()},
        {Value(std::nan("")), "nan", 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(base::describe(c.v), c.text) << c.v.dump();
        EXPECT_EQ(base::intValue(c.v), c.i) << c.v.dump();
    }
}

TEST(ValueTest, SaturatingProducts) {
    constexpr long long max = std::numeric_limits<long long>::max(), min = std::numeric_limits<long long>::min();
    struct Case {
        long long a, b, product;
    } cases[] = {
        {5, 10, 50},         {922337203685477580LL, 10, 9223372036854775800LL},
        {922337203685477581LL, 10, max}, {-922337203685477580LL, 10, -9223372036854775800LL},
        {-922337203685477581LL, 10, min}, {max, max, max}, {min, -1, max}, {min, 1, min}, {max, -1, -max},
        {0, max, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(base::saturatingMultiply(c.a, c.b), c.product) << c.a << " x " << c.b;
}

TEST(ValueTest, MemberNeverThrows) {
    Value arr = Value::array({1, 2});
    EXPECT_TRUE(base::member(arr, "x").is_null());
    EXPECT_TRUE(base::member(Value("s"), "x").is_null());
    EXPECT_EQ(base::member(Value{{"x", 1}}, "x"), 1);
    EXPECT_FALSE(base::parseJson("{bad").has_value());
    EXPECT_TRUE(base::parseJson("[1]").has_value());
}

TEST(ValueTest, OutsideJsonNestsAtMostTheLimit) {
    auto nested = [](size_t depth, const std::string& open, const std::string& close) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += open;
        s += "1";
        for (size_t i = 0; i < depth; ++i) s += close;
        return s;
    };
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {nested(base::kMaxJsonDepth, "[", "]"), true},
        {nested(base::kMaxJsonDepth + 1, "[", "]"), false},
        {nested(20000, "[", "]"), false},
        {nested(20000, "{\"a\":", "}"), false},
        {std::string(20000, '[') + std::string(20000, ']'), false},
        {std::string(20000, '['), false},  // never closed
        // Brackets inside strings, escaped quotes included, do not nest.
        {"[\"" + std::string(20000, '[') + "\\\"" + std::string(20000, '{') + "\"]", true},
    };
    for (auto& c : cases) {
        std::string error;
        auto v = base::parseJson(c.text, &error);
        EXPECT_EQ(v.has_value(), c.parses) << c.text.substr(0, 40);
        if (!c.parses) {
            EXPECT_FALSE(error.empty());
        }
        if (v) {
            EXPECT_FALSE(v->dump().empty());  // what a too-deep value would not survive
        }
    }
    EXPECT_EQ(base::jsonNestingDepth("[{\"a\":[1]}, \"]]]]\"]"), 3u);
}
