// The login screen: sign-in by account and password against the sandbox, the blank check, and the
// replies that must store nothing.
#include "AccountScreenTest.h"

#include "account/Utils.h"
#include "app/AppRegistry.h"

#include <optional>

namespace {

// This fixture adds nothing of its own; every test uses the sandbox, window and helpers of
// AccountScreenTest.
class LoginTest : public AccountScreenTest {};

TEST_F(LoginTest, AccountAndPasswordSignInStoresTheRecordAndCloses)
{
    auto login = presentLogin();
    // The fields are found by their placeholders and typed into through the driver, so the
    // typed-edit path runs. Later tests call setText directly.
    ASSERT_TRUE(fill("手机号/邮箱/账号", "13800000001"));
    ASSERT_TRUE(fill("请输入密码", "123456"));
    ASSERT_TRUE(ui::testing::tap(login->loginButton.get()));
    // A non-empty user name signals that the record was fetched after login. The uid and mobile
    // checked next come with it.
    ASSERT_TRUE(waitFor([&] { return !UserManager::getUserName().empty(); }));
    EXPECT_EQ(UserManager::getUid(), "10001");
    EXPECT_EQ(UserManager::getUserName(), "zeririro");
    EXPECT_EQ(UserManager::getMobile(), "13800000001");
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientationPortrait);
    // The password travelled only as its digest.
    bool sawLogin = false;
    // Every recorded login request is scanned. No form value may equal the plain password, and the
    // passwd field must equal its MD5 digest.
    for (const auto& r : sandbox_->requests()) {
        if (r.path != "/userlogin/user_login") continue;
        sawLogin = true;
        for (const auto& [key, value] : r.form) {
            EXPECT_NE(value, "123456");
            if (key == "passwd") EXPECT_EQ(value, HttpEncryptHelper::createMD5("123456"));
        }
    }
    // Without this check, the loop above would pass vacuously if the login request was never
    // recorded.
    EXPECT_TRUE(sawLogin);
}

TEST_F(LoginTest, BlankAccountOrPasswordSendsNothing)
{
    // An empty text, spaces only, and a space with a tab all count as blank. Each case must be
    // refused before any request is sent.
    struct Case {
        const char* account;
        const char* password;
    } cases[] = {{"", "123456"}, {"   ", "123456"}, {"zeririro", ""}, {"zeririro", " \t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("account '") + c.account + "' password '" + c.password + "'");
        auto login = presentLogin();
        login->contactField->setText(c.account);
        login->passwordField->setText(c.password);
        // The requests are cleared after presentLogin, so only what loginAction sends is counted.
        sandbox_->clearRequests();
        kits::HintView::resetHistory();
        login->loginAction();
        // Nothing should arrive, so there is nothing for waitFor to wait on. A fixed short wait
        // gives a stray request time to show up.
        settleRequests(0.2);
        EXPECT_TRUE(toasted("用户名或者密码不能为空"));
        EXPECT_TRUE(sandbox_->requests().empty());
        EXPECT_TRUE(UserManager::getUid().empty());
        // Dismissing the screen lets the next case present the login again over a bare root.
        window->rootViewController()->dismissViewControllerAnimated(false);
    }
}

TEST_F(LoginTest, WrongPasswordShowsTheServiceMessageAndStaysOpen)
{
    auto login = presentLogin();
    login->contactField->setText("zeririro");
    login->passwordField->setText("nope");
    login->loginAction();
    ASSERT_TRUE(waitFor([] { return toasted("用户名或密码错误"); }));
    EXPECT_TRUE(UserManager::getUid().empty());
    EXPECT_TRUE(loginShown());
}

TEST_F(LoginTest, AccountTextGoesAsTyped)
{
    auto login = presentLogin();
    // The surrounding spaces are sent as they are; only an all-blank account is refused.
    login->contactField->setText(" zeririro ");
    login->passwordField->setText("123456");
    sandbox_->clearRequests();
    login->loginAction();
    std::optional<std::string> sent;
    // The recorded requests are polled until the login's username field appears.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : sandbox_->requests())
            if (r.path == "/userlogin/user_login")
                for (const auto& [key, value] : r.form)
                    if (key == "username") sent = value;
        return sent.has_value();
    }));
    EXPECT_EQ(*sent, " zeririro ");
}

