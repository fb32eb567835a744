// The encode queue between the video mixer and the H.264 encoder: order, timestamps, a bounded backlog that
// loses its oldest frame, and a stop that waits for the frame in hand.
#include "RtmpLivePushSDK/livecore/transforms/FrameQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace livecore;

// Records what reaches it; while closed, the first frame it gets holds its caller (a slow encoder).
class GatedSink : public IOutput {
public:
    struct Got {
        media::PixelBuffer* buffer;
        double pts, dts;
        std::string label;
    };
    explicit GatedSink(bool open) : open_(open) {}
    void pushBuffer(const uint8_t* data, size_t, IMetadata& md) override {
        std::unique_lock<std::mutex> lk(mu_);
        got_.push_back({reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data)), md.pts, md.dts,
                        JobQueue::currentLabel()});
        cv_.notify_all();
        cv_.wait(lk, [&] { return open_; });
        if (onLeave) onLeave();
    }
    void open() {
        std::lock_guard<std::mutex> lk(mu_);
        open_ = true;
        cv_.notify_all();
    }
    bool waitCount(size_t n) {
        std::unique_lock<std::mutex> lk(mu_);
        return cv_.wait_for(lk, std::chrono::seconds(10), [&] { return got_.size() >= n; });
    }
    std::vector<Got> got() {
        std::lock_guard<std::mutex> lk(mu_);
        return got_;
    }
    std::function<void()> onLeave;

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool open_;
    std::vector<Got> got_;
};

struct Frames {
    explicit Frames(int n) {
        for (int i = 0; i < n; ++i) buffers.emplace_back(media::PixelBuffer::create(4, 2));
    }
    void push(FrameQueue& q, int i) {
        VideoFrameMetadata md(33.0 * i, 33.0 * i);
        q.pushBuffer(reinterpret_cast<const uint8_t*>(buffers[size_t(i)].get()), sizeof(void*), md);
    }
    std::vector<media::PixelBufferPtr> buffers;
};

// Bounded wait for something another thread does.
template <typename F>
bool eventually(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(FrameQueue, HandsFramesOnInOrderWithTheirTimesOnItsOwnQueue) {
    Frames frames(5);
    auto sink = std::make_shared<GatedSink>(true);
    FrameQueue q("com.livecore.h264.encode", 8);
    q.setOutput(sink);
    for (int i = 0; i < 5; ++i) frames.push(q, i);
    ASSERT_TRUE(sink->waitCount(5));
    const auto got = sink->got();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(got[size_t(i)].buffer, frames.buffers[size_t(i)].get());
        EXPECT_EQ(got[size_t(i)].pts, 33.0 * i);
        EXPECT_EQ(got[size_t(i)].dts, 33.0 * i);
        EXPECT_EQ(got[size_t(i)].label, "com.livecore.h264.encode");
    }
    EXPECT_EQ(q.framesDropped(), 0);
    q.stop();
    EXPECT_EQ(q.framesPassed(), 5);
}

TEST(FrameQueue, ABusyEncoderNeverHoldsThePusherAndTheOldestWaitingFrameGoes) {
    Frames frames(6);
    auto sink = std::make_shared<GatedSink>(false);
    FrameQueue q("encode", 2);
    q.setOutput(sink);
    frames.push(q, 0);
    ASSERT_TRUE(sink->waitCount(1));  // frame 0 is being encoded and stays so
    for (int i = 1; i < 6; ++i) frames.push(q, i);  // returns at once every time
    EXPECT_EQ(q.framesDropped(), 3);
    // A frame waiting is kept alive by the queue; one pushed out is let go.
    EXPECT_EQ(frames.buffers[1]->retainCount(), 1);
    EXPECT_EQ(frames.buffers[3]->retainCount(), 1);
    EXPECT_EQ(frames.buffers[4]->retainCount(), 2);
    EXPECT_EQ(frames.buffers[5]->retainCount(), 2);
    sink->open();
    ASSERT_TRUE(sink->waitCount(3));
    const auto got = sink->got();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].pts, 0);
    EXPECT_EQ(got[1].pts, 33.0 * 4);
    EXPECT_EQ(got[2].pts, 33.0 * 5);
    q.stop();
    for (auto& b : frames.buffers) EXPECT_EQ(b->retainCount(), 1);
}

TEST(FrameQueue, StopWaitsForTheFrameInHandDropsTheWaitingAndTakesNoMore) {
    Frames frames(4);
    auto sink = std::make_shared<GatedSink>(false);
    FrameQueue q("encode", 2);
    q.setOutput(sink);
    std::atomic<bool> stopReturned{false}, returnedBeforeEncodeEnded{false};
    sink->onLeave = [&] { returnedBeforeEncodeEnded.store(stopReturned.load()); };
    frames.push(q, 0);
    ASSERT_TRUE(sink->waitCount(1));
    frames.push(q, 1);
    frames.push(q, 2);
    auto stopping = std::async(std::launch::async, [&] {
        q.stop();
        stopReturned.store(true);
    });
    // stop() lets the waiting frames go first, then waits for the encoder.
    ASSERT_TRUE(eventually([&] { return frames.buffers[2]->retainCount() == 1; }));
    sink->open();
    stopping.get();
    EXPECT_FALSE(returnedBeforeEncodeEnded.load());
    frames.push(q, 3);
    q.stop();
    ASSERT_EQ(sink->got().size(), 1u);
    EXPECT_EQ(q.framesPassed(), 1);
    EXPECT_EQ(frames.buffers[3]->retainCount(), 1);
}

} // namespace
