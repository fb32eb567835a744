// A stop never waits for an open's name lookup, which FFmpeg makes with a call nothing breaks: the opening thread is
// let go holding what it uses, and cleans up after itself once the lookup returns, telling nobody anything.
#include "platform/media/MediaPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
#include "support/FlvHttpServer.h"
#include "support/HangGuard.h"
#include "support/StreamFixtures.h"

using namespace media;
using base::RunLoop;

namespace {

// A resolver that does not answer: every open's lookup waits until released.
class HeldLookup {
public:
    HeldLookup() {
        MediaPlayer::setLookupHookForTesting([s = state_] {
            std::unique_lock<std::mutex> lock(s->mu);
            ++s->entered;
            s->cv.notify_all();
            s->cv.wait(lock, [&] { return s->released; });
        });
    }
    ~HeldLookup() {
        release();
        MediaPlayer::setLookupHookForTesting(nullptr);
    }
    // An open is in its lookup; the limit is only a guard against a hang.
    bool entered() {
        std::unique_lock<std::mutex> lock(state_->mu);
        return state_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return state_->entered > 0; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(state_->mu);
        state_->released = true;
        state_->cv.notify_all();
    }

private:
    struct State {
        std::mutex mu;
        std::condition_variable cv;
        int entered = 0;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// What one player told on the main loop.
struct Told {
    int lineStates = 0;
    std::vector<int> finishReasons;

    explicit Told(const MediaPlayer* p) {
        auto& c = base::NotificationCenter::defaultCenter();
        c.addObserver(this, MediaPlayerLineStateDidChangeNotification, [this, p](const auto& n) {
            if (n.object == p) ++lineStates;
        });
        c.addObserver(this, MediaPlayerPlaybackDidFinishNotification, [this, p](const auto& n) {
            if (n.object != p) return;
            const auto& reason = base::member(n.userInfo, MediaPlayerPlaybackDidFinishReasonUserInfoKey);
            finishReasons.push_back(static_cast<int>(base::intValue(reason)));
        });
    }
    ~Told() { base::NotificationCenter::defaultCenter().removeObserver(this); }
};

class MediaPlayerStop : public ::testing::Test {
protected:
    void SetUp() override { RunLoop::main().reset(); }
    void TearDown() override { RunLoop::main().reset(); }
};

} // namespace

TEST_F(MediaPlayerStop, AStopDuringANameLookupReturnsAtOnceAndTheLookupsEndLeavesNothing) {
    const std::string file = testsupport::StreamFixtures::flv(2);
    ASSERT_FALSE(file.empty());
    testsupport::FlvHttpServer http(file);
    ASSERT_GT(http.start(), 0);
    struct Case {
        const char* name;
        bool shutDown;  // else the player is let go without one, as its owner's end does
        std::vector<int> farewell;
    };
    const Case cases[] = {
        {"a shutdown", true, {MediaFinishReasonUserExited}},
        {"the player's end", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = MediaPlayer::liveCount();
        HeldLookup lookup;
        auto player = MediaPlayer::create(http.url("/live.flv"), MediaPlayerOptions::defaultOptions());
        ASSERT_TRUE(player);
        Told told(player.get());
        player->prepareToPlay();
        ASSERT_TRUE(lookup.entered());

        testsupport::secondsTaken(std::string(c.name) + " during a lookup", 20, [&] {
            if (c.shutDown) player->shutdown();
            else player.reset();
        });
        // Returned with the lookup still held: the opening thread still holds the player's state.
        EXPECT_EQ(MediaPlayer::liveCount(), before + 1);
        RunLoop::main().drain();
        EXPECT_EQ(told.finishReasons, c.farewell);
        player.reset();

        lookup.release();
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return MediaPlayer::liveCount() == before; }, 30))
            << "the opening thread did not end";
        RunLoop::main().drain();
        EXPECT_EQ(told.lineStates, 0) << "told after its stop";
        EXPECT_EQ(told.finishReasons, c.farewell) << "told after its stop";
    }
}
