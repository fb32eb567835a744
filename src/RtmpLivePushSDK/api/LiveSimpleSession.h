#pragma once
// One go-live's media graph: capture and mixing built once, encoding and publishing added once the RTMP server
// is connected and removed when publishing ends; session states reported to the delegate.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/ios/LivePreviewView.h"
#include "platform/media/ImageCodec.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace livecore {
class JobQueue;
class LibRtmpSessionMgr;
class Split;
class AspectTransform;
class PositionTransform;
namespace iOS {
class CameraSource;
class MicSource;
struct PreviewLayer;
} // namespace iOS
namespace Apple {
class PixelBufferSource;
} // namespace Apple
} // namespace livecore

namespace livecore::simpleApi {

// Hands each buffer's data and size to a callable.
class PixelBufferOutput : public livecore::IOutput {
public:
    using Callback = std::function<void(const void* data, size_t size)>;
    explicit PixelBufferOutput(Callback callback) : callback_(std::move(callback)) {}
    void pushBuffer(const uint8_t* data, size_t size, livecore::IMetadata&) override { callback_(data, size); }

private:
    Callback callback_;
};

} // namespace livecore::simpleApi

enum LiveSessionState {
    SessionIdle = 0,
    SessionPreviewReady = 1,
    SessionConnecting = 2,
    SessionPublishing = 3,
    SessionEnded = 4,
    SessionFailed = 5,
};
enum LiveCameraState { CameraFront = 0, CameraBack = 1 };
enum LiveAspectMode { AspectFit = 0, AspectFill = 1 };

class LiveSimpleSession;

class LiveSimpleSessionDelegate {
public:
    virtual ~LiveSimpleSessionDelegate() = default;
    virtual void connectionStatusChanged(int sessionState) = 0;
    // Optional.
    virtual void didAddCameraSource(LiveSimpleSession& session) {}
    virtual void detectedThroughput(int throughputInBytesPerSecond) {}
    virtual void detectedThroughput(int throughputInBytesPerSecond, int videoRate) {}
};

struct VideoSize {
    double width = 0, height = 0;
};

class LiveSimpleSession : public std::enable_shared_from_this<LiveSimpleSession> {
public:
    // Use create(): the graph is built on the graph queue and needs a shared handle.
    static std::shared_ptr<LiveSimpleSession> initWithVideoSize(VideoSize videoSize, int fps, int bps,
                                                                bool useInterfaceOrientation = false,
                                                                int cameraState = CameraBack,
                                                                int aspectMode = AspectFit);
    ~LiveSimpleSession();

    void startRtmpSessionWithURL(const std::string& rtmpUrl, const std::string& streamKey);
    // Waits for queued graph work first, so a start submitted earlier never overtakes it.
    void endRtmpSession();
    void setFilter(int filter);
    // Out reference, as the platform hands the layer back; stays empty without a camera.
    void getCameraPreviewLayer(std::shared_ptr<livecore::iOS::PreviewLayer>& previewLayer);
    void addPixelBufferSource(const media::Image& image, double x, double y, double width, double height);
    static std::string applicationDocumentsDirectory();

    // Properties.
    VideoSize videoSize();
    void setVideoSize(VideoSize size);
    int bitrate() const { return bitrate_.load(); }
    void setBitrate(int bps) { bitrate_.store(bps); }
    int fps() const { return fps_; }
    bool useInterfaceOrientation() const { return useInterfaceOrientation_; }
    bool orientationLocked() const { return orientationLocked_.load(); }
    void setOrientationLocked(bool locked);
    bool torch() const { return torch_.load(); }
    void setTorch(bool torch);
    int cameraState() const { return cameraState_.load(); }
    void setCameraState(int cameraState);
    int aspectMode() const { return aspectMode_.load(); }
    void setAspectMode(int aspectMode);
    int rtmpSessionState() const { return rtmpSessionState_.load(); }
    void setRtmpSessionState(int state);
    float videoZoomFactor() const { return videoZoomFactor_.load(); }
    void setVideoZoomFactor(float factor);
    int audioChannelCount() const { return audioChannelCount_.load(); }
    void setAudioChannelCount(int count);
    float audioSampleRate() const { return audioSampleRate_.load(); }
    void setAudioSampleRate(float rate);
    float micGain() const { return micGain_.load(); }
    void setMicGain(float gain);
    std::shared_ptr<livecore::LivePreviewView> previewView() const { return previewView_; }
    bool continuousAutofocus() const { return continuousAutofocus_.load(); }
    void setContinuousAutofocus(bool on);
    bool continuousExposure() const { return continuousExposure_.load(); }
    void setContinuousExposure(bool on);
    ui::Point focusPointOfInterest();
    void setFocusPointOfInterest(ui::Point p);
    ui::Point exposurePointOfInterest();
    void setExposurePointOfInterest(ui::Point p);
    bool useAdaptiveBitrate() const { return useAdaptiveBitrate_.load(); }
    void setUseAdaptiveBitrate(bool on);
    int estimatedThroughput() const { return estimatedThroughput_.load(); }
    int filter() const { return filter_.load(); }
    void setDelegate(LiveSimpleSessionDelegate* delegate) { delegate_.store(delegate); }
    LiveSimpleSessionDelegate* delegate() const { return delegate_.load(); }

