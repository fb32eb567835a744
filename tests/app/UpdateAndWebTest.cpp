/*
 * Drives the home screen's version check against a local HTTP server, and the web screen against a
 * scripted web view. UpdateTest registers three routes, starts the server and points the app at it
 * through an environment variable. Each showHome call then puts a new home controller in the key
 * window and pumps the main run loop until the server has counted the expected requests and the
 * shared HTTP session has none pending. Replies are swapped between checks with setReply under a
 * mutex, and the prompt is then looked up among the shown views. WebScreenTest checks which
 * addresses a web screen accepts, how it lays out, and how its spinner and back button behave
 * under a virtual clock.
 */
#include "AppTestSupport.h"

#include "app/VersionUpdateView.h"
#include "app/WebViewController.h"
#include "platform/base/Log.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextView.h"
#include "platform/ui/testing/Driver.h"
#include "support/TestHttpServer.h"

#include <atomic>

namespace {

// A service double that answers the version check with a scripted reply and counts the requests.
class UpdateTest : public AppTest {
protected:
    // Routes are registered before start, and the environment variable is set after it so it
    // carries the running server's base address; the destructor unsets it again.
    UpdateTest()
    {
        server.server().Get("/channels/getUpdate", [this](const httplib::Request&, httplib::Response& r) {
            // The counter is atomic and bumped before the lock, so showHome can poll it from the
            // main thread without taking the mutex.
            ++requests;
            // The reply is read under the same mutex setReply writes it under, since the handler
            // and setReply need not run on the same thread.
            std::lock_guard<std::mutex> lock(mutex);
            r.set_content(reply, "application/json");
        });
        server.server().Get("/page", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html>公告</html>", "text/html");
        });
        // Answers with status 404 and no body.
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
        server.start();
        setenv("QUIBRA_API_BASE", server.baseUrl().c_str(), 1);
    }
    ~UpdateTest() override { unsetenv("QUIBRA_API_BASE"); }

    // Serialises the value once so the handler only copies a string; each call replaces the reply
    // for every later check.
    void setReply(const base::Value& v)
    {
        std::lock_guard<std::mutex> lock(mutex);
        reply = v.dump();
    }

    // The home screen as the tab frame shows it; returns once its check has been answered.
    std::shared_ptr<QBHomeViewController> showHome(int expectedRequests)
    {
        auto home = std::make_shared<QBHomeViewController>();
        // The window is kept in the fixture, so the home screen stays shown and the prompt, which
        // is added to the window, can still be found after return.
        window = ui::testing::showInKeyWindow(home);
        // Counted by the server is not yet answered here: also wait for the reply to be handed over.
        base::RunLoop::main().runUntil(
            [&] { return requests >= expectedRequests && net::HttpSession::shared().pendingCount() == 0; }, 5);
        // A condition that never holds makes this a plain tenth-of-a-second wait, letting the
        // delivered reply be handled and any prompt be built before the caller looks.
        base::RunLoop::main().runUntil([] { return false; }, 0.1);
        return home;
    }

    // Searches the shown views for a VersionUpdateView; nullptr means no prompt is up.
    VersionUpdateView* prompt() { return ui::testing::findOf<VersionUpdateView>(); }

    quibra::testing::TestHttpServer server;
    std::mutex mutex;
    std::string reply;
    // Counts every hit on the version route across the whole test, so waits compare it with a
    // running total rather than with 1.
    std::atomic<int> requests{0};
    std::shared_ptr<ui::Window> window;
};

// Wraps data in a successful reply: status 1 and a top-level version, both of which
// FailedOrIncompleteRepliesShowNothing shows are needed, besides an object under data.
base::Value offer(base::Value data) { return {{"status", 1}, {"version", "x"}, {"data", std::move(data)}}; }

TEST_F(UpdateTest, SameVersionShowsNothing)
{
    base::LogCapture log;
    // The test treats 1.4.0 as the running version; the check then only logs and leaves
    // versionUpdateView unset.
    setReply(offer({{"version", "1.4.0"}, {"url", "http://example.test/app"}, {"desc", "修复"}}));
    auto home = showHome(1);
    EXPECT_EQ(prompt(), nullptr);
    EXPECT_TRUE(log.contains("ZeririRO已经是最新版本"));
    EXPECT_FALSE(home->versionUpdateView);
}

