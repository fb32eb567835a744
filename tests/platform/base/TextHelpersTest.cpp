#include "platform/base/Crypto.h"
#include "platform/base/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using base::Range;

TEST(Utf16Test, LengthsAndCounts) {
    struct Case {
        std::string text;
        size_t utf16, codePoints, characters;
    } cases[] = {
        {"", 0, 0, 0},
        {"abc", 3, 3, 3},
        {"晶币", 2, 2, 2},
        {"a😀", 3, 2, 2},                       // one supplementary character = two units
        {"👍🏽", 4, 2, 1},                       // emoji with a skin-tone modifier
        {"e\xCC\x81", 2, 2, 1},                 // e + combining acute
        {"\xFF" "a", 2, 2, 2},                  // a stray byte reads as U+FFFD
        {"\xE6\x99", 2, 2, 2},                  // truncated sequence
    };
    for (auto& c : cases) {
        EXPECT_EQ(base::utf16Length(c.text), c.utf16) << c.text;
        EXPECT_EQ(base::codePointCount(c.text), c.codePoints) << c.text;
        EXPECT_EQ(base::characterCount(c.text), c.characters) << c.text;
    }
}

TEST(Utf16Test, ConversionRoundTripAndSubstrings) {
    std::string mixed = "Hi晶😀!";
    EXPECT_EQ(base::fromUtf16(base::toUtf16(mixed)), mixed);
    EXPECT_EQ(base::fromUtf16(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");

    struct Case {
        size_t loc, len;
        std::string want;
    } cases[] = {
        {0, 2, "Hi"}, {2, 1, "晶"}, {3, 2, "😀"}, {3, 1, ""}, {4, 2, "!"}, // half a pair is dropped
        {2, Range::NotFound, "晶😀!"}, {10, 3, ""}, {5, 100, "!"},
    };
    for (auto& c : cases) EXPECT_EQ(base::utf16Substring(mixed, c.loc, c.len), c.want) << c.loc << "+" << c.len;

    EXPECT_EQ(base::utf8OffsetOfUtf16(mixed, 3), 5u);
    EXPECT_EQ(base::utf8OffsetOfUtf16(mixed, 4), 5u); // inside the pair: before it
    EXPECT_EQ(base::utf16OffsetOfUtf8(mixed, 9), 5u);
    EXPECT_EQ(base::utf16Find(mixed, "!"), (Range{5, 1}));
    EXPECT_FALSE(base::utf16Find(mixed, "?").found());
    EXPECT_EQ(base::prefixCharacters("👍🏽ab", 2), "👍🏽a");
    EXPECT_EQ(base::prefixCharacters("ab", 5), "ab");
}

TEST(Utf16Test, OrderIsByUtf16CodeUnits) {
    // U+FF5E (one unit 0xFF5E) sorts after U+1F600 (units 0xD83D 0xDE00) in UTF-16 order,
    // although its code point is smaller: byte order of UTF-8 would say the opposite.
    EXPECT_GT(base::utf16Compare("～", "😀"), 0);
    EXPECT_LT(std::string("～"), std::string("😀"));
    std::vector<std::string> keys = {"uid", "time", "cid", "Zed", "aa", "a"};
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return base::utf16Compare(a, b) > 0; });
    EXPECT_EQ(keys, (std::vector<std::string>{"uid", "time", "cid", "aa", "a", "Zed"}));
    EXPECT_EQ(base::utf16Compare("abc", "abc"), 0);
    EXPECT_LT(base::utf16Compare("ab", "abc"), 0);
}

TEST(CryptoTest, Md5AndBase64) {
    EXPECT_EQ(base::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(base::md5Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(base::md5Hex("晶币"), "0a975f938afbcf4ab742d83b94023e4a");

    struct Case {
        std::string raw, encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\0\xff", 2), "AP8="}};
    for (auto& c : cases) {
        EXPECT_EQ(base::base64Encode(c.raw), c.encoded);
        EXPECT_EQ(base::base64Decode(c.encoded), c.raw);
    }
    EXPECT_EQ(base::base64Decode("Zm9v\nYmFy"), "foobar");
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!", "=Zm9"}) EXPECT_FALSE(base::base64Decode(bad)) << bad;
}
