/*
 * Checks how NSStreamCallback turns stream events into status bits on a SocketStreamSession, and
 * that an error posts kStreamErrorNotification on the main run loop instead of on the thread that
 * reported it. Before each test the fixture resets the main run loop and subscribes to that
 * notification. It counts deliveries in posted and keeps the posted object in lastObject. TearDown
 * unsubscribes and resets the loop again, so a post queued by one test cannot be counted by the
 * next.
 */
#include "RtmpLivePushSDK/livecore/rtmp/NSStreamCallback.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

#include <gtest/gtest.h>

#include <thread>

using namespace livecore;

namespace {

class StreamCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        // The observer key is the fixture itself, which is what TearDown passes to removeObserver.
        base::NotificationCenter::defaultCenter().addObserver(this, kStreamErrorNotification,
                                                              [this](const base::Notification& n) {
                                                                  ++posted;
                                                                  // Kept so a test can check that the posted object is
                                                                  // the session whose stream failed.
                                                                  lastObject = n.object;
                                                              });
    }
    void TearDown() override {
        base::NotificationCenter::defaultCenter().removeObserver(this);
        base::RunLoop::main().reset();
    }

    int posted = 0;
    const void* lastObject = nullptr;
};

// One row gives a stream kind, an event and the exact status word the session must hold
// afterwards. kStreamStatusNone marks an event that sets nothing for that kind, such as
// HasBytesAvailable on an output stream.
struct EventCase {
    StreamKind kind;
    StreamEvent event;
    uint32_t bits;
};

TEST_F(StreamCallbackTest, EventsSetTheirStatusBits) {
    const EventCase cases[] = {
        {StreamKind::Input, StreamEvent::OpenCompleted, kStreamStatusConnected},
        {StreamKind::Output, StreamEvent::OpenCompleted, kStreamStatusConnected},
        {StreamKind::Input, StreamEvent::HasBytesAvailable, kStreamStatusReadBytes},
        {StreamKind::Output, StreamEvent::HasBytesAvailable, kStreamStatusNone},
        {StreamKind::Output, StreamEvent::HasSpaceAvailable, kStreamStatusWriteBytes},
        {StreamKind::Input, StreamEvent::HasSpaceAvailable, kStreamStatusNone},
        {StreamKind::Input, StreamEvent::ErrorOccurred, kStreamStatusErrorEncountered},
        {StreamKind::Output, StreamEvent::ErrorOccurred, kStreamStatusErrorEncountered},
        {StreamKind::Input, StreamEvent::EndEncountered, kStreamStatusEndEncountered},
        {StreamKind::Output, StreamEvent::EndEncountered, kStreamStatusEndEncountered},
    };
    for (const auto& c : cases) {
        // A fresh session per row is needed because bits accumulate across events, as the next
        // test shows.
        SocketStreamSession session;
        NSStreamCallback callback(session);
        callback.stream(c.kind, c.event);
        // The kind and event print as numbers so a failure names its row.
        EXPECT_EQ(session.status(), c.bits) << int(c.kind) << "/" << int(c.event);
    }
}

// Bits from both stream kinds OR together, and clearStatus drops only the bit it is given.
TEST_F(StreamCallbackTest, BitsAccumulateUntilCleared) {
    SocketStreamSession session;
    NSStreamCallback callback(session);
    callback.stream(StreamKind::Output, StreamEvent::OpenCompleted);
    callback.stream(StreamKind::Output, StreamEvent::HasSpaceAvailable);
    callback.stream(StreamKind::Input, StreamEvent::HasBytesAvailable);
    EXPECT_EQ(session.status(), kStreamStatusConnected | kStreamStatusWriteBytes | kStreamStatusReadBytes);
    session.clearStatus(kStreamStatusWriteBytes);
    EXPECT_EQ(session.status(), kStreamStatusConnected | kStreamStatusReadBytes);
}

TEST_F(StreamCallbackTest, ErrorPostsNotificationOnceOnMainLoop) {
    SocketStreamSession session;
    NSStreamCallback callback(session);
    // The thread is joined before any drain, so a count of zero shows the post was queued rather
    // than delivered on the stream's thread.
    std::thread streamThread([&] { callback.stream(StreamKind::Output, StreamEvent::ErrorOccurred); });
    streamThread.join();
    EXPECT_EQ(posted, 0) << "delivered on the main loop, not on the stream's thread";
    base::RunLoop::main().drain();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(lastObject, &session);
    // A second drain delivers nothing more, so one error is announced exactly once.
    base::RunLoop::main().drain();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(session.hasStatus(kStreamStatusErrorEncountered));

    // No other event announces anything.
    callback.stream(StreamKind::Input, StreamEvent::EndEncountered);
    callback.stream(StreamKind::Input, StreamEvent::OpenCompleted);
    // After end and open events, a drain still finds nothing queued.
    base::RunLoop::main().drain();
    EXPECT_EQ(posted, 1);
}

} // namespace
