// The camera and microphone sources over the virtual capture devices.
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "RtmpLivePushSDK/livecore/ios/CameraSource.h"
#include "RtmpLivePushSDK/livecore/ios/MicSource.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/VirtualCamera.h"
#include "platform/media/VirtualMicrophone.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <thread>

namespace {

using namespace livecore;

// Counts what arrives and keeps the last frame's size or the last block's format.
class Sink : public IOutput {
public:
    // Video and audio deliveries are told apart only by the metadata's dynamic type. Every call
    // raises count and wakes waiters, including calls whose metadata is neither kind.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& md) override {
        std::lock_guard<std::mutex> lk(mu);
        if (auto* v = dynamic_cast<VideoLayerMetadata*>(&md)) {
            // For video, data points at a shared_ptr<Apple::PixelBuffer> object rather than at
            // pixel bytes, so it is reinterpreted and dereferenced, and size goes unused.
            const auto& pb = *reinterpret_cast<const std::shared_ptr<Apple::PixelBuffer>*>(data);
            width = pb->width();
            height = pb->height();
            temporary = pb->isTemporary();
            state = pb->state();
            z = v->getData<kVideoMetadataZIndex>();
        } else if (auto* a = dynamic_cast<AudioFormatMetadata*>(&md)) {
            audio = *a;
            bytes = size;
        }
        ++count;
        cv.notify_all();
    }
    // Returns false if fewer than n deliveries have arrived within 5 seconds. The predicate form
    // also covers deliveries made before the wait began.
    bool waitFor(long n) {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(5), [&] { return count >= n; });
    }
    std::mutex mu;
    std::condition_variable cv;
    long count = 0;
    // -1 stays in state and z until a video frame arrives, so a test can tell that none came.
    int width = 0, height = 0, state = -1, z = -1;
    bool temporary = false;
    size_t bytes = 0;
    AudioFormatMetadata audio;
};

bool contains(const std::vector<std::string>& calls, const std::string& c) {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
}

class Sources : public ::testing::Test {
protected:
    // The virtual devices and the shared audio session keep static state that tests change (frame
    // size, lock failure, authorization, permission answer), so it is reset before each test.
    void SetUp() override {
        media::CaptureDevice::resetForTesting();
        media::AudioSession::sharedInstance().resetForTesting();
    }
    // Runs work that was posted to the main loop during the test, so none of it spills into the
    // next test.
    void TearDown() override { base::RunLoop::main().drain(); }
};

TEST_F(Sources, CameraSetsTheBackCameraAtTheRateAndDeliversUprightTemporaryFrames) {
    auto camera = std::make_shared<iOS::CameraSource>();
    auto sink = std::make_shared<Sink>();
    camera->setOutput(sink);
    bool completed = false;
    camera->setupCamera(20, false, true, nullptr, [&] { completed = true; });
    // The completion must already have run when setupCamera returns.
    EXPECT_TRUE(completed);
    auto device = camera->captureDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->position(), media::kCaptureDevicePositionBack);
    // A minimum and maximum frame duration of 1/20 s each pin the device to exactly 20 frames per
    // second.
    EXPECT_DOUBLE_EQ(device->activeVideoMinFrameDuration(), 1.0 / 20);
    EXPECT_DOUBLE_EQ(device->activeVideoMaxFrameDuration(), 1.0 / 20);
    ASSERT_TRUE(sink->waitFor(3));
    // Holding the sink's lock through the checks keeps the capture thread from overwriting the
    // fields partway through them.
    std::lock_guard<std::mutex> lk(sink->mu);
    EXPECT_EQ(sink->width, 720) << "portrait interface: upright frames";
    EXPECT_EQ(sink->height, 1280);
    EXPECT_TRUE(sink->temporary);
    EXPECT_EQ(sink->state, 2);
    EXPECT_EQ(sink->z, 1);
}

// Counts the grey square's pixels in every frame as it arrives.
class SquareCounter : public IOutput {
public:
    // Rows are stepped by bytesPerRow, not width*4, because rows may be padded. Each pixel is 4
    // bytes, and a pixel counts as grey when its first three bytes are 0x80. The scan runs outside
    // the lock, and only the append is locked.
    void pushBuffer(const uint8_t* data, size_t, IMetadata&) override {
        const auto& pb = *reinterpret_cast<const std::shared_ptr<Apple::PixelBuffer>*>(data);
        const media::PixelBuffer* frame = pb->cvBuffer();
        const auto* base = static_cast<const uint8_t*>(frame->baseAddress());
        long grey = 0;
        for (int y = 0; y < frame->height(); ++y) {
            const uint8_t* p = base + y * frame->bytesPerRow();
            for (int x = 0; x < frame->width(); ++x, p += 4) grey += p[0] == 0x80 && p[1] == 0x80 && p[2] == 0x80;
        }
        std::lock_guard<std::mutex> lk(mu);
        counts.push_back(grey);
        // Distinct buffer addresses are kept so the test can tell whether the pool handed the same
        // buffer out more than once.
        handles.insert(frame);
        cv.notify_all();
    }
    bool waitFor(size_t n) {
        std::unique_lock<std::mutex> lk(mu);
        return cv.wait_for(lk, std::chrono::seconds(10), [&] { return counts.size() >= n; });
    }
    std::mutex mu;
    std::condition_variable cv;
    std::vector<long> counts;
    std::set<const media::PixelBuffer*> handles;
};

