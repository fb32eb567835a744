// Going live to an ingest named by a host name the phone's resolver does not answer: the end does not wait for it.
#include "GoLiveFixture.h"

#include "platform/media/VirtualCamera.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/IngestDouble.h"

#include <cstdio>

// Resets the capture device after the base SetUp, so each test's camera starts fresh.
class GoLiveHeldLookup : public GoLiveTest {
protected:
    void SetUp() override {
        GoLiveTest::SetUp();
        media::CaptureDevice::resetForTesting();
    }
};

// The resolver holds name lookups, so the connect to "localhost" sticks at the lookup. The end is
// then confirmed while at least one lookup is still held. No lookup returning shows the tap did
// not wait for one, and zero handshakes shows no connect reached the ingest.
TEST_F(GoLiveHeldLookup, TheEndAnswersAtOnceWhileTheIngestsNameIsLookedUp) {
    testsupport::HeldLookup resolver;
    testsupport::IngestDouble ingest(testsupport::answerWith(testsupport::rtmpwire::publishAnswer()));
    useIngest("rtmp://localhost:" + std::to_string(ingest.port()) + "/live");
    auto show = goOnAirScreen();
    ASSERT_TRUE(show);
    ASSERT_TRUE(ui::testing::tap(show->liveView->startButton.get()));
    ASSERT_TRUE(waitFor([&] { return resolver.entered() >= 1; }, 20));
    EXPECT_FALSE(show->isLiving);
    ASSERT_TRUE(ui::testing::tap(show->liveView->exitButton.get()));
    // Times the confirming tap on the main thread, with 60 s as the most it may take.
    const double waited = testsupport::secondsTaken("the end dialog's 确定", 60, [] {
        ASSERT_TRUE(ui::testing::tapText("确定"));
    });
    std::printf("[ measured ] 确定 held the main thread %.3f s\n", waited);
    std::fflush(stdout);
    EXPECT_EQ(resolver.returned(), 0) << "确定 waited for the lookup";
    EXPECT_EQ(ingest.handshakes(), 0);
}
