// The facade's URL handling, its filter codes and what it logs.
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/VirtualCamera.h"

#include <gtest/gtest.h>

namespace {

// Every test here works on the one shared LiveStreamSDK instance. TearDown therefore releases it
// and drains the main loop after each test.
class Facade : public ::testing::Test {
protected:
    void TearDown() override {
        LiveStreamSDK::sharedinstance().LiveRelease();
        base::RunLoop::main().drain();
    }
};

TEST_F(Facade, SplitsThePublishUrlAndRefusesOthersKeepingThePreviousDestination) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160));
    base::LogCapture log;
    sdk.LiveInit("rtmp://s.example:1935/app/name/x", host, {180, 320}, 300000, 15);
    EXPECT_EQ(sdk.destination(), "rtmp://s.example:1935/app");
    EXPECT_EQ(sdk.liveName(), "name/x");
    EXPECT_EQ(host->subviews().size(), 1u) << "the preview went into the host view";
    // LogCapture records everything logged while it lives, so this covers everything LiveInit
    // logged.
    EXPECT_FALSE(log.contains("name/x")) << "the stream name is never logged";

    // The three refused URLs are an rtmps scheme, an address with no name after the app, and an
    // http scheme.
    const char* refused[] = {"rtmps://s.example/app/other", "rtmp://s.example/app", "http://s.example/a/b/c"};
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        auto other = std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160));
        sdk.LiveInit(url, other, {180, 320}, 300000, 15);
        EXPECT_TRUE(log.contains("LiveInit: error rtmp url="));
        EXPECT_EQ(sdk.destination(), "rtmp://s.example:1935/app");
        EXPECT_EQ(sdk.liveName(), "name/x");
        // A refused init leaves the new host view empty as well as keeping the old destination and
        // name.
        EXPECT_TRUE(other->subviews().empty());
    }
}

// A push address as a line of the service may carry it: the whitespace at its ends is no part of the stream's name,
// and an address with text after it goes on whole, for the connect to refuse.
TEST_F(Facade, SplitsThePushAddressWithoutTheWhitespaceAtItsEnds) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    struct Case {
        std::string url, destination, name;
    };
    // The second case trims a leading space and tab and a trailing " \r\n", and keeps the
    // destination without a port as given. In the third case the name keeps its text and its
    // newline.
    const Case cases[] = {
        {"rtmp://s.example:1935/app/name/x\n", "rtmp://s.example:1935/app", "name/x"},
        {" \trtmp://s.example/app/cam \r\n", "rtmp://s.example/app", "cam"},
        {"rtmp://s.example/app/cam swfVfy=1\n", "rtmp://s.example/app", "cam swfVfy=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160));
        sdk.LiveInit(c.url, host, {180, 320}, 300000, 15);
        EXPECT_EQ(sdk.destination(), c.destination);
        EXPECT_EQ(sdk.liveName(), c.name);
        EXPECT_EQ(host->subviews().size(), 1u);
    }
}

TEST_F(Facade, MapsItsFilterCodesAndIgnoresOthers) {
    auto& sdk = LiveStreamSDK::sharedinstance();
    sdk.LiveInit("rtmp://127.0.0.1:1/live/f", std::make_shared<ui::View>(ui::Rect(0, 0, 90, 160)), {180, 320},
                 300000, 15);
    // Facade codes map to session filters as 0 to 0, 1 to 4, 2 to 3 and 3 to 1. The loop ends on
    // code 3, so the session filter is 1 before the unknown code is tried.
    const struct { unsigned facade; int session; } codes[] = {{0, 0}, {1, 4}, {2, 3}, {3, 1}};
    for (auto c : codes) {
        sdk.setFilter(c.facade);
        EXPECT_EQ(sdk.session()->filter(), c.session) << c.facade;
    }
    sdk.setFilter(4);
    // The value is still 1 from code 3, so code 4 left the filter unchanged.
    EXPECT_EQ(sdk.session()->filter(), 1) << "an unknown code changes nothing";
    base::LogCapture log;
    sdk.disconnect();
    // A disconnect before any connect logs no live state 4.
    EXPECT_FALSE(log.contains("rtmp live state: 4")) << "nothing to end before a connect";
}

} // namespace