TEST_F(UpdateTest, FailedOrIncompleteRepliesShowNothing)
{
    // Each reply breaks one condition: status 0, no top-level version, or data that is a string
    // and not an object.
    const base::Value replies[] = {
        {{"status", 0}, {"version", "x"}, {"data", {{"version", "2.0"}}}},
        {{"status", 1}, {"data", {{"version", "2.0"}}}}, // no top-level version
        {{"status", 1}, {"version", "x"}, {"data", "2.0"}},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.dump());
        // The wait target is relative because each loop turn shows a new home screen whose check
        // adds one request to the running count.
        int before = requests;
        setReply(r);
        showHome(before + 1);
        EXPECT_EQ(prompt(), nullptr);
    }
}

TEST_F(UpdateTest, OlderServiceVersionOffersTheUpdateOnce)
{
    base::LogCapture log;
    // An older service version still prompts, as does a missing one in
    // PromptDefaultsAndUnsafeAddresses. Complus 30.5 is shown as the size 30.5M.
    setReply(offer({{"version", "1.3.9"}, {"Complus", 30.5}, {"desc", "新功能"}, {"url", "http://example.test/app"}}));
    auto home = showHome(1);
    ASSERT_NE(prompt(), nullptr);
    EXPECT_TRUE(log.contains("ZeririRO有新版本可以更新啦"));
    // The prompt is added to the window itself, not to the home view.
    EXPECT_EQ(prompt()->superview(), window.get());
    EXPECT_TRUE(ui::testing::findText("版本 : 1.3.9   大小 : 30.5M"));
    EXPECT_TRUE(ui::testing::findText("版本更新:"));
    EXPECT_EQ(prompt()->notesView()->text(), "新功能");

    // Coming back on screen after a prompt was built asks nothing more.
    home->beginAppearanceTransition(false, false);
    home->endAppearanceTransition();
    home->beginAppearanceTransition(true, false);
    home->endAppearanceTransition();
    // The never-true condition makes this a plain 0.2 second wait, long enough for a second
    // request to reach the server had one been sent; the count staying at 1 shows none was.
    base::RunLoop::main().runUntil([] { return false; }, 0.2);
    EXPECT_EQ(requests, 1);

    // The liji image opens the offered address through the application, which the test reads back
    // from openedURLs.
    ASSERT_TRUE(ui::testing::tapImage("liji"));
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    EXPECT_EQ(ui::Application::shared().openedURLs()[0], "http://example.test/app");
    EXPECT_NE(prompt(), nullptr) << "opening the address leaves the prompt up";
    // The shaohou image dismisses the prompt.
    ASSERT_TRUE(ui::testing::tapImage("shaohou"));
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(UpdateTest, PromptDefaultsAndUnsafeAddresses)
{
    setReply(offer({{"url", "javascript:alert(1)"}})); // no version in data: compared as "(null)"
    showHome(1);
    ASSERT_NE(prompt(), nullptr);
    // With no version or size in data, the prompt falls back to 1.4.0 and 25.4M.
    EXPECT_TRUE(ui::testing::findText("版本 : 1.4.0   大小 : 25.4M"));
    ASSERT_TRUE(ui::testing::tapImage("liji"));
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty()) << "only web addresses open";
    // The missversion image is another way to dismiss the prompt.
    ASSERT_TRUE(ui::testing::tapImage("missversion"));
    EXPECT_EQ(prompt(), nullptr);
}

TEST_F(UpdateTest, MissingAddressOpensTheStorePage)
{
    // Data without url gives the store page address.
    VersionUpdateView view(ui::Rect(0, 0, 375, 667), base::Value{{"version", "2.0"}});
    EXPECT_EQ(view.url, VersionUpdateView::storePageAddress());
}

TEST(VersionUpdateViewTest, ScalesWithTheScreenHeight)
{
    struct Case {
        double w, h, fontVersion, fontNotes;
    };
    // Scale s is the height over 736. Case one, 414 by 736, gives s = 1, a 375 by 394 panel with
    // radius 15. Case two, 320 by 568, gives s ≈ 0.772, a panel about 289.4 by 304.1 with radius
    // about 11.6. Both are centred, and the fonts drop by 2 points on the smaller screen.
    for (const Case c : {Case{414, 736, 18, 17}, Case{320, 568, 16, 15}}) {
        // The main screen is global, so it is set per case and reset after the loop.
        ui::Screen::mainScreen().setSize(c.w, c.h);
        double s = c.h / 736;
        VersionUpdateView view(ui::Rect(0, 0, c.w, c.h), base::Value{{"version", "2.0"}});
        auto panel = view.panel()->frame();
        EXPECT_DOUBLE_EQ(panel.width(), 375 * s);
        EXPECT_DOUBLE_EQ(panel.height(), 394 * s);
        EXPECT_DOUBLE_EQ(panel.midX(), c.w / 2);
        EXPECT_DOUBLE_EQ(panel.midY(), c.h / 2);
        EXPECT_DOUBLE_EQ(view.panel()->layer().cornerRadius, 15 * s);
        EXPECT_EQ(view.versionLabel()->font().size, c.fontVersion);
        EXPECT_EQ(view.notesView()->font().size, c.fontNotes);
        EXPECT_FALSE(view.notesView()->isEditable());
        // Half-transparent black behind the panel dims what lies under the prompt.
        EXPECT_EQ(view.backgroundColor(), ui::Color::black().withAlpha(0.5));
    }
    ui::Screen::mainScreen().reset();
}

