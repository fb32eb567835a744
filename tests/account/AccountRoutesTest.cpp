// The service double's account endpoints, driven through the client's own requests: passwords kept
// as digests, SMS codes issued per number and purpose, captcha challenges per cookie id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "SandboxApi.h"
#include "account/Utils.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/CaptchaResult.h"
#include "service/HttpEncryptHelper.h"
#include "service/QBHttpManager.h"
#include "service/ServiceSettings.h"
#include "service/UserManager.h"

namespace {

using base::Value;
using M = QBHttpManager;

// Fixture giving each test a fresh sandbox server, a scoped home directory and a reset main run
// loop, so accounts, codes and challenges never carry over between tests.
class AccountRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("QUIBRA_SIGNING_KEY");
        base::RunLoop::main().reset();
        home_ = std::make_unique<base::testing::ScopedHome>();
        // The API base variable is set only after start, from the running sandbox's own base URL,
        // so client requests reach this instance.
        sandbox_.start();
        ::setenv("QUIBRA_API_BASE", sandbox_.baseUrl().c_str(), 1);
    }
    // Undoes SetUp in reverse order: the base variable goes before the sandbox stops, and the loop
    // is reset before the scoped home is released.
    void TearDown() override {
        ::unsetenv("QUIBRA_API_BASE");
        sandbox_.stop();
        base::RunLoop::main().reset();
        home_.reset();
    }

    // Turns one asynchronous client request into a blocking call. The callback stores the reply
    // and sets done, and the main loop runs until then or for at most 10 s. On timeout the
    // expectation fails and an empty Value comes back, so later checks see no status. The
    // callback's second argument is ignored.
    Value call(const std::function<void(QBHttpCallback)>& op) {
        bool done = false;
        Value reply;
        op([&](const Value& r, const auto&) {
            reply = r;
            done = true;
        });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, 10));
        return reply;
    }
    // Tests read 1 as accepted and 0 as refused.
    static long long status(const Value& reply) { return base::intValue(base::member(reply, "status")); }

    // Sends the MD5 digest of the password, which is what the sandbox compares against; sending
    // the plain text is refused.
    Value login(const std::string& name, const std::string& password) {
        return call([&](auto cb) { M::getUserLoginWithUsername(name, HttpEncryptHelper::createMD5(password), cb); });
    }
    // The latest code of the number for the purpose, through the unsigned control route.
    std::string smsCode(const std::string& mobile, const std::string& type) {
        // Reads the sandbox's control route directly, not through the client. Gives "" when the
        // request fails or the status is not 200, which is what a number with no code for that
        // purpose yields. An empty type is the registration purpose.
        httplib::Client client("127.0.0.1", sandbox_.port());
        auto res = client.Get(("/sandbox/sms?mobile=" + mobile + "&type=" + type).c_str());
        if (!res || res->status != 200) return "";
        return base::stringValue(base::member(*base::parseJson(res->body), "code"));
    }

    sandbox::SandboxServer sandbox_;
    std::unique_ptr<base::testing::ScopedHome> home_;
};

// A correct digest logs in by name or by mobile and returns the uid and a token. A refused login
// still carries a token that isVerityTokenValid accepts.
TEST_F(AccountRoutesTest, LoginComparesThePasswordDigest) {
    Value reply = login("zeririro", "123456");
    EXPECT_EQ(status(reply), 1) << reply.dump();
    EXPECT_EQ(reply["uid"], "10001");
    EXPECT_TRUE(Utils::isVerityTokenValid(reply));
    EXPECT_EQ(status(login("13800000001", "123456")), 1) << "by mobile";
    EXPECT_EQ(status(login("viewer", "654321")), 1);

    Value plain = call([](auto cb) { M::getUserLoginWithUsername("zeririro", "123456", cb); });
    EXPECT_EQ(status(plain), 0) << "the plain password is not the digest";
    EXPECT_TRUE(Utils::isVerityTokenValid(plain));
    EXPECT_EQ(status(login("zeririro", "wrong")), 0);
}

// Codes are six digits. A new request replaces the previous code, so the first code is refused,
// and the latest registers exactly once.
TEST_F(AccountRoutesTest, RegistrationTakesOnlyTheLatestCodeOnce) {
    EXPECT_EQ(smsCode("13700000000", ""), "") << "nothing sent yet";
    ASSERT_EQ(status(call([](auto cb) { M::getMobileCodeWithNumber("13700000000", "86", cb); })), 1);
    const std::string first = smsCode("13700000000", "");
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
    std::string latest = first;
    // A new request replaces the code (it may repeat by chance; ask until it differs).
    for (int i = 0; i < 5 && latest == first; ++i) {
        call([](auto cb) { M::getMobileCodeWithNumber("13700000000", "86", cb); });
        latest = smsCode("13700000000", "");
    }
    ASSERT_NE(latest, first);
    EXPECT_EQ(smsCode("13700000000", "pwd"), "") << "codes are kept per purpose";

    auto reg = [&](const std::string& code) {
        return call([&](auto cb) { M::getUserRegistWithNickname("新人", "pw1x", "pw1x", "86", "13700000000", code, cb); });
    };
    EXPECT_EQ(status(reg(first)), 0);
    Value ok = reg(latest);
    ASSERT_EQ(status(ok), 1) << ok.dump();
    EXPECT_TRUE(Utils::isVerityTokenValid(ok));
    EXPECT_EQ(status(reg(latest)), 0) << "a code is good once";
    EXPECT_EQ(status(login("13700000000", "pw1x")), 1);
    {
        // The sandbox state is read under its own mutex because the server's threads write it; the
        // stored password is the digest, not the plain text.
        std::lock_guard<std::mutex> lock(sandbox_.state().mu);
        EXPECT_EQ(sandbox_.state().users[ok["uid"].get<std::string>()]["password"],
                  HttpEncryptHelper::createMD5("pw1x"));
    }
    // The smsCode lookups above never appear in the sandbox's request log.
    for (const auto& r : sandbox_.requests()) EXPECT_NE(r.path, "/sandbox/sms") << "control calls are not recorded";
}

