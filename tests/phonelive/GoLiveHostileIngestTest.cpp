// Going live against an ingest that answers the connect with values nested far too deep or with messages begun and
// never ended: the client stays up, the on-air screen says it is not connected, and leaving it takes the start
// back at the service.
#include "GoLiveFixture.h"

#include "platform/media/VirtualCamera.h"
#include "support/IngestDouble.h"

class GoLiveHostileIngest : public GoLiveTest {
protected:
    void SetUp() override {
        GoLiveTest::SetUp();
        media::CaptureDevice::resetForTesting();
    }
};

TEST_F(GoLiveHostileIngest, TheLiveIsNotConnectedAndLeavingItTakesTheStartBack) {
    for (const auto& a : testsupport::hostileAnswers()) {
        SCOPED_TRACE(a.what);
        testsupport::IngestDouble ingest(a.answer);
        useIngest(ingest.base());
        auto show = goOnAirScreen();
        ASSERT_TRUE(show);
        EXPECT_EQ(screenTypesSent(), std::vector<std::string>{"2"});
        ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
        ASSERT_TRUE(waitFor([&] { return ingest.handshakes() >= 1 && pillReads(*show, "未连接"); }, 20));
        EXPECT_FALSE(show->isLiving);
        ASSERT_TRUE(ui::testing::tap(show->liveView->exitButton.get()));
        ASSERT_TRUE(ui::testing::tapText("确定"));
        EXPECT_TRUE(waitFor([&] {
            return screenTypesSent() == std::vector<std::string>{"2", "0"} && roomField("3001", "is_live") == "0";
        }, 20));
        closeAll();
        sandbox_->clearRequests();
    }
}