class WebScreenTest : public AppTest {};

TEST_F(WebScreenTest, OnlyAWebAddressIsEverLoaded)
{
    // Only http and https, in any letter case, count; other schemes, a host without a scheme and
    // the empty string do not.
    for (const auto& [address, web] : std::vector<std::pair<std::string, bool>>{
             {"http://www.zeririro.com/a", true}, {"HTTPS://www.zeririro.com/a", true}, {"javascript:alert(1)", false},
             {"file:///etc/passwd", false}, {"data:text/html,x", false}, {"www.zeririro.com", false}, {"", false}})
        EXPECT_EQ(WebViewController::isWebAddress(address), web) << address;
    // A screen given another address directly shows the bar and loads nothing.
    auto screen = std::make_shared<WebViewController>();
    // Setting the address directly skips presentFrom's check; the screen still builds its web view
    // but sends no request.
    screen->setRequestUrl("javascript:alert(1)");
    auto window = ui::testing::showInKeyWindow(screen);
    ASSERT_TRUE(screen->webView());
    EXPECT_TRUE(screen->webView()->requests().empty());
}

TEST_F(WebScreenTest, LoadsThePageUnderTheNoticeBar)
{
    // The virtual clock lets advance step the presentation and the scripted loads in fixed
    // amounts.
    useVirtualClock();
    auto presenter = std::make_shared<CustomViewController>();
    auto window = ui::testing::showInKeyWindow(presenter);
    // presentFrom returns false and presents nothing for a non-string value and for non-web
    // addresses.
    EXPECT_FALSE(WebViewController::presentFrom(*presenter, base::Value(12)));
    EXPECT_FALSE(WebViewController::presentFrom(*presenter, base::Value("file:///etc/passwd")));
    EXPECT_FALSE(WebViewController::presentFrom(*presenter, base::Value("javascript:alert(1)")));
    ASSERT_TRUE(WebViewController::presentFrom(*presenter, base::Value("https://www.zeririro.com/notice/1")));
    // One virtual second lets the modal presentation finish before the stack is inspected.
    advance(1);
    // What gets presented is a navigation controller with the web screen on top.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(nav);
    auto web = std::dynamic_pointer_cast<WebViewController>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_EQ(web->navTitle()->text(), "公告");
    auto& screen = ui::Screen::mainScreen();
    // The web view starts 64 points down, under the bar, and fills the rest of the screen.
    EXPECT_EQ(web->webView()->frame(), ui::Rect(0, 64, screen.width(), screen.height() - 64));
    EXPECT_TRUE(web->webView()->scalesPageToFit());
    // Five virtual seconds let the scripted page load finish, after which the spinner has stopped.
    advance(5);
    EXPECT_EQ(web->webView()->requests(), std::vector<std::string>{"https://www.zeririro.com/notice/1"});
    EXPECT_EQ(web->webView()->finishedLoads(), 1);
    EXPECT_FALSE(web->indicator()->isAnimating());

    // A link inside the page turns the spinner on again; a failed load only stops it.
    kits::WebView::scriptLoad("https://www.zeririro.com/broken", -1009, "offline");
    // The scripted failure gives this address error -1009; following the link starts the spinner
    // and the failure stops it, leaving the title as it was.
    web->webView()->followLink("https://www.zeririro.com/broken");
    EXPECT_TRUE(web->indicator()->isAnimating());
    advance(5);
    EXPECT_EQ(web->webView()->failedLoads(), 1);
    EXPECT_FALSE(web->indicator()->isAnimating());
    EXPECT_EQ(web->navTitle()->text(), "公告");
    // Back leaves the whole modal stack, also after links were followed.
    ASSERT_TRUE(ui::testing::tap(web->navLeftButton().get()));
    // After the back tap and one more second the presenter shows nothing, so the whole navigation
    // controller was dismissed, not just popped.
    advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

} // namespace
