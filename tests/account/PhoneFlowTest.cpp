// The phone screens end to end against the sandbox: registration with a code read from the control
// route, recovery by phone and by e-mail, binding; and the shared flow's differences between them.
#include "AccountScreenTest.h"

#include "account/AccountForms.h"
#include "account/PhoneValidationVC.h"
#include "account/QBPwdGetbackController.h"
#include "account/QBRegistViewController.h"
#include "app/Buttons.h"
#include "platform/base/UserDefaults.h"
#include "platform/kits/CaptchaClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "service/QBHttpManager.h"

namespace {

// The captcha client is reset on both sides of each test, so a scripted outcome cannot leak into
// the next one. The requests are cleared so that lastRequest sees only this test's.
class PhoneFlowTest : public AccountScreenTest {
protected:
    PhoneFlowTest() {
        kits::CaptchaClient::reset();
        sandbox_->clearRequests();
    }
    ~PhoneFlowTest() override { kits::CaptchaClient::reset(); }

    // pushOnLogin presents the login, then pushes a new T onto its navigation controller without
    // animation. The settle lets the screen finish loading before the test touches its fields.
    template <class T>
    std::shared_ptr<T> pushOnLogin() {
        presentLogin();
        auto screen = std::make_shared<T>();
        nav->pushViewController(screen, false);
        ui::testing::settle();
        return screen;
    }
};

TEST_F(PhoneFlowTest, RegistrationWithTheSmsCodeSignsTheNewUserIn)
{
    auto login = presentLogin();
    ui::testing::tap(login->navRightButton().get());
    ui::testing::settle();
    auto regist = std::dynamic_pointer_cast<QBRegistViewController>(nav->topViewController());
    ASSERT_TRUE(regist);
    ASSERT_TRUE(fill("请输入手机号", "13900000021"));
    ASSERT_TRUE(requestCode("发送验证码成功"));
    // For registration the countdown shows "60秒" at once and disables the button until it ends.
    EXPECT_EQ(regist->phoneFlow->btnCode->currentTitle(), "60秒");  // the first tick comes at once
    EXPECT_FALSE(regist->phoneFlow->btnCode->isEnabled());
    const std::string code = smsCode("13900000021", "");
    // The sandbox issues six-digit codes; a shorter result would mean the control route gave
    // nothing.
    ASSERT_EQ(code.size(), 6u);
    regist->tfCode->setText(code);
    regist->tfNickname->setText("新来的观众");
    regist->tfPwd->setText("abc12345");
    regist->tfConfirmPwd->setText("abc12345");
    ASSERT_TRUE(tapWhenFree(regist->btnConfirm.get()));
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "新来的观众"; })) << toasts();
    EXPECT_EQ(UserManager::getMobile(), "13900000021");
    // The 0.7 s wait lets the requests that follow sign-in finish before the pending dismissal is
    // completed.
    settleRequests(0.7);
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
    const auto sent = lastRequest("/userlogin/user_reg");
    EXPECT_EQ(sent.at("user_pwd"), "abc12345");  // as typed: the service expects it
    EXPECT_EQ(sent.at("areacode"), "86");
    regist->phoneFlow->resetBtnCode();  // a countdown owns its screen; end it before the run loop goes
}