// A number already on an account is refused, with a different message for the plain and the
// binding check. A free number passes both with the same message.
TEST_F(AccountRoutesTest, NumberCheckRefusesANumberInUse) {
    struct Case {
        const char* mobile;
        bool binding;
        long long status;
        const char* message;
    };
    const Case cases[] = {
        {"13800000001", false, 0, "该手机号已被使用"},
        {"13800000001", true, 0, "该手机号已绑定其他账号"},
        {"13900000000", false, 1, "可以使用"},
        {"13900000000", true, 1, "可以使用"},
    };
    for (const auto& c : cases) {
        Value reply = call([&](auto cb) {
            if (c.binding)
                M::getCheckSingleFieldWithValidateMobile(c.mobile, "86", cb);
            else
                M::getCheckSingleFieldWithMobile(c.mobile, "86", cb);
        });
        EXPECT_EQ(status(reply), c.status) << c.mobile << " " << c.binding;
        EXPECT_EQ(reply["message"], c.message) << c.mobile << " " << c.binding;
    }
}

// Each cookie id gets its own challenge, with the fixed service id and success 1. A second check
// passes only for the challenge issued to that cookie, with the validate from captchaValidateFor.
// Another cookie's challenge, a forged validate or a repeated check each give 0.
TEST_F(AccountRoutesTest, SecondCheckAcceptsOnlyTheResultOfThatCookiesChallenge) {
    auto challenge = [&](const std::string& cookie) {
        Value reply = call([&](auto cb) { M::getGeetResponseStrWithCookied(cookie, cb); });
        EXPECT_EQ(reply["data"]["gt"], service::kCaptchaServiceId);
        EXPECT_EQ(base::intValue(reply["data"]["success"]), 1);
        return reply["data"]["challenge"].get<std::string>();
    };
    const std::string mine = challenge("1700000001"), other = challenge("1700000002");
    EXPECT_EQ(std::string(service::kCaptchaServiceId).size(), 32u);
    EXPECT_NE(mine, other);
    auto check = [&](const std::string& ch, const std::string& cookie) {
        return status(call([&](auto cb) {
            M::getGeetSecondCheckingWithGeetest_challenge(ch, kits::captchaValidateFor(ch), kits::captchaSeccodeFor(ch),
                                                          cookie, cb);
        }));
    };
    EXPECT_EQ(check(other, "1700000001"), 0);
    EXPECT_EQ(status(call([&](auto cb) {
                  M::getGeetSecondCheckingWithGeetest_challenge(mine, "forged", kits::captchaSeccodeFor(mine),
                                                                "1700000001", cb);
              })),
              0);
    EXPECT_EQ(check(mine, "1700000001"), 1);
    EXPECT_EQ(check(mine, "1700000001"), 0) << "a challenge is verified once";
}

// With the uid of the seeded account set, a password edit needs the old password's digest, while
// the new ones go plain. Recovery and binding each take only the code issued for their own
// purpose.
TEST_F(AccountRoutesTest, ChangeRecoveryAndBindingKeepDigests) {
    UserManager::setUid("10001");
    EXPECT_EQ(status(call([](auto cb) {
                  M::getEditPasswordWithOldPwd(HttpEncryptHelper::createMD5("nope"), "abc123", "abc123", cb);
              })),
              0);
    EXPECT_EQ(status(call([](auto cb) {
                  M::getEditPasswordWithOldPwd(HttpEncryptHelper::createMD5("123456"), "abc123", "abc123", cb);
              })),
              1);
    EXPECT_EQ(status(login("zeririro", "abc123")), 1);

    call([](auto cb) { M::getMobileCodeWithGetBackPwd("13800000001", "86", cb); });
    const std::string pwdCode = smsCode("13800000001", "pwd");
    ASSERT_EQ(pwdCode.size(), 6u);
    EXPECT_EQ(status(call([&](auto cb) { M::getUserFindPwdWithPhoneNum("13800000001", pwdCode, "86", "new9x", "new9x", cb); })),
              1);
    EXPECT_EQ(status(login("zeririro", "new9x")), 1);

    call([](auto cb) { M::getMobileCodeWithBindMobile("13500000000", "86", cb); });
    const std::string bindCode = smsCode("13500000000", "bindmobile");
    // The recovery code is refused here because codes are kept per purpose.
    EXPECT_EQ(status(call([&](auto cb) { M::getUserUpdateMobile("13500000000", pwdCode, "x", cb); })), 0);
    EXPECT_EQ(status(call([&](auto cb) { M::getUserUpdateMobile("13500000000", bindCode, "anything", cb); })), 1)
        << "the password is not what binding checks";
    EXPECT_EQ(status(login("13500000000", "new9x")), 1);
}

} // namespace
