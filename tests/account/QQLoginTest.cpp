// QQ sign-in against the sandbox: a new QQ identity completes its account on the set-name screen
// (binding a login name), a known one signs in at once, code 110 is retried exactly once.
#include "AccountScreenTest.h"

#include "account/QBModelThirdLogin.h"
#include "account/QBSetNameController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <mutex>

namespace {

// Fixture for QQ sign-in. It clears the scripted QQ outcomes, marks the "mqq" scheme installed so
// the login screen offers QQ, and empties the sandbox request log so counts and `lastRequest` see
// only this test.
class QQLoginTest : public AccountScreenTest {
protected:
    QQLoginTest() {
        kits::QQAuth::reset();
        ui::Application::shared().setInstalledScheme("mqq", true);
        sandbox_->clearRequests();
    }
    ~QQLoginTest() override { kits::QQAuth::reset(); }

    // Scripts a successful authorisation for `openid` with a fixed token and the QQ nickname, then
    // presents login and taps the QQ icon. EXPECT rather than ASSERT lets callers keep the
    // returned screen even if the tap fails.
    std::shared_ptr<LoginViewController> qqSignIn(const std::string& openid, const std::string& nickname) {
        kits::QQAuth::scriptLogin(kits::QQAuth::Outcome::Success, openid, "qq-token");
        kits::QQAuth::scriptUserInfo(base::Value{{"nickname", nickname}});
        auto login = presentLogin();
        EXPECT_TRUE(ui::testing::tapImage("iconfont-qq"));
        return login;
    }
    int qqRequests() {
        int n = 0;
        // Counts only calls to the QQ callback endpoint; a retry shows up as a second entry.
        for (const auto& r : sandbox_->requests()) n += r.path == "/userlogin/qqconnectCallback";
        return n;
    }
    void scriptRetries(int times) {
        httplib::Client client("127.0.0.1", sandbox_->port());
        // Tells the sandbox over its own HTTP control path to answer the callback with code 110
        // `times` times. A failed ASSERT here ends only this helper, though the failure is still
        // recorded.
        ASSERT_TRUE(client.Get(("/sandbox/qq110?times=" + std::to_string(times)).c_str()));
    }
};

TEST_F(QQLoginTest, NewIdentityCompletesItsAccountThenSignsInDirectlyNextTime)
{
    auto login = qqSignIn("qq-open-1", "QQ小明");
    std::shared_ptr<QBSetNameController> setName;
    ASSERT_TRUE(waitFor([&] {
        // Waits until the set-name screen is top of the stack, which the sandbox reply for a new
        // identity leads to.
        setName = std::dynamic_pointer_cast<QBSetNameController>(nav->topViewController());
        return setName != nullptr;
    })) << toasts();
    ui::testing::settle();
    EXPECT_EQ(setName->tfNickname->text(), "QQ小明");
    // The nickname comes from QQ and is locked; only the login name and password are typed in.
    EXPECT_FALSE(setName->tfNickname->isEnabled());
    EXPECT_TRUE(setName->tfUsername->isEnabled());
    EXPECT_TRUE(UserManager::getUid().empty());  // nothing stored before the last step
    setName->tfUsername->setText("xiaoming01");
    setName->tfPwd->setText("p");
    // A one-character password gets past the screen's own checks; any length rule is left to the
    // service.
    setName->tfConfirmPwd->setText("p");  // one character passes: only the service judges it
    ASSERT_TRUE(tapWhenFree(setName->btnConfirm.get()));
    // Success shows as the session's user name becoming the QQ nickname, not the login name bound
    // below.
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "QQ小明"; })) << toasts();
    // Pending presentations are finished so `loginShown()` reflects the dismissal rather than an
    // animation still running.
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
    const auto bind = lastRequest("/userlogin/bindUserNameAndPwd");
    EXPECT_EQ(bind.at("username"), "xiaoming01");
    EXPECT_EQ(bind.at("user_pwd"), "p");

    // The completed account now has a password: the next QQ sign-in ends at once.
    UserManager::removeUserInfoMation();
    // Same openid after sign-out: the service now reports a password, so sign-in finishes without
    // the set-name screen.
    qqSignIn("qq-open-1", "QQ小明");
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "QQ小明"; })) << toasts();
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
}