// Each case is valid except at one point, and the toast names the first rule broken. Rules:
// mismatch before digits-only, then a length of 8 to 14. "abc1234" (7) and a 15-character password
// are refused, and 14 characters pass.
TEST_F(PhoneFlowTest, RegistrationFormChecksInOrder)
{
    struct Case {
        const char *number, *code, *nick, *pwd, *confirm, *toast;
    } cases[] = {
        {" ", "1", "n", "abc12345", "abc12345", "手机号不能为空"},
        {"13900000001", "", "n", "abc12345", "abc12345", "验证码不能为空"},
        {"13900000001", "1", "\t", "abc12345", "abc12345", "昵称不能为空"},
        {"13900000001", "1", "n", "   ", "abc12345", "密码不能为空"},
        {"13900000001", "1", "n", "abc12345", "", "确认密码不能为空"},
        {"13900000001", "1", "n", "12345678", "12345679", "两次输入的密码不同"},
        {"13900000001", "1", "n", "12345678", "12345678", "密码不能为纯数字"},
        {"13900000001", "1", "n", "abc1234", "abc1234", "密码长度在8~14位之间"},
        {"13900000001", "1", "n", "abcdefghij12345", "abcdefghij12345", "密码长度在8~14位之间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        EXPECT_EQ(account::registrationRefusal(c.number, c.code, c.nick, c.pwd, c.confirm), c.toast);
    }
    EXPECT_EQ(account::registrationRefusal("13900000001", "1", "n", "abcdefghij1234", "abcdefghij1234"), "");
    // " abc1234" is eight characters with its leading space, so it passes. The number "x" is not
    // pattern-checked by this function.
    EXPECT_EQ(account::registrationRefusal("x", "1", "n", " abc1234", " abc1234"), "");  // spaces count
}

// Recovery orders the password rules differently: length first, then digits-only, then mismatch.
// "12345678" against "87654321" reports digits-only even though the two differ.
TEST_F(PhoneFlowTest, RecoveryFormChecksInOrder)
{
    struct Case {
        const char *number, *code, *pwd, *confirm, *toast;
    } cases[] = {
        {"", "1", "abc12345", "abc12345", "手机号码不能为空"},
        {"139", " ", "abc12345", "abc12345", "验证码不能为空"},
        {"139", "1", "", "abc12345", "密码不能为空"},
        {"139", "1", "abc12345", "", "确认密码不能为空"},
        {"139", "1", "abcdefghijklmno", "abcdefghijklmno", "密码长度在8~14位之间"},
        {"139", "1", "12345678", "87654321", "密码不能为纯数字"},
        {"139", "1", "abc12345", "abc12346", "两次输入的密码不相同"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        EXPECT_EQ(account::recoveryRefusal(c.number, c.code, c.pwd, c.confirm), c.toast);
    }
    // For binding, two empty fields give one combined message, and a blank number alone gives the
    // number message.
    EXPECT_EQ(account::bindingRefusal("", ""), "手机号验证码不能为空");
    EXPECT_EQ(account::bindingRefusal(" ", "123"), "手机号不能为空");
    EXPECT_EQ(account::bindingRefusal("12", "123"), "");  // no pattern test on 下一步
}

// Unticking the agreement disables the confirm button. A tap on it then raises no toast at all,
// and ticking again re-enables it.
TEST_F(PhoneFlowTest, AgreementUntickedBlocksRegistration)
{
    auto regist = pushOnLogin<QBRegistViewController>();
    ui::testing::tap(regist->btnAgree.get());
    EXPECT_FALSE(regist->btnConfirm->isEnabled());
    regist->tfMoblie->setText("13900000001");
    ui::testing::tap(regist->btnConfirm.get());
    settleRequests(0.1);
    EXPECT_TRUE(kits::HintView::history().empty());
    ui::testing::tap(regist->btnAgree.get());
    EXPECT_TRUE(regist->btnConfirm->isEnabled());
}

// Choosing 台湾 hides the picker and sends area code 866 with both the single-field check and the
// SMS request. Choosing 大陆 sets selectArea back to 86.
TEST_F(PhoneFlowTest, TaiwanSendsItsAreaCodeWithTheCheckAndTheSms)
{
    auto regist = pushOnLogin<QBRegistViewController>();
    regist->tfMoblie->setText("13900000031");
    ui::testing::tap(regist->phoneFlow->btnPhone.get());
    ASSERT_FALSE(regist->phoneFlow->phoneSelectView->isHidden());
    ASSERT_TRUE(ui::testing::tapText("台湾"));
    EXPECT_TRUE(regist->phoneFlow->phoneSelectView->isHidden());
    EXPECT_EQ(regist->phoneFlow->btnPhone->currentTitle(), "台湾");
    ASSERT_TRUE(requestCode("发送验证码成功"));
    EXPECT_EQ(lastRequest("/userlogin/checkSingleField").at("areacode"), "866");
    EXPECT_EQ(lastRequest("/userlogin/mobilePostApi").at("areacode"), "866");
    ASSERT_TRUE(tapWhenFree(regist->phoneFlow->btnPhone.get()));
    ASSERT_TRUE(ui::testing::tapText("大陆"));
    EXPECT_EQ(regist->phoneFlow->selectArea, "86");
    regist->phoneFlow->resetBtnCode();
}

// Each screen tests the number its own way. Registration tells empty from whitespace, which falls
// to the pattern message. Binding treats whitespace as empty and gives "12345" a message of its
// own. Recovery treats a space as empty and fails letters on the pattern.
TEST_F(PhoneFlowTest, NumberTestsDifferPerScreen)
{
    struct Case {
        account::PhoneScreen screen;
        const char* number;
        const char* toast;
    } cases[] = {
        {account::PhoneScreen::Registration, "", "手机号不能为空"},
        {account::PhoneScreen::Registration, "   ", "手机号码不符合"},
        {account::PhoneScreen::Binding, "   ", "手机号不能为空"},
        {account::PhoneScreen::Binding, "12345", "手机号不存在"},
        {account::PhoneScreen::Recovery, " ", "手机号码不能为空"},
        {account::PhoneScreen::Recovery, "1380000000a", "手机号码不符合"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(account::phoneNumberRefusal(c.screen, c.number), c.toast);
    }
}

// A number already in use is refused after the single-field check, and the challenge string is
// never requested.
TEST_F(PhoneFlowTest, NumberInUseIsRefusedBeforeAnyChallenge)
{
    auto regist = pushOnLogin<QBRegistViewController>();
    regist->tfMoblie->setText("13800000001");
    ASSERT_TRUE(tapTextWhenFree("获取验证码"));
    ASSERT_TRUE(waitFor([] { return toasted("该手机号已被使用"); }));
    EXPECT_TRUE(lastRequest("/channels/geet_response_str").empty());
}

// Closing, failing or a network error on the challenge must send neither the validation nor the
// SMS request. A network error also raises an alert, which is dismissed with its first button.
TEST_F(PhoneFlowTest, ChallengeOutcomesThatSendNoSms)
{
    using O = kits::CaptchaClient::Outcome;
    for (O outcome : {O::Close, O::Fail, O::NetworkError}) {
        // The enum is cast to int only so the trace can print it.
        SCOPED_TRACE(static_cast<int>(outcome));
        sandbox_->clearRequests();
        auto recovery = pushOnLogin<QBPwdGetbackController>();
        recovery->phoneTextfield->setText("13800000001");
        kits::CaptchaClient::scriptOutcome(outcome);
        ui::testing::tapText("获取验证码");
        ASSERT_TRUE(waitFor([] { return onScreen("完成验证"); }));
        ui::testing::tapText("完成验证");
        settleRequests(0.3);
        EXPECT_TRUE(lastRequest("/channels/geet_success_validate").empty());
        EXPECT_TRUE(lastRequest("/userlogin/mobilePostApi").empty());
        if (outcome == O::NetworkError) {
            auto alert = ui::testing::topAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), "There's a trouble");
            ui::testing::pressAlertButton(0L);
        }
        // The login is dismissed, so the next pass's pushOnLogin presents a fresh stack.
        window->rootViewController()->dismissViewControllerAnimated(false);
    }
}

TEST_F(PhoneFlowTest, RecoveryByPhoneThenLoginWithTheNewPassword)
{
    auto recovery = pushOnLogin<QBPwdGetbackController>();
    recovery->phoneTextfield->setText("13800000001");
    ASSERT_TRUE(requestCode("发送验证码成功"));
    // The SMS request waits half a second after the verified challenge.
    EXPECT_EQ(recovery->phoneFlow->btnCode->currentTitle(), "获取验证码");
    // The test waits for the delayed countdown to start, then ends it at once so it does not keep
    // the screen alive.
    ASSERT_TRUE(waitFor([&] { return recovery->phoneFlow->counting(); }));
    recovery->phoneFlow->resetBtnCode();
    // Recovery codes are issued under the type "pwd", so that is the type read back.
    recovery->codeTextField->setText(smsCode("13800000001", "pwd"));
    recovery->pwdField->setText("newpass99");
    recovery->confirmPwdField->setText("newpass99");
    ASSERT_TRUE(tapWhenFree(recovery->btnNext.get()));
    ASSERT_TRUE(waitFor([] { return toasted("密码已重置"); })) << toasts();
    // After the reset toast, the recovery screen leaves the stack within 2 seconds.
    ASSERT_TRUE(waitFor([&] { return nav->topViewController() != recovery; }, 2));
    window->rootViewController()->dismissViewControllerAnimated(false);
    signIn("13800000001", "newpass99");
    EXPECT_EQ(UserManager::getUid(), "10001");
    // Back to the seeded password for the other tests.
    sandbox_->state().users["10001"]["password"] = HttpEncryptHelper::createMD5("123456");
}

// The second segment switches to e-mail and hides the phone view, and an empty address is refused
// by toast. Confirming the confirmation screen dismisses the whole login.
TEST_F(PhoneFlowTest, EmailRecoveryShowsTheConfirmationAndConfirmClosesTheLogin)
{
    auto recovery = pushOnLogin<QBPwdGetbackController>();
    ASSERT_TRUE(tapTextWhenFree("邮箱找回"));
    EXPECT_EQ(recovery->selectedSegmentIndex, 1);
    EXPECT_TRUE(recovery->phoneView->isHidden());
    ui::testing::tap(recovery->btnNext.get());
    EXPECT_TRUE(toasted("邮箱不能为空"));
    recovery->emailTextfield->setText("zeririro@zeririro.test");
    ASSERT_TRUE(tapWhenFree(recovery->btnNext.get()));
    ASSERT_TRUE(waitFor([] { return onScreen("请及时查收邮箱,点击验证链接完成验证"); })) << toasts();
    ui::testing::settle();
    ASSERT_TRUE(tapTextWhenFree("确认"));
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
}

TEST_F(PhoneFlowTest, BindingThenAReloadShowsTheNumber)
{
    signIn("viewer", "654321");
    presentLogin();  // any modal stack to push on
    auto bind = std::make_shared<PhoneValidationVC>();
    nav->pushViewController(bind, false);
    ui::testing::settle();
    bind->tfMobile->setText("13900000041");
    ASSERT_TRUE(requestCode("验证码已发送"));
    // Binding's first tick comes after a second.
    EXPECT_EQ(bind->phoneFlow->btnCode->currentTitle(), "获取验证码");
    bind->tfCode->setText(smsCode("13900000041", "bindmobile"));
    ASSERT_TRUE(tapTextWhenFree("下一步"));
    ASSERT_TRUE(waitFor([] { return toasted("绑定成功"); })) << toasts();
    // Success stops the countdown, and the binding request carries bindPassword() as passwd.
    EXPECT_FALSE(bind->phoneFlow->counting());
    EXPECT_EQ(lastRequest("/user/updateMobile").at("passwd"), PhoneValidationVC::bindPassword());
    EXPECT_FALSE(UserManager::isBindMobile());  // nothing stored by the binding itself
    bool done = false;
    // Only a fresh record fetch, stored through storeUserInfoReply, brings the bound number into
    // UserManager.
    QBHttpManager::getUserInfoWithUid(base::Value(UserManager::getUid()), [&](const base::Value& reply, const auto&) {
        UserManager::storeUserInfoReply(reply);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(UserManager::getMobile(), "13900000041");
}

TEST_F(PhoneFlowTest, BindPasswordIsASetting)
{
    ::setenv("QUIBRA_BIND_PASSWD", "54321", 1);
    EXPECT_EQ(PhoneValidationVC::bindPassword(), "54321");
    ::unsetenv("QUIBRA_BIND_PASSWD");
    EXPECT_EQ(PhoneValidationVC::bindPassword().size(), 5u);
}

// The countdown on the virtual clock: the button counts 60 to 1 and is usable again on the next tick;
// the running countdown keeps its screen alive and never ticks into a destroyed one.
TEST_F(PhoneFlowTest, CountdownKeepsItsScreenAliveUntilItEnds)
{
    // On the virtual clock, advance() moves time forward without real waiting.
    useVirtualClock();
    std::weak_ptr<QBRegistViewController> weak;
    auto regist = std::make_shared<QBRegistViewController>();
    // Calling view() loads the screen, so its fields and phone flow exist before they are used.
    regist->view();
    weak = regist;
    auto flow = regist->phoneFlow;
    // The scripted service answers every request with status 1, so sendPhoneCode can reach its
    // countdown.
    ScriptedService service([](const httplib::Request&) { return std::string(R"({"status":1})"); });
    regist->tfMoblie->setText("13900000051");
    regist->sendPhoneCode();
    // The run loop is spun for up to 5 seconds until the countdown reports that it is running.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return flow->counting(); }, 5));
    EXPECT_EQ(flow->btnCode->currentTitle(), "60秒");
    // Both local strong references are dropped. The screen still being alive shows that the
    // running countdown holds it.
    flow.reset();
    regist.reset();
    EXPECT_FALSE(weak.expired());
    // 59 ticks take the title from "60秒" to "1秒".
    advance(59);
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(weak.lock()->phoneFlow->btnCode->currentTitle(), "1秒");
    // One more tick ends the countdown and releases the last reference to the screen.
    advance(1);
    EXPECT_TRUE(weak.expired());
}

} // namespace