// Replies the sandbox never gives: each must leave the session untouched.
TEST_F(LoginTest, BadRepliesStoreNothing)
{
    // A valid token is MD5(status text + signing key); for status 1 that is MD5("1" + key).
    const std::string key = service::signingKey();
    auto token = [&](const std::string& status) { return HttpEncryptHelper::createMD5(status + key); };
    std::string upper = token("1");
    // The token upper-cased digit for digit must still be refused, so the token check tells upper
    // case from lower case.
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        std::string name, reply, toast;
    } cases[] = {
        {"upper-case token", R"({"status":1,"uid":"10001","verity_token":")" + upper + "\"}", "系统正忙，请稍后再试"},
        {"no token", R"({"status":1,"uid":"10001"})", "系统正忙，请稍后再试"},
        {"no status", R"({"uid":"10001","verity_token":")" + token("1") + "\"}", "系统正忙，请稍后再试"},
        {"token of another status", R"({"status":1,"uid":"10001","verity_token":")" + token("0") + "\"}",
         "系统正忙，请稍后再试"},
        {"refused", R"({"status":0,"message":"账号已冻结","verity_token":")" + token("0") + "\"}", "账号已冻结"},
        {"success without uid", R"({"status":1,"verity_token":")" + token("1") + "\"}", "系统正忙，请稍后再试"},
        {"not JSON", "<html>", "系统正忙，请稍后再试"},
    };
    // Each case gets its own ScriptedService, which points QUIBRA_API_BASE at a fresh server that
    // gives only that reply. A hit count of 1 shows that no retry or record fetch followed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedService service([&](const httplib::Request&) { return c.reply; });
        kits::HintView::resetHistory();
        auto login = presentLogin();
        login->contactField->setText("zeririro");
        login->passwordField->setText("123456");
        login->loginAction();
        // Only the "refused" case shows the service's own message; every other case expects the
        // generic busy toast.
        ASSERT_TRUE(waitFor([&] { return toasted(c.toast); }));
        EXPECT_EQ(service.hits(), 1);
        EXPECT_TRUE(UserManager::getUid().empty());
        EXPECT_TRUE(loginShown());
        window->rootViewController()->dismissViewControllerAnimated(false);
    }
}

TEST_F(LoginTest, StatusAsNumberOrTextBothSignIn)
{
    // The status comes once as the JSON number 1 and once as the string "1". The token is built
    // from "1" either way, and both must sign in.
    for (const std::string status : {"1", "\"1\""}) {
        SCOPED_TRACE(status);
        UserManager::removeUserInfoMation();
        // The record path gets a user record, and every other path gets a login reply. Its uid is
        // a JSON number that must be stored as the text "10001".
        ScriptedService service([&](const httplib::Request& req) -> std::string {
            if (req.path == "/user/getUserinfo")
                return R"({"status":1,"data":{"uid":"10001","username":"zeririro"}})";
            return R"({"status":)" + status + R"(,"uid":10001,"verity_token":")" +
                   HttpEncryptHelper::createMD5("1" + service::signingKey()) + "\"}";
        });
        auto login = presentLogin();
        login->contactField->setText("zeririro");
        login->passwordField->setText("123456");
        login->loginAction();
        ASSERT_TRUE(waitFor([] { return UserManager::getUserName() == "zeririro"; }));
        EXPECT_EQ(UserManager::getUid(), "10001");
        ui::Presentation::finishPending();
        EXPECT_FALSE(loginShown());
    }
}

TEST_F(LoginTest, FailedRecordFetchKeepsTheUidAndTheScreen)
{
    // A stale name is seeded so that the test can show it is cleared when the record fetch fails.
    UserManager::setUserName("earlier");
    ScriptedService service([&](const httplib::Request& req) -> std::string {
        if (req.path == "/user/getUserinfo") return R"({"status":0,"message":"用户不存在"})";
        return R"({"status":1,"uid":"10009","verity_token":")" +
               HttpEncryptHelper::createMD5("1" + service::signingKey()) + "\"}";
    });
    auto login = presentLogin();
    login->contactField->setText("x");
    login->passwordField->setText("y");
    login->loginAction();
    ASSERT_TRUE(waitFor([] { return toasted("用户不存在"); }));
    // The uid from the successful login reply stays even though its record could not be fetched.
    EXPECT_EQ(UserManager::getUid(), "10009");
    EXPECT_EQ(UserManager::getUserName(), "");  // not this user's: it went with the login
    EXPECT_TRUE(loginShown());
    // The HUD may be null or of another type; the check fails only on a HintView that is still
    // showing.
    auto* hud = dynamic_cast<kits::HintView*>(login->HUD().get());
    EXPECT_FALSE(hud && hud->isShowing());
}

TEST_F(LoginTest, BackButtonClosesWithoutSession)
{
    auto login = presentLogin();
    // The left navigation button closes the screen without sending anything, so no uid appears.
    ui::testing::tap(login->navLeftButton().get());
    ui::Presentation::finishPending();
    EXPECT_FALSE(loginShown());
    EXPECT_TRUE(UserManager::getUid().empty());
}

TEST_F(LoginTest, RegisteredAsTheLoginScreen)
{
    // The registry is reset before and after, so the registration done here does not carry into
    // other tests.
    AppRegistry::reset();
    registerAccountScreens();
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(AppRegistry::makeScreen(AppScreen::Login)));
    AppRegistry::reset();
}

TEST_F(LoginTest, FocusTurnsTheBoxRed)
{
    auto login = presentLogin();
    ui::testing::tap(login->contactField.get());
    // Focusing the account field swaps in its focused icon, the red top box and the red line
    // image.
    EXPECT_EQ(login->contactView->image().name, "iconfont-zhanghao01 (2)");
    EXPECT_EQ(login->imageView1->image().name, "top_red_04");
    EXPECT_EQ(login->lineImage->image().name, "line_red_07");
    ui::testing::tap(login->passwordField.get());
    // Moving focus to the password field restores the account icon and turns the bottom box red.
    // Ending all editing puts the line back to its normal image.
    EXPECT_EQ(login->contactView->image().name, "iconfont-zhanghao01");
    EXPECT_EQ(login->imageView2->image().name, "low_red_08");
    login->view()->endEditing(false);
    EXPECT_EQ(login->lineImage->image().name, "line_dym_04");
}

} // namespace