TEST_F(QQLoginTest, AccountWithLoginNameButNoPasswordOnlySetsThePassword)
{
    qqSignIn("qq-open-4", "QQ小亮");
    std::shared_ptr<QBSetNameController> setName;
    ASSERT_TRUE(waitFor([&] {
        setName = std::dynamic_pointer_cast<QBSetNameController>(nav->topViewController());
        return setName != nullptr;
    }));
    // The service already holds a login name and an accepted nickname for this identity.
    const std::string uid = setName->loginModel->uid;
    {
        // The sandbox state is changed under its mutex because the sandbox serves requests from
        // its own thread.
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().users[uid]["login_name"] = "liang01";
        sandbox_->state().users[uid]["nickname_ok"] = true;
    }
    window->rootViewController()->dismissViewControllerAnimated(false);
    // Requests are cleared so the empty checks below refer only to the second sign-in.
    sandbox_->clearRequests();
    qqSignIn("qq-open-4", "QQ小亮");
    ASSERT_TRUE(waitFor([&] {
        setName = std::dynamic_pointer_cast<QBSetNameController>(nav->topViewController());
        return setName != nullptr;
    }));
    ui::testing::settle();
    EXPECT_EQ(setName->tfUsername->text(), "liang01");
    // With a login name already held, the field is filled with it and locked, like the nickname.
    EXPECT_FALSE(setName->tfUsername->isEnabled());
    EXPECT_FALSE(setName->tfNickname->isEnabled());
    setName->tfPwd->setText("pw-liang");
    setName->tfConfirmPwd->setText("pw-liang");
    ASSERT_TRUE(tapWhenFree(setName->btnConfirm.get()));
    ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "QQ小亮"; })) << toasts();
    EXPECT_TRUE(lastRequest("/user/checknickname").empty());
    EXPECT_TRUE(lastRequest("/userlogin/bindUserNameAndPwd").empty());
    // Only the password update is sent; neither the nickname check nor the name binding is made.
    EXPECT_EQ(lastRequest("/userlogin/updateUserpwd").at("new_pwd"), "pw-liang");
}

TEST_F(QQLoginTest, Code110IsRetriedExactlyOnce)
{
    scriptRetries(1);
    qqSignIn("qq-open-2", "QQ小红");
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<QBSetNameController>(nav->topViewController()) != nullptr; }));
    // One scripted 110 gives exactly two callbacks, and the retry still leads to the set-name
    // screen.
    EXPECT_EQ(qqRequests(), 2);
    const auto& requests = sandbox_->requests();
    std::vector<std::map<std::string, std::string>> forms;
    for (const auto& r : requests)
        if (r.path == "/userlogin/qqconnectCallback") forms.emplace_back(r.form.begin(), r.form.end());
    ASSERT_EQ(forms.size(), 2u);
    // The retry sends the same nickname and openid as the first call.
    EXPECT_EQ(forms[0].at("nickName"), forms[1].at("nickName"));
    EXPECT_EQ(forms[0].at("qq_openid"), forms[1].at("qq_openid"));
}

TEST_F(QQLoginTest, A110AfterTheRetryIsShownAsAnyOtherReply)
{
    scriptRetries(2);
    qqSignIn("qq-open-3", "QQ小刚");
    // With two 110 replies, the second is not retried: it ends in a toast like any other refusal.
    ASSERT_TRUE(waitFor([] { return toasted("请稍后重试"); }));
    settleRequests(0.3);
    // After a short settle there is still no third callback, the login screen stays, and nothing
    // is stored.
    EXPECT_EQ(qqRequests(), 2);
    EXPECT_TRUE(loginShown());
    EXPECT_TRUE(UserManager::getUid().empty());
}

TEST_F(QQLoginTest, AuthorisationOutcomes)
{
    using O = kits::QQAuth::Outcome;
    struct Case {
        O outcome;
        const char* toast;  // null: nothing shown
    } cases[] = {{O::Cancelled, nullptr}, {O::Failed, "登录失败"}, {O::NoNetwork, "无网络连接，请设置网络"}};
    for (const auto& c : cases) {
        kits::HintView::resetHistory();
        kits::QQAuth::scriptLogin(c.outcome);
        presentLogin();
        ASSERT_TRUE(ui::testing::tapImage("iconfont-qq"));
        settleRequests(0.2);
        if (c.toast)
            EXPECT_TRUE(toasted(c.toast)) << toasts();
        else
            EXPECT_TRUE(kits::HintView::history().empty()) << toasts();
        // No outcome other than success reaches the service; the screen is dismissed so the next
        // case presents a fresh one.
        EXPECT_EQ(qqRequests(), 0);
        window->rootViewController()->dismissViewControllerAnimated(false);
    }
}

