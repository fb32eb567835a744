/*
 * Checks a web view whose loads end on the run loop. Each loadRequest tells the delegate "start"
 * at once, and "finish" or "fail" only when the loop is advanced. The static scriptLoad sets one
 * URL's failure, and the static reset clears it. The Recorder delegate logs each call and refuses
 * the one URL held in refuse.
 */
#include "KitsFixture.h"

#include "platform/kits/WebView.h"

namespace {
struct Recorder : kits::WebViewDelegate {
    std::vector<std::string> calls;
    // "-" is no URL the tests load, so nothing is refused until refuse is set.
    std::string refuse = "-";
    bool shouldStartLoadWithRequest(kits::WebView&, const std::string& url, kits::WebViewNavigationType) override {
        return url != refuse;
    }
    void webViewDidStartLoad(kits::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(kits::WebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoad(kits::WebView&, const kits::WebError& e) override {
        calls.push_back("fail " + std::to_string(e.code));
    }
};
} // namespace

TEST_F(KitsTest, WebLoadsEndAsScriptedOnTheRunLoop) {
    // Scripted outcomes are static, so they are cleared before and after this test.
    kits::WebView::reset();
    auto web = ui::View::make<kits::WebView>(ui::Rect(0, 64, 375, 603));
    Recorder r;
    web->setDelegate(&r);
    struct Case {
        std::string url;
        std::string end;
    };
    // Only down.example is scripted. In this run http and https finish, ftp fails with -1002 and
    // the empty URL fails with -1000.
    kits::WebView::scriptLoad("http://down.example/", -1004, "cannot connect");
    for (const Case& c : {Case{"http://example.com/notice", "finish"}, Case{"https://example.com/a", "finish"},
                          Case{"http://down.example/", "fail -1004"}, Case{"ftp://example.com", "fail -1002"},
                          Case{"", "fail -1000"}}) {
        r.calls.clear();
        web->loadRequest(c.url);
        EXPECT_TRUE(web->isLoading()) << c.url;
        EXPECT_EQ(r.calls, (std::vector<std::string>{"start"})) << c.url;
        advance(0.2);
        EXPECT_FALSE(web->isLoading());
        EXPECT_EQ(r.calls, (std::vector<std::string>{"start", c.end})) << c.url;
    }
    // Failed loads count as requests too, so all five are kept.
    EXPECT_EQ(web->requests().size(), 5u);
    kits::WebView::reset();
}

TEST_F(KitsTest, WebLinksRefusalsAndSupersededLoads) {
    auto web = ui::View::make<kits::WebView>();
    Recorder r;
    web->setDelegate(&r);
    web->loadRequest("http://a.example/");
    web->followLink("http://b.example/");  // overtakes the first load
    advance(0.2);
    // The overtaken load tells its start but never its end.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"start", "start", "finish"}));
    EXPECT_EQ(web->currentURL(), "http://b.example/");
    EXPECT_TRUE(web->canGoBack());
    r.refuse = "http://c.example/";
    r.calls.clear();
    // A refused link tells nothing and leaves the current URL as it was.
    web->followLink("http://c.example/");
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(web->currentURL(), "http://b.example/");
    web->loadRequest("http://d.example/");
    web.reset();  // gone before the load ends: nothing is called
    advance(1);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"start"}));
}
