#include "platform/base/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <limits>

namespace base {

namespace {
std::string shortestDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return std::strcmp(buf, "-0") == 0 ? "0" : buf;
    }
    char buf[40];
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

long long leadingInteger(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        int digit = s[i] - '0';
        if (v > (std::numeric_limits<long long>::max() - digit) / 10) return neg ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        v = v * 10 + digit;
    }
    return neg ? -v : v;
}
} // namespace

std::string describe(const Value& v) {
    switch (v.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded: return "(null)";
    case Value::value_t::string: return v.get_ref<const std::string&>();
    case Value::value_t::boolean: return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer: return std::to_string(v.get<long long>());
    case Value::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case Value::value_t::number_float: return shortestDouble(v.get<double>());
    default: return v.dump();
    }
}

long long intValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::string: return leadingInteger(v.get_ref<const std::string&>());
    case Value::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer: return v.get<long long>();
    case Value::value_t::number_unsigned: return saturatingInt64(v.get<unsigned long long>());
    case Value::value_t::number_float: return saturatingInt64(v.get<double>());
    default: return 0;
    }
}

long long saturatingInt64(unsigned long long v) {
    constexpr auto max = std::numeric_limits<long long>::max();
    return v > static_cast<unsigned long long>(max) ? max : static_cast<long long>(v);
}

long long saturatingInt64(double d) {
    constexpr double twoTo63 = 9223372036854775808.0; // exact; the largest long long is not
    if (std::isnan(d)) return 0;
    if (d >= twoTo63) return std::numeric_limits<long long>::max();
    if (d <= -twoTo63) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

long long saturatingMultiply(long long a, long long b) {
    long long product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

double floatValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        return std::strtod(s.c_str(), nullptr);
    }
    case Value::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return v.get<double>();
    default: return 0;
    }
}

bool boolValue(const Value& v) {
    if (v.is_string()) {
        // Like the platform: true when the text starts with Y, y, T, t or a non-zero digit.
        const std::string& s = v.get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return intValue(v) != 0 || (v.is_number_float() && v.get<double>() != 0);
}

std::string stringValue(const Value& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

const Value& member(const Value& v, const std::string& key) {
    static const Value null;
    if (!v.is_object()) return null;
    auto it = v.find(key);
    return it == v.end() ? null : *it;
}

bool hasMember(const Value& v, const std::string& key) { return v.is_object() && v.contains(key); }

size_t jsonNestingDepth(std::string_view text, size_t stopAbove) {
    size_t depth = 0, deepest = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        char ch = *p++;
        if (ch == '"') {
            // Skip the string, escapes included; an unterminated one ends the text.
            while (p < end) {
                char c = *p++;
                if (c == '\\') {
                    if (p < end) ++p;
                } else if (c == '"') {
                    break;
                }
            }
        } else if (ch == '[' || ch == '{') {
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) return deepest;
            }
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<Value> parseJson(std::string_view text, std::string* error) {
    if (jsonNestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        if (error) *error = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    if (error) {
        try {
            return Value::parse(text.begin(), text.end());
        } catch (const std::exception& e) {
            *error = e.what();
            return std::nullopt;
        }
    }
    Value v = Value::parse(text.begin(), text.end(), nullptr, false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

} // namespace base
