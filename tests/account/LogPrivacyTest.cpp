// No password, password digest, SMS code or captcha result reaches the log: whole flows run with the
// log captured, then the capture is searched for every secret the user typed or the flow produced.
#include "AccountScreenTest.h"

#include "account/ChangePwdController.h"
#include "account/PhoneValidationVC.h"
#include "account/QBRegistViewController.h"
#include "platform/base/Log.h"
#include "platform/kits/CaptchaClient.h"
#include "platform/kits/CaptchaResult.h"
#include "platform/ui/NavigationController.h"

#include <vector>

namespace {

class LogPrivacyTest : public AccountScreenTest {
protected:
    LogPrivacyTest() {
        kits::CaptchaClient::reset();
        ::setenv("QUIBRA_BIND_PASSWD", "bindPw77", 1);
    }
    ~LogPrivacyTest() override {
        ::unsetenv("QUIBRA_BIND_PASSWD");
        kits::CaptchaClient::reset();
    }
    // Solves the challenge and remembers what the kit handed back.
    bool requestCodeNoting(const std::string& sentToast) {
        if (!tapTextWhenFree("获取验证码")) return false;
        if (!waitFor([] { return onScreen("完成验证"); })) return false;
        const std::string challenge = kits::CaptchaClient::shared().challenge();
        secrets.push_back(kits::captchaValidateFor(challenge));
        secrets.push_back(kits::captchaSeccodeFor(challenge));
        tapTextWhenFree("完成验证");
        return waitFor([&] { return toasted(sentToast); });
    }
    std::vector<std::string> secrets;
};

TEST_F(LogPrivacyTest, RegistrationBindingAndPasswordChangeLogNoSecret)
{
    base::LogCapture capture;

    // Registration: password as typed, SMS code, captcha result.
    auto login = presentLogin();
    ui::testing::tap(login->navRightButton().get());
    ui::testing::settle();
    auto regist = std::dynamic_pointer_cast<QBRegistViewController>(nav->topViewController());
    ASSERT_TRUE(regist);
    regist->tfMoblie->setText("13900000061");
    ASSERT_TRUE(requestCodeNoting("发送验证码成功"));
    const std::string regCode = smsCode("13900000061", "");
    secrets.insert(secrets.end(), {regCode, "Reg1strPw", HttpEncryptHelper::createMD5("Reg1strPw")});
    regist->tfCode->setText(regCode);
    regist->tfNickname->setText("隐私测试");
    regist->tfPwd->setText("Reg1strPw");
    regist->tfConfirmPwd->setText("Reg1strPw");
    ASSERT_TRUE(tapWhenFree(regist->btnConfirm.get()));
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "隐私测试"; })) << toasts();
    regist->phoneFlow->resetBtnCode();
    settleRequests(0.7);
    ui::Presentation::finishPending();

    // Binding a second number: SMS code and the fixed binding password.
    presentLogin();
    auto bind = std::make_shared<PhoneValidationVC>();
    nav->pushViewController(bind, false);
    ui::testing::settle();
    bind->tfMobile->setText("13900000062");
    ASSERT_TRUE(requestCodeNoting("验证码已发送"));
    const std::string bindCode = smsCode("13900000062", "bindmobile");
    secrets.insert(secrets.end(), {bindCode, "bindPw77"});
    bind->tfCode->setText(bindCode);
    ASSERT_TRUE(tapTextWhenFree("下一步"));
    ASSERT_TRUE(waitFor([] { return toasted("绑定成功"); })) << toasts();

    // Password change: the old password's digest and the new password.
    auto change = std::make_shared<ChangePwdController>();
    nav->pushViewController(change, false);
    ui::testing::settle();
    change->tfPwdOld->setText("Reg1strPw");
    change->tfPwdNew->setText("Chang3dPw");
    change->tfPwdResetNew->setText("Chang3dPw");
    secrets.insert(secrets.end(), {"Chang3dPw", HttpEncryptHelper::createMD5("Chang3dPw")});
    ASSERT_TRUE(tapTextWhenFree("提交"));
    ASSERT_TRUE(waitFor([] { return toasted("修改成功"); })) << toasts();
    window->rootViewController()->dismissViewControllerAnimated(false);

    // Login with it: the digest on the wire.
    UserManager::removeUserInfoMation();
    signIn("13900000062", "Chang3dPw");  // the bound number replaced the registered one

    ASSERT_FALSE(capture.lines().empty());  // the flows did log (their signed addresses)
    for (const auto& secret : secrets) {
        ASSERT_FALSE(secret.empty());
        EXPECT_FALSE(capture.contains(secret)) << "logged: " << secret;
    }
}

} // namespace