    // The queue the H.264 encoding of a publish runs on, and how many mixed frames may wait for it.
    static constexpr const char* kVideoEncodeQueueLabel = "com.livecore.h264.encode";
    static constexpr size_t kVideoEncodeBacklog = 2;

    // The registration name a filter code selects.
    static const char* filterName(int code);
    // 2000 / fps in whole milliseconds (0 when fps is 0).
    static int ctsOffsetForFps(int fps);

    // The encoding half of a publish: each encoder through its split to its packetizer, both packetizers into
    // `output`. Every picture and every sound is shown at its capture time plus the cts offset.
    struct EncodeChain {
        std::shared_ptr<livecore::ITransform> h264Encoder, aacEncoder;
        std::shared_ptr<livecore::Split> h264Split, aacSplit;
        std::shared_ptr<livecore::ITransform> h264Packetizer, aacPacketizer;
    };
    static EncodeChain makeEncodeChain(VideoSize size, int fps, int bitrate, float sampleRate, int channels,
                                       const std::shared_ptr<livecore::IOutput>& output);

    // Observation for tests and benchmarks.
    struct Graph;
    Graph& graph() { return *graph_; }
    // Runs fn on the graph queue and waits.
    void runOnGraphQueue(const std::function<void()>& fn);
    // Frames the video mixer has put out so far (0 before it exists).
    long framesMixed();
    // The RTMP output of the publish under way (none before a start and after its end). It reconnects by itself
    // and reports nothing of a link it lost, so a caller that must know watches it here.
    std::shared_ptr<livecore::IOutputSession> outputSession();

private:
    LiveSimpleSession(VideoSize videoSize, int fps, int bps, bool useInterfaceOrientation, int cameraState,
                      int aspectMode);
    void setupGraph();
    // Sets and reports `state` only while the state is `onlyFrom`; false otherwise.
    bool setRtmpSessionState(int state, int onlyFrom);
    void addEncodersAndPacketizers();
    void endOnGraphQueue();
    void applyFilter();

    std::unique_ptr<Graph> graph_;
    std::unique_ptr<livecore::JobQueue> graphManagementQueue_;
    std::mutex propsMu_;
    VideoSize videoSize_;
    std::atomic<int> bitrate_;
    int fps_;
    bool useInterfaceOrientation_;
    std::atomic<bool> orientationLocked_{false};
    std::atomic<bool> torch_{false};
    std::atomic<int> cameraState_;
    std::atomic<int> aspectMode_;
    std::atomic<int> rtmpSessionState_{SessionIdle};
    std::recursive_mutex stateMu_;  // a state's change and its report, one at a time
    std::atomic<float> videoZoomFactor_{1.f};
    std::atomic<int> audioChannelCount_{2};
    std::atomic<float> audioSampleRate_{44100.f};
    std::atomic<float> micGain_{0.f};
    std::shared_ptr<livecore::LivePreviewView> previewView_;
    std::atomic<bool> continuousAutofocus_{true}, continuousExposure_{true};
    ui::Point focusPoint_{0.5, 0.5}, exposurePoint_{0.5, 0.5};
    std::atomic<bool> useAdaptiveBitrate_{false};
    std::atomic<int> estimatedThroughput_{0};
    std::atomic<int> filter_{0};
    std::atomic<int> bpsCeiling_{0};
    std::atomic<LiveSimpleSessionDelegate*> delegate_{nullptr};
};