TEST_F(QQLoginTest, NoQQRowWithoutTheQQApplication)
{
    ui::Application::shared().setInstalledScheme("mqq", false);
    auto login = presentLogin();
    // Without the QQ scheme there is no QQ button and no permissions are requested.
    EXPECT_FALSE(login->qqLoginButton);
    EXPECT_TRUE(login->permissions.empty());
}

// Numbers are read as their decimal text, e.g. `uid` 50001 gives "50001" and nickname 12345 gives
// "12345". Booleans, arrays and missing keys give empty text.
TEST_F(QQLoginTest, SignInFlagsReadAsText)
{
    struct Case {
        base::Value reply;
        std::string isPassword, isNickname, nickname, username, uid;
    } cases[] = {
        {{{"is_password", 1}, {"uid", 50001}}, "1", "", "", "", "50001"},
        {{{"is_password", "1"}, {"is_nickname", 1}, {"nickname", 12345}}, "1", "1", "12345", "", ""},
        {{{"is_password", "0"}, {"nickname", true}, {"username", base::Value::array()}}, "0", "", "", "", ""},
        {{{"nickname", "小明"}, {"username", "xm"}}, "", "", "小明", "xm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.dump());
        auto m = QBModelThirdLogin::parseJsonWithDictionary(c.reply);
        EXPECT_EQ(m->is_password, c.isPassword);
        EXPECT_EQ(m->is_nickname, c.isNickname);
        EXPECT_EQ(m->nickname, c.nickname);
        EXPECT_EQ(m->username, c.username);
        EXPECT_EQ(m->uid, c.uid);
    }
}

TEST_F(QQLoginTest, SetNameChecksInOrderAndCloseSignsOut)
{
    // The uid is set first so that the close button's sign-out shows as it becoming empty.
    UserManager::setUid("10001");
    presentLogin();
    auto setName = std::make_shared<QBSetNameController>();
    auto model = std::make_shared<QBModelThirdLogin>();
    model->uid = "10001";
    model->is_password = "0";
    setName->getThirdLoginInfoWithModel(model);
    nav->pushViewController(setName, false);
    ui::testing::settle();
    struct Case {
        const char *nick, *name, *pwd, *confirm, *toast;
    } cases[] = {
        {" ", "a", "p", "p", "昵称不能为空"},     {"n", "", "p", "p", "登录账号不能为空"},
        {"n", "a", "\t", "p", "设置密码不能为空"}, {"n", "a", "p", "", "确认密码不能为空"},
        {"n", "a", "p", "p ", "两次输入的密码不同"},
    };
    for (const auto& c : cases) {
        kits::HintView::resetHistory();
        setName->tfNickname->setText(c.nick);
        setName->tfUsername->setText(c.name);
        setName->tfPwd->setText(c.pwd);
        setName->tfConfirmPwd->setText(c.confirm);
        // Cases run in check order: blanks count as empty, and a trailing space in the
        // confirmation is a mismatch. Each toast comes from the first failing field.
        setName->onClickButtonConfirm();
        EXPECT_TRUE(toasted(c.toast)) << toasts();
    }
    // None of the refusals sent anything to the sandbox.
    EXPECT_TRUE(sandbox_->requests().empty());
    ASSERT_TRUE(tapWhenFree(setName->btnAgree.get()));
    // The agree button toggles: the first tap disables confirm and the second enables it again.
    EXPECT_FALSE(setName->btnConfirm->isEnabled());
    ASSERT_TRUE(tapWhenFree(setName->btnAgree.get()));
    EXPECT_TRUE(setName->btnConfirm->isEnabled());
    // Closing signs the session out and dismisses the login screen.
    setName->onClickButton();
    ui::Presentation::finishPending();
    EXPECT_TRUE(UserManager::getUid().empty());
    EXPECT_FALSE(loginShown());
}

} // namespace
