/*
 * Checks UriEncode and UriDecode against fixed pairs, and checks that the UriCodecTest self-test
 * leaves the process's std::rand sequence unchanged. The encode cases keep letters as they are and
 * write every other byte shown as upper-case %XX, including '-', '_', '.' and '~'. Decoding must
 * undo each of them and leave any escape without two hex digits as literal text.
 */
#include "RtmpLivePushSDK/uri/UriCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(UriCodec, SelfTestPassesWithoutTouchingTheProcessRandomGenerator) {
    // Reseeding with the same seed and then comparing the next rand() shows that the self-test
    // neither draws from the generator nor reseeds it.
    std::srand(1234);
    int expected = std::rand();
    std::srand(1234);
    EXPECT_TRUE(UriCodecTest());
    EXPECT_EQ(std::rand(), expected);
}

TEST(UriCodec, Cases) {
    struct Case {
        std::string in, encoded;
    };
    const Case encode[] = {
        {"", ""},
        {"ABC", "ABC"},
        {"a a", "a%20a"},
        {"~", "%7E"},
        {"-_.", "%2D%5F%2E"},
        {std::string("\x00\x01\x02", 3), "%00%01%02"},
        {"\xFF", "%FF"},
        {"\xE4\xB8\xAD", "%E4%B8%AD"},
    };
    for (const auto& c : encode) {
        EXPECT_EQ(UriEncode(c.in), c.encoded) << c.encoded;
        EXPECT_EQ(UriDecode(c.encoded), c.in) << c.encoded;
    }
    struct Dec {
        std::string in, out;
    };
    // Decoding resumes right after a failed escape. In "%%41" the first '%' has no hex digits
    // after it and stays as it is, and "%41" then becomes 'A'. Lower-case hex such as "%ff" is
    // accepted.
    const Dec decode[] = {
        {"", ""},          {"%4", "%4"},   {"a%41", "aA"},       {"%2x", "%2x"},     {"%ff", "\xFF"},
        {"%", "%"},        {"%%41", "%A"}, {"100%", "100%"},     {"a%4", "a%4"},     {"%41%", "A%"},
        {"%zz%41", "%zzA"}, {"%41%42", "AB"},
    };
    for (const auto& d : decode) EXPECT_EQ(UriDecode(d.in), d.out) << d.in;
}