TEST_F(Sources, EveryCameraFrameShowsItsMovingSquareOnceWhicheverBufferItReuses) {
    // The frame size is static state on the virtual device, set before the source is made; SetUp
    // resets it.
    media::CaptureDevice::setFrameSize(320, 180);
    auto camera = std::make_shared<iOS::CameraSource>();
    auto counter = std::make_shared<SquareCounter>();
    camera->setOutput(counter);
    camera->setupCamera(60, false, false, nullptr, nullptr);
    ASSERT_TRUE(counter->waitFor(12));
    camera.reset();
    std::lock_guard<std::mutex> lk(counter->mu);
    // 18 x 18: a square left behind where a reused buffer showed it before would add to the count.
    for (size_t i = 0; i < counter->counts.size(); ++i) EXPECT_EQ(counter->counts[i], 18 * 18) << "frame " << i;
    // Fewer distinct handles than frames (for example 3 buffers over 12 frames) proves that reuse
    // happened, so the per-frame check above exercised it.
    EXPECT_LT(counter->handles.size(), counter->counts.size()) << "the pool hands buffers out again";
}

TEST_F(Sources, CameraToggleMirrorsTheFrontAndControlsLogWhatTheyCannotDo) {
    auto camera = std::make_shared<iOS::CameraSource>();
    camera->setupCamera(15, false, true, nullptr, nullptr);
    // The same connection object is checked after each toggle: mirrored on the front camera, not
    // mirrored again on the back.
    auto connection = camera->captureSession()->outputs().front()->connection();
    camera->toggleCamera();
    EXPECT_EQ(camera->captureDevice()->position(), media::kCaptureDevicePositionFront);
    EXPECT_TRUE(connection->isVideoMirrored());
    camera->toggleCamera();
    EXPECT_FALSE(connection->isVideoMirrored());

    base::LogCapture log;
    // With these capabilities, focus point and torch are refused while exposure point is accepted,
    // as the checks below show.
    camera->captureDevice()->setCapabilities(false, false, true, true, true);
    EXPECT_FALSE(camera->setFocusPointOfInterest(0.5f, 0.5f));
    EXPECT_TRUE(log.contains("Focus POI not supported"));
    EXPECT_FALSE(camera->setTorch(true));
    EXPECT_TRUE(log.contains("Torch not available in current camera input"));
    EXPECT_TRUE(camera->setExposurePointOfInterest(0.2f, 0.7f));
    EXPECT_TRUE(contains(camera->captureDevice()->calls(), "setExposurePointOfInterest(0.2,0.7)"));
    // Every device lock now fails, so the autofocus change returns false and logs the lock error.
    // SetUp resets this flag.
    media::CaptureDevice::setLockFails(true);
    EXPECT_FALSE(camera->setContinuousAutofocus(true));
    EXPECT_TRUE(log.contains("Error while locking device for autofocus: "));
}

// Holds every delivery inside its push until opened.
class HeldSink : public IOutput {
public:
    // Records entry and wakes the test, then blocks the delivering thread until open(). finished
    // rises only after release, so entered != finished means a push is still in progress.
    void pushBuffer(const uint8_t*, size_t, IMetadata&) override {
        std::unique_lock<std::mutex> lk(mu);
        ++entered;
        cv.notify_all();
        cv.wait(lk, [&] { return opened; });
        ++finished;
    }
    // Once opened, the sink stays open, and any later push passes straight through without
    // blocking.
    void open() {
        std::lock_guard<std::mutex> lk(mu);
        opened = true;
        cv.notify_all();
    }
    std::mutex mu;
    std::condition_variable cv;
    bool opened = false;
    long entered = 0, finished = 0;
};

