/*
 * Tests kits that record what they are asked. Analytics keeps its start arguments and page events,
 * and the performance agent keeps its first app id. The social kit accepts open URLs whose scheme
 * matches a registered channel and holds one share until it is finished. QQ authorisation plays
 * scripted outcomes, in order, to a delegate.
 */
#include "KitsFixture.h"

#include "platform/kits/Analytics.h"
#include "platform/kits/SocialKit.h"

TEST_F(KitsTest, AnalyticsAndAgentRecordWhatTheyWereAsked) {
    kits::Analytics::reset();
    kits::Analytics::startWithAppkey("0123456789abcdef01234567", 1, "App Store");
    kits::Analytics::setAppVersion("2.1.0");
    // Beginning and ending one page records two events: the first of kind beginPage, the second
    // naming the page.
    kits::Analytics::beginLogPageView("QBHomeViewController");
    kits::Analytics::endLogPageView("QBHomeViewController");
    EXPECT_TRUE(kits::Analytics::isStarted());
    EXPECT_EQ(kits::Analytics::reportPolicy(), 1);
    EXPECT_EQ(kits::Analytics::channelId(), "App Store");
    ASSERT_EQ(kits::Analytics::events().size(), 2u);
    EXPECT_EQ(kits::Analytics::events()[0].kind, "beginPage");
    EXPECT_EQ(kits::Analytics::events()[1].name, "QBHomeViewController");

    kits::PerformanceAgent::reset();
    kits::PerformanceAgent::startWithAppID("0123456789abcdef0123456789abcdef");
    // A second start is ignored, so the first id stays.
    kits::PerformanceAgent::startWithAppID("other");
    EXPECT_EQ(kits::PerformanceAgent::appID(), "0123456789abcdef0123456789abcdef");
}

TEST_F(KitsTest, SocialKitHandsBackOnlyURLsOfRegisteredChannels) {
    kits::SocialKit::reset();
    kits::SocialKit::registerApp("a1b2c3d4e5f6");
    kits::SocialKit::connectSinaWeibo("1234567890", "secret", "http://www.example.com");
    kits::SocialKit::connectWeChatSession("wx0123456789abcdef", "s");
    kits::SocialKit::connectWeChatTimeline("wx0123456789abcdef", "s");
    kits::SocialKit::connectQQ("100000001");
    kits::SocialKit::connectQZone("100000001", "k");
    EXPECT_EQ(kits::SocialKit::channels().size(), 5u);
    // Accepted schemes come from the registered ids: wb plus the app key, the wx id, or tencent
    // plus the QQ id. tencent9 matches no id, and the web and malformed addresses are refused.
    for (auto [url, ok] : {std::pair{"wb1234567890://response", true}, {"wx0123456789abcdef://oauth?code=1", true},
                           {"tencent100000001://qzapp", true}, {"tencent9://x", false}, {"http://x", false},
                           {"garbage", false}})
        EXPECT_EQ(kits::SocialKit::handleOpenURL(url), ok) << url;
    // Only the three accepted addresses are kept.
    EXPECT_EQ(kits::SocialKit::handledURLs().size(), 3u);

    int result = -1;
    kits::SocialKit::showShareActionSheet(nullptr, "来看直播", "http://www.example.com/1", "标题", "精彩视频",
                                          [&](kits::ShareState s, const std::string&) { result = int(s); });
    ASSERT_EQ(kits::SocialKit::shares().size(), 1u);
    EXPECT_EQ(kits::SocialKit::shares()[0].url, "http://www.example.com/1");
    EXPECT_EQ(kits::SocialKit::shares()[0].description, "精彩视频");
    // The callback waits for finishShare. Finishing with Success passes 1, and a second finish
    // finds no open share and returns false.
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(kits::SocialKit::finishShare(kits::ShareState::Success));
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(kits::SocialKit::finishShare(kits::ShareState::Success));
    kits::SocialKit::reset();
}

namespace {
// Records each callback as a string. On login it asks for user info, so the nickname entry follows
// the login entry.
struct Login : kits::QQAuthDelegate {
    std::vector<std::string> calls;
    std::shared_ptr<kits::QQAuth> auth;
    void qqDidLogin(kits::QQAuth& a) override {
        calls.push_back("login " + a.openId());
        a.getUserInfo();
    }
    void qqDidNotLogin(kits::QQAuth&, bool cancelled) override { calls.push_back(cancelled ? "cancel" : "fail"); }
    void qqDidNotNetWork(kits::QQAuth&) override { calls.push_back("offline"); }
    void getUserInfoResponse(kits::QQAuth&, const base::Value& r) override {
        calls.push_back("nick " + base::stringValue(base::member(r, "nickname")));
    }
};
} // namespace

TEST_F(KitsTest, QQAuthorisationFollowsTheScript) {
    kits::SocialKit::reset();
    Login d;
    const std::vector<std::string> perms{"get_info", "get_user_info", "get_simple_userinfo"};
    // Logins are queued and used one per authorize, in order. The single user info answer serves
    // the request made after the first login.
    kits::QQAuth::scriptLogin(kits::QQAuth::Outcome::Success, "OPENID", "TOKEN");
    kits::QQAuth::scriptUserInfo(base::Value{{"nickname", "小明"}});
    kits::QQAuth::scriptLogin(kits::QQAuth::Outcome::Cancelled);
    kits::QQAuth::scriptLogin(kits::QQAuth::Outcome::NoNetwork);
    for (int i = 0; i < 3; ++i) {
        auto auth = kits::QQAuth::make("100000001", &d);
        auth->authorize(perms, false);
        EXPECT_EQ(kits::QQAuth::latest(), auth);
        EXPECT_EQ(auth->permissions(), perms);
        // The second drain lets the user info request, made inside the login callback, deliver its
        // answer before the next round.
        base::RunLoop::main().drain();
        base::RunLoop::main().drain();
    }
    // NoNetwork reaches qqDidNotNetWork, not the failure callback, so it shows as offline.
    EXPECT_EQ(d.calls, (std::vector<std::string>{"login OPENID", "nick 小明", "cancel", "offline"}));
    kits::SocialKit::reset();
}
