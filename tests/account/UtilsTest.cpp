/*
 * Unit tests for the account helpers: phone number shapes, the digits-only test, MD5 of printed
 * values, checking a reply's verity token against the signing key, and the form checks that return
 * a toast, or empty text when the input passes. Each test is a table of inputs and expected
 * results. The token tests rebuild the expected digest from the status text and
 * `service::signingKey()`. The environment variable is unset before each token test, so the key in
 * use is whatever `signingKey()` returns without it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/AccountForms.h"
#include "account/Utils.h"
#include "service/HttpEncryptHelper.h"
#include "service/ServiceSettings.h"

namespace {

struct TextCase {
    const char* text;
    bool expected;
};

TEST(UtilsTest, CheckTelNumberAcceptsOnlyTheWholeTextInOneOfTheShapes) {
    const TextCase cases[] = {
        {"13800000000", true},  {"14500000000", true},  {"14700000000", true},   {"17012345678", true},
        {"12800000000", false}, {"14600000000", false}, {"19900000000", false},  {"1380000000", false},
        {"138 0000 0000", false}, {"900000000", true},  {"90000000", true},      {"60000000", true},
        {"70000000", false},    {"", false},            {"１３８００００００００", false},
        {"13800000000\n", false}, {" 13800000000", false},
    };
    // Only a whole-text match passes, e.g. 13800000000 yes but 128, 146 and 199 prefixes, ten
    // digits, spaces, a leading space, a trailing newline or full-width digits no. Eight- and
    // nine-digit numbers starting with 9 and eight starting with 6 pass; 70000000 fails.
    for (const auto& c : cases) EXPECT_EQ(Utils::checkTelNumber(c.text), c.expected) << c.text;
    EXPECT_FALSE(Utils::checkTelNumber(base::Value()));
    // Null and a numeric value both fail: only text is matched.
    EXPECT_FALSE(Utils::checkTelNumber(base::Value(13800000000LL)));
}

TEST(UtilsTest, IsPureNumandCharactersCountsEveryDecimalDigit) {
    const TextCase cases[] = {
        {"12345678", true}, {"", true}, {"1234a678", false}, {"a12345678", false},
        {"１２３", true},   {"١٢٣", true}, {"12 34", false},  {"123\n", false}, {"1.5", false},
    };
    // Any Unicode decimal digit counts, so full-width and Arabic-Indic digits pass. Empty text and
    // null pass with no characters to fail; a space, newline or dot fails.
    for (const auto& c : cases) EXPECT_EQ(Utils::isPureNumandCharacters(c.text), c.expected) << c.text;
    EXPECT_TRUE(Utils::isPureNumandCharacters(base::Value()));
}

TEST(UtilsTest, Md5StringHashesThePrintedText) {
    EXPECT_EQ(Utils::md5String("123456"), "e10adc3949ba59abbe56e057f20f883e");
    EXPECT_EQ(Utils::md5String(123456), "e10adc3949ba59abbe56e057f20f883e");
    // A null value is hashed as the text "(null)", still a 32-character hex digest.
    EXPECT_EQ(Utils::md5String(base::Value()), HttpEncryptHelper::createMD5("(null)"));
    EXPECT_EQ(Utils::md5String(base::Value()).size(), 32u);
}

class VerityTokenTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv("QUIBRA_SIGNING_KEY"); }
    // Expected token: MD5 of the status text followed by the signing key.
    static std::string digestOf(const std::string& status) {
        return HttpEncryptHelper::createMD5(status + service::signingKey());
    }
    // Upper-case copy of a digest, used to show that the token comparison is case-sensitive.
    static std::string upper(std::string s) {
        for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return s;
    }
};

TEST_F(VerityTokenTest, StatusAsNumberOrTextPassesAndAnythingElseFails) {
    const std::string ok = digestOf("1");
    struct Case {
        const char* name;
        base::Value reply;
        bool expected;
    };
    const Case cases[] = {
        {"number status", {{"status", 1}, {"verity_token", ok}}, true},
        {"text status", {{"status", "1"}, {"verity_token", ok}}, true},
        {"refusal proves its own status", {{"status", 0}, {"verity_token", digestOf("0")}}, true},
        {"upper case", {{"status", 1}, {"verity_token", upper(ok)}}, false},
        {"other status", {{"status", 0}, {"verity_token", ok}}, false},
        {"no token", {{"status", 1}}, false},
        {"no status", {{"verity_token", digestOf("(null)")}}, false},
        {"empty token", {{"status", 1}, {"verity_token", ""}}, false},
        {"not an object", base::Value("x"), false},
    };
    // A token must match the reply's own status in lower case, so a status-0 refusal with its own
    // digest passes. A missing status fails even with the digest of "(null)", as does a reply that
    // is not an object.
    for (const auto& c : cases) EXPECT_EQ(Utils::isVerityTokenValid(c.reply), c.expected) << c.name;
}

TEST_F(VerityTokenTest, FollowsTheConfiguredSigningKey) {
    const base::Value reply{{"status", 1}, {"verity_token", digestOf("1")}};
    ::setenv("QUIBRA_SIGNING_KEY", "ZYXWVUTSRQPONMLK", 1);
    // The reply built under the default key fails once the variable is set, and a digest made
    // after setting it passes. So the key is read on each check.
    EXPECT_FALSE(Utils::isVerityTokenValid(reply));
    EXPECT_TRUE(Utils::isVerityTokenValid({{"status", 1}, {"verity_token", digestOf("1")}}));
    ::unsetenv("QUIBRA_SIGNING_KEY");
}

TEST(AccountFormsTest, PasswordChangeChecksInOrderAndStopsAtTheFirst) {
    struct Case {
        const char *oldPwd, *newPwd, *repeat, *toast;
    };
    const Case cases[] = {
        {"", "", "", "旧密码不能为空"},
        {" \t", "abc1", "abc1", "旧密码不能为空"},
        {"old", "", "x", "新密码不能为空"},
        {"old", "  ", "x", "新密码不能为空"},
        {"old", "abc1", "", "重复密码不能为空"},
        {"old", "12345678", "different", "密码不能为纯数字"},
        {"old", "１２３４", "１２３４", "密码不能为纯数字"},
        {"old", "abc123", "abc123 ", "两次密码不一样"},
        {"old", "abc123", "ABC123", "两次密码不一样"},
        {"old", "1234a678", "1234a678", ""},
        {"old", "x", "x", ""},
        {"old", "\n1", "\n1", ""},
    };
    // Checks stop at the first failure. Whitespace-only counts as empty, and digits only,
    // full-width included, is tested before the repeat is compared. The comparison is exact in
    // case and spacing. "\n1" passes as neither blank nor digits only.
    for (const auto& c : cases)
        EXPECT_EQ(account::passwordChangeRefusal(c.oldPwd, c.newPwd, c.repeat), c.toast)
            << c.oldPwd << "|" << c.newPwd << "|" << c.repeat;
}

TEST(AccountFormsTest, PhoneNumberTestOfEachScreen) {
    using account::PhoneScreen;
    struct Case {
        PhoneScreen screen;
        const char *number, *toast;
    };
    const Case cases[] = {
        {PhoneScreen::Registration, "", "手机号不能为空"},
        {PhoneScreen::Registration, "   ", "手机号码不符合"},
        {PhoneScreen::Registration, "12800000000", "手机号码不符合"},
        {PhoneScreen::Registration, "13800000001", ""},
        {PhoneScreen::Binding, "", "手机号不能为空"},
        {PhoneScreen::Binding, " \t ", "手机号不能为空"},
        {PhoneScreen::Binding, "12800000000", "手机号不存在"},
        {PhoneScreen::Binding, "90000000", ""},
        {PhoneScreen::Recovery, "", "手机号码不能为空"},
        {PhoneScreen::Recovery, "  ", "手机号码不能为空"},
        {PhoneScreen::Recovery, "70000000", "手机号码不符合"},
        {PhoneScreen::Recovery, "14700000000", ""},
    };
    // Each screen has its own wording and trimming. Registration treats only "" as empty, so
    // blanks fail the shape test. Binding and recovery trim first; binding's shape refusal says
    // the number does not exist.
    for (const auto& c : cases)
        EXPECT_EQ(account::phoneNumberRefusal(c.screen, c.number), c.toast)
            << static_cast<int>(c.screen) << " '" << c.number << "'";
}

} // namespace