// A frame or block on its way holds the graph behind its source (the mixer with its context and buffers): the
// owner stopping the source must find it delivered and let go of when the stop returns, not later on the capture
// thread.
TEST_F(Sources, StoppingReturnsOnlyOnceTheFrameOrBlockOnItsWayIsDeliveredAndLetGo) {
    using Stop = std::function<void()>;
    struct Case {
        const char* what;
        // start wires a new source to the sink and returns a closure that stops it. The closure
        // owns the source, so the source stays alive past the stop.
        std::function<Stop(const std::shared_ptr<HeldSink>&)> start;
    };
    const Case cases[] = {
        {"camera",
         [](const std::shared_ptr<HeldSink>& sink) -> Stop {
             auto camera = std::make_shared<iOS::CameraSource>();
             camera->setOutput(sink);
             camera->setupCamera(30, false, false, nullptr, nullptr);
             return [camera] { camera->stopCapture(); };
         }},
        {"microphone",
         [](const std::shared_ptr<HeldSink>& sink) -> Stop {
             auto mic = std::make_shared<iOS::MicSource>(44100., 2);
             mic->setOutput(sink);
             return [mic] { mic->stop(); };
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto sink = std::make_shared<HeldSink>();
        Stop stop = c.start(sink);
        bool held;
        {
            std::unique_lock<std::mutex> lk(sink->mu);
            // held is false if no delivery reached the sink within 5 seconds.
            held = sink->cv.wait_for(lk, std::chrono::seconds(5), [&] { return sink->entered > 0; });
        }
        if (!held) {
            // The sink is opened even on timeout, so a push arriving later cannot block the
            // capture thread forever.
            sink->open();
            ADD_FAILURE() << "nothing was delivered";
            continue;
        }
        // Opens the held delivery while the source is stopping, whichever comes first.
        std::thread opener([&] { sink->open(); });
        stop();
        {
            std::lock_guard<std::mutex> lk(sink->mu);
            EXPECT_EQ(sink->finished, sink->entered) << "a delivery was still on its way";
        }
        // The source is still alive inside stop, so a use_count of 1 means the source itself
        // dropped its reference to the output.
        EXPECT_EQ(sink.use_count(), 1) << "the capture thread still holds the output";
        // Joined only after the checks, because the opener captures sink by reference.
        opener.join();
    }
}

TEST_F(Sources, DeniedCameraEndsSetUpWithoutTheCompletion) {
    // Denial is set before the source exists, so setupCamera returns without a session and without
    // calling the completion.
    media::CaptureDevice::setAuthorizationStatus(media::kAuthorizationDenied);
    base::LogCapture log;
    auto camera = std::make_shared<iOS::CameraSource>();
    bool completed = false;
    camera->setupCamera(15, false, true, nullptr, [&] { completed = true; });
    EXPECT_FALSE(completed);
    EXPECT_EQ(camera->captureSession(), nullptr);
    EXPECT_TRUE(log.contains("denied or restricted"));
}

TEST_F(Sources, MicrophonePushesBlocksInItsFormatAndFollowsInterruptions) {
    auto mic = std::make_shared<iOS::MicSource>(44100., 2);
    auto sink = std::make_shared<Sink>();
    mic->setOutput(sink);
    ASSERT_TRUE(sink->waitFor(2));
    {
        std::lock_guard<std::mutex> lk(sink->mu);
        EXPECT_EQ(sink->audio.getData<kAudioMetadataFrequencyHz>(), 44100);
        EXPECT_EQ(sink->audio.getData<kAudioMetadataBitsPerChannel>(), 16);
        EXPECT_EQ(sink->audio.getData<kAudioMetadataChannelCount>(), 2);
        // 16 bits × 2 channels gives 4 bytes per frame, so a block of 1024 frames carries 4096
        // bytes, as the size check requires.
        EXPECT_EQ(sink->audio.getData<kAudioMetadataBytesPerFrame>(), 4);
        EXPECT_EQ(sink->bytes, size_t(4 * sink->audio.getData<kAudioMetadataFrameCount>()));
    }
    auto& session = media::AudioSession::sharedInstance();
    EXPECT_EQ(session.category(), media::kAudioSessionCategoryPlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 9);
    // The observer registers on the main loop.
    base::RunLoop::main().drain();
    // The start of an interruption stops the audio unit before postInterruption returns, and its
    // end restarts it.
    media::AudioSession::postInterruption(true);
    EXPECT_FALSE(mic->audioUnit()->isRunning());
    media::AudioSession::postInterruption(false);
    EXPECT_TRUE(mic->audioUnit()->isRunning());
    const auto calls = session.calls();
    // The session is activated exactly once: resuming after the interruption restarts the unit
    // without another setActive(1).
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("setActive(1)")), 1)
        << "not activated again after the interruption";
}

TEST_F(Sources, DeniedMicrophoneMakesNoUnit) {
    // Record permission will be refused, so no unit should be made and nothing pushed.
    media::AudioSession::sharedInstance().setRecordPermissionAnswer(false);
    auto mic = std::make_shared<iOS::MicSource>(44100., 2);
    auto sink = std::make_shared<Sink>();
    mic->setOutput(sink);
    // The answer comes on a platform thread; wait until it was asked and answered.
    base::RunLoop::main().runUntil([&] { return !media::AudioSession::sharedInstance().calls().empty(); }, 2);
    // After the answer, the unit is not ready and the sink has received no deliveries.
    EXPECT_FALSE(mic->unitReady());
    std::lock_guard<std::mutex> lk(sink->mu);
    EXPECT_EQ(sink->count, 0);
}

} // namespace
