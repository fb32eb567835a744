/*
 * Builds and drives a live-push media graph. At creation the graph queue builds capture and
 * mixing: the camera feeds aspect and position transforms into a GL video mixer whose split feeds
 * the preview, and the mic feeds an audio mixer. A publish creates an RTMP output, and when it
 * reports connected, encoders and packetizers are added between the mixers and that output. Graph
 * handles live in the Graph record under its mutex, and public setters store their value in an
 * atomic or under propsMu_, then forward it to whatever node already exists. Camera and RTMP
 * callbacks reach the session only through the shared Alive record, which the destructor clears
 * before teardown.
 */
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"

#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/livecore/SystemVersion.h"
#include "RtmpLivePushSDK/livecore/apple/AudioMixer.h"
#include "RtmpLivePushSDK/livecore/apple/H264Encode.h"
#include "RtmpLivePushSDK/livecore/apple/PixelBufferSource.h"
#include "RtmpLivePushSDK/livecore/filters/FilterFactory.h"
#include "RtmpLivePushSDK/livecore/ios/AACEncode.h"
#include "RtmpLivePushSDK/livecore/ios/CameraSource.h"
#include "RtmpLivePushSDK/livecore/ios/GLESVideoMixer.h"
#include "RtmpLivePushSDK/livecore/ios/H264Encode.h"
#include "RtmpLivePushSDK/livecore/ios/MicSource.h"
#include "RtmpLivePushSDK/livecore/rtmp/AACPacketizer.h"
#include "RtmpLivePushSDK/livecore/rtmp/H264Packetizer.h"
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "RtmpLivePushSDK/livecore/transforms/FrameQueue.h"
#include "RtmpLivePushSDK/livecore/transforms/Transforms.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"

#include <cstdio>

using namespace livecore;

// Every handle the session holds; the caller's thread and the graph queue both reach them, so under `mu`.
struct LiveSimpleSession::Graph {
    // Guards the handles and flags below. Most methods copy a handle out under it and call into
    // the node after releasing it.
    std::mutex mu;
    std::shared_ptr<iOS::CameraSource> cameraSource;
    std::shared_ptr<iOS::MicSource> micSource;
    std::shared_ptr<AspectTransform> aspectTransform;
    std::shared_ptr<PositionTransform> positionTransform;
    std::shared_ptr<IVideoMixer> videoMixer;
    std::shared_ptr<IAudioMixer> audioMixer;
    std::shared_ptr<Split> videoSplit;
    std::shared_ptr<simpleApi::PixelBufferOutput> pbOutput;
    std::shared_ptr<ITransform> h264Encoder, aacEncoder;
    // Between the mixer's split and the H.264 encoder while publishing.
    std::shared_ptr<FrameQueue> h264Queue;
    std::shared_ptr<Split> h264Split, aacSplit;
    std::shared_ptr<ITransform> h264Packetizer, aacPacketizer;
    std::shared_ptr<IOutputSession> outputSession;
    std::shared_ptr<Apple::PixelBufferSource> pixelBufferSource;
    std::shared_ptr<AspectTransform> pbAspect;
    std::shared_ptr<PositionTransform> pbPosition;
    // AspectTransform's own constant, translated from the public AspectFit/AspectFill by
    // setAspectMode and read by setupGraph when it builds the camera's aspect transform.
    int aspectMode = AspectTransform::kAspectFit;
    // Set only by the camera-ready job once the camera is wired into the mixer. applyFilter does
    // nothing until then.
    bool cameraAttached = false;
    // Cleared at teardown: callbacks from platform threads (camera permission) check it first.
    struct Alive {
        std::mutex mu;
        // Nulled by the destructor under Alive::mu. A callback that reads it under that mutex and
        // finds it set holds off the destructor until it lets go.
        LiveSimpleSession* session;
    };
    // Shared with callbacks so the record outlives the session while a platform or output thread
    // still holds it.
    std::shared_ptr<Alive> alive;
};

// Codes 1 to 5 pick an effect; 0 and any other code fall back to the plain BGRA filter, e.g.
// filterName(7) gives the bgra name.
const char* LiveSimpleSession::filterName(int code) {
    switch (code) {
    case 1: return "com.livecore.filters.grayscale";
    case 2: return "com.livecore.filters.invertColors";
    case 3: return "com.livecore.filters.sepia";
    case 4: return "com.livecore.filters.beauty";
    case 5: return "com.livecore.filters.antique";
    default: return "com.livecore.filters.bgra";
    }
}

// Whole milliseconds by integer division: 30 fps gives 66 and 15 fps gives 133. Zero or negative
// fps gives 0 instead of dividing by zero.
int LiveSimpleSession::ctsOffsetForFps(int fps) { return fps > 0 ? 2000 / fps : 0; }

std::shared_ptr<LiveSimpleSession> LiveSimpleSession::initWithVideoSize(VideoSize videoSize, int fps, int bps,
                                                                        bool useInterfaceOrientation,
                                                                        int cameraState, int aspectMode) {
    // Plain new, since the constructor is private and make_shared cannot reach it.
    std::shared_ptr<LiveSimpleSession> s(
        new LiveSimpleSession(videoSize, fps, bps, useInterfaceOrientation, cameraState, aspectMode));
    // Graph building is queued, so the caller returns at once. The job holds a raw pointer that
    // does not keep the session alive; the destructor's synchronous jobs wait for it before
    // members go away.
    s->graphManagementQueue_->enqueue([raw = s.get()] { raw->setupGraph(); });
    return s;
}

// The setters below run before any graph node exists, so they only record values: every graph
// handle they check is still null.
LiveSimpleSession::LiveSimpleSession(VideoSize videoSize, int fps, int bps, bool useInterfaceOrientation,
                                     int cameraState, int aspectMode)
    : graph_(std::make_unique<Graph>()), bitrate_(bps), fps_(fps),
      useInterfaceOrientation_(useInterfaceOrientation), cameraState_(cameraState), aspectMode_(aspectMode) {
    videoSize_ = videoSize;
    graph_->alive = std::make_shared<Graph::Alive>();
    graph_->alive->session = this;
    setMicGain(1.f);  // no mixer yet: no effect
    setAudioChannelCount(2);
    setAudioSampleRate(44100);
    setUseAdaptiveBitrate(false);
    // Fills Graph::aspectMode, which setupGraph reads.
    setAspectMode(aspectMode);
    previewView_ = std::make_shared<LivePreviewView>();
    setVideoZoomFactor(1.f);
    // Created last; none of the setters above use the queue.
    graphManagementQueue_ = std::make_unique<JobQueue>("com.livecore.session.graph", 0);
}

// Teardown order: cut callbacks off from the session, end publishing on the graph queue after the
// work queued ahead, then stop the sources and release the nodes with no lock held.
LiveSimpleSession::~LiveSimpleSession() {
    {
        std::lock_guard<std::mutex> lk(graph_->alive->mu);
        // From here a camera-ready or RTMP-state callback finds null and returns without touching
        // this session.
        graph_->alive->session = nullptr;
    }
    // Queued graph work (a start, an add) runs first; then publishing ends.
    graphManagementQueue_->enqueueSync([this] { endOnGraphQueue(); });
    graphManagementQueue_->markExiting();
    // An empty synchronous job returns only after every job queued ahead of it has run.
    graphManagementQueue_->enqueueSync([] {});
    Graph& g = *graph_;
    // Handles are moved out under the lock and released after it, so no node's destructor runs
    // while graph mu is held.
    std::unique_lock<std::mutex> lk(g.mu);
    auto audioMixer = std::move(g.audioMixer);
    auto videoMixer = std::move(g.videoMixer);
    auto videoSplit = std::move(g.videoSplit);
    auto aspect = std::move(g.aspectTransform);
    auto position = std::move(g.positionTransform);
    auto mic = std::move(g.micSource);
    auto camera = std::move(g.cameraSource);
    auto pbOutput = std::move(g.pbOutput);
    auto pbSource = std::move(g.pixelBufferSource);
    auto pbAspect = std::move(g.pbAspect);
    auto pbPosition = std::move(g.pbPosition);
    auto h264Split = std::move(g.h264Split);
    auto aacSplit = std::move(g.aacSplit);
    lk.unlock();
    // The sources stop first. A frame or block on its way holds the mixers and, through them, the source itself:
    // let go while one is in flight, all of them would die on the capture thread after the release has returned.
    if (camera) camera->stopCapture();
    if (mic) mic->stop();
    audioMixer.reset();
    videoMixer.reset();
    videoSplit.reset();
    aspect.reset();
    position.reset();
    mic.reset();
    camera.reset();
    pbOutput.reset();
    previewView_.reset();
    // The locals not reset above (pixel-buffer source, its transforms and the encode splits) are
    // released when this body returns, after the queue.
    graphManagementQueue_.reset();
}

// Calling fn directly when already on the queue avoids a synchronous enqueue that would wait on
// the job currently running.
void LiveSimpleSession::runOnGraphQueue(const std::function<void()>& fn) {
    if (graphManagementQueue_->isCurrent()) fn();
    else graphManagementQueue_->enqueueSync(fn);
}

// Runs on the graph queue. It publishes the mixers and the preview output, requests the camera
// (which is wired later by a callback), connects the mic directly, and starts both mixers on one
// time origin.
void LiveSimpleSession::setupGraph() {
    Graph& g = *graph_;
    // A non-positive fps falls back to 15. At 30 fps a frame lasts 1/30 s, and the audio mixer
    // keeps at least two such frames (about 66.7 ms) buffered.
    const double frameDuration = 1.0 / double(fps_ > 0 ? fps_ : 15);
    const VideoSize size = videoSize();
    const int w = int(size.width), h = int(size.height);
    const float rate = audioSampleRate();
    // The last argument is the length of 1024 samples at this rate, e.g. 1024 / 44100 ≈ 0.0232 s.
    auto audioMixer = std::make_shared<Apple::AudioMixer>(audioChannelCount(), int(rate), 16, 1024.0 / rate);
    audioMixer->setMinBufferDuration(frameDuration * 2);
    auto videoMixer = std::make_shared<iOS::GLESVideoMixer>(w, h, frameDuration);
    auto videoSplit = std::make_shared<Split>();
    std::weak_ptr<LivePreviewView> preview = previewView_;
    // Draws each mixed frame into the preview while the view still exists. The first frame also
    // moves an Idle session to PreviewReady, and onlyFrom keeps later frames from reporting it
    // again.
    auto pbOutput = std::make_shared<simpleApi::PixelBufferOutput>([this, preview](const void* data, size_t) {
        if (auto view = preview.lock())
            view->drawFrame(reinterpret_cast<media::PixelBuffer*>(const_cast<void*>(data)));
        if (rtmpSessionState_.load() == SessionIdle) setRtmpSessionState(SessionPreviewReady, SessionIdle);
    });
    // The preview hangs off the split; while publishing, the encode queue is attached to the same
    // split and detached at the end.
    videoSplit->setOutput(pbOutput);
    videoMixer->setOutput(videoSplit);

    auto camera = std::make_shared<iOS::CameraSource>();
    camera->setOrientationLocked(orientationLocked());
    // Read under the lock because setAspectMode may write it from the caller's thread.
    int aspectMode;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        aspectMode = g.aspectMode;
    }
    const float zoom = videoZoomFactor();
    auto aspect = std::make_shared<AspectTransform>(w, h, aspectMode);
    // Centered in the frame and scaled by zoom, e.g. a 720x1280 output at zoom 1.5 places a
    // 1080x1920 picture centered at (360, 640).
    auto position = std::make_shared<PositionTransform>(w / 2, h / 2, int(float(w) * zoom), int(float(h) * zoom), w, h);
    {
        std::lock_guard<std::mutex> lk(g.mu);
        g.audioMixer = audioMixer;
        g.videoMixer = videoMixer;
        g.videoSplit = videoSplit;
        g.pbOutput = pbOutput;
        // Published before the camera is set up, so setters called meanwhile already reach the
        // mixers and the camera.
        g.cameraSource = camera;
    }

    // The camera joins the graph once it is ready; permission may answer on a platform thread.
    auto alive = g.alive;
    // The callback holds the camera weakly so it does not keep it alive. Aspect and position
    // travel in the capture and are published only when the camera attaches.
    std::weak_ptr<iOS::CameraSource> weakCamera = camera;
    camera->setupCamera(fps_, cameraState() == CameraFront, useInterfaceOrientation_, nullptr,
                        [alive, weakCamera, aspect, position] {
                            // Holding Alive::mu across the check and the enqueue makes the
                            // destructor's null-out wait, so teardown cannot begin between the
                            // two.
                            std::lock_guard<std::mutex> lk(alive->mu);
                            LiveSimpleSession* self = alive->session;
                            if (!self) return;
                            // The wiring runs on the graph queue, serialized with starts, ends and
                            // teardown.
                            self->graphManagementQueue_->enqueue([self, weakCamera, aspect, position] {
                                auto cam = weakCamera.lock();
                                if (!cam) return;
                                cam->setContinuousAutofocus(true);
                                cam->setContinuousExposure(true);
                                Graph& g = *self->graph_;
                                std::shared_ptr<IVideoMixer> mixer;
                                {
                                    std::lock_guard<std::mutex> glk(g.mu);
                                    mixer = g.videoMixer;
                                    g.aspectTransform = aspect;
                                    g.positionTransform = position;
                                    g.cameraAttached = true;
                                }
                                cam->setOutput(aspect);
                                aspect->setOutput(position);
                                // With no mixer published, the chain stops at position.
                                if (mixer) position->setOutput(mixer);
                                // A filter chosen before the camera got here is kept.
                                self->applyFilter();
                                // The delegate hears of the camera only after it is wired and its
                                // filter applied.
                                if (auto* d = self->delegate()) d->didAddCameraSource(*self);
                            });
                        });

    // Created without waiting for the camera's permission answer.
    auto mic = std::make_shared<iOS::MicSource>(rate, audioChannelCount());
    mic->setOutput(audioMixer);
    {
        std::lock_guard<std::mutex> lk(g.mu);
        g.micSource = mic;
    }
    // The gain recorded before the mixer existed had no effect; the mixer starts at 1.
    const auto origin = std::chrono::steady_clock::now();
    // One shared origin, so audio and video timestamps count from the same instant.
    videoMixer->setTimeOrigin(origin);
    audioMixer->setTimeOrigin(origin);
    audioMixer->start();
    videoMixer->start();
}

// Queued behind any graph work already submitted. The output is made and configured here, but
// encoders are added only when it reports ClientConnected.
void LiveSimpleSession::startRtmpSessionWithURL(const std::string& rtmpUrl, const std::string& streamKey) {
    graphManagementQueue_->enqueue([this, rtmpUrl, streamKey] {
        // The key follows a slash: base "u" and key "k" give "u/k".
        const std::string url = rtmpUrl + "/" + streamKey;
        auto alive = graph_->alive;
        // The state callback finds the session only through alive, so a report arriving after the
        // destructor cleared it is dropped.
        auto output = std::make_shared<LibRtmpSessionMgr>(url, [alive](LibRtmpSessionMgr&, ClientState_t state) {
            // On the output's send queue.
            LiveSimpleSession* self;
            {
                std::lock_guard<std::mutex> lk(alive->mu);
                self = alive->session;
            }
            if (!self) return;
            switch (state) {
            case ClientConnecting: self->setRtmpSessionState(SessionConnecting); break;
            // Losing the connection returns the state to PreviewReady rather than Failed.
            case ClientNotConnected: self->setRtmpSessionState(SessionPreviewReady); break;
            case ClientConnected:
                // Encoders are added by a queued job, and the state is reported right away, before
                // that job runs.
                self->graphManagementQueue_->enqueue([self] { self->addEncodersAndPacketizers(); });
                self->setRtmpSessionState(SessionPublishing);
                break;
            case ClientError:
                self->setRtmpSessionState(SessionFailed);
                // Never inside the output's own callback: ending waits for this very send loop.
                self->graphManagementQueue_->enqueue([self] { self->endOnGraphQueue(); });
                break;
            case ClientClosed:
                self->setRtmpSessionState(SessionEnded);
                self->graphManagementQueue_->enqueue([self] { self->endOnGraphQueue(); });
                break;
            default: break;
            }
        });
        // Any previous output is swapped out under the lock and released outside it, so its
        // destructor does not run with graph mu held.
        std::shared_ptr<IOutputSession> previous;
        {
            std::lock_guard<std::mutex> lk(graph_->mu);
            previous = std::move(graph_->outputSession);
            graph_->outputSession = output;
        }
        previous.reset();
        // The configured bitrate becomes the ceiling that endOnGraphQueue restores. With adaptive
        // bitrate on, a 2000000 bps setting opens the publish at 500000 and returns to 2000000 at
        // the end.
        bpsCeiling_.store(bitrate());
        if (useAdaptiveBitrate()) setBitrate(500000);
        // Only the throughput argument is kept, for estimatedThroughput().
        output->setThroughputCallback([this](float, float throughput, int) {
            estimatedThroughput_.store(int(throughput));
        });
        const VideoSize size = videoSize();
        // Frame duration uses the same 15 fps fallback as setupGraph. Stereo is flagged only for
        // exactly two channels.
        RtmpSessionParams params;
        params.setData<kRtmpSessionParamWidth>(int(size.width));
        params.setData<kRtmpSessionParamHeight>(int(size.height));
        params.setData<kRtmpSessionParamFrameDuration>(1.0 / double(fps_ > 0 ? fps_ : 15));
        params.setData<kRtmpSessionParamVideoBitrate>(bitrate());
        params.setData<kRtmpSessionParamAudioFrequency>(double(audioSampleRate()));
        params.setData<kRtmpSessionParamStereo>(audioChannelCount() == 2);
        output->setSessionParameters(params);
    });
}

LiveSimpleSession::EncodeChain LiveSimpleSession::makeEncodeChain(VideoSize size, int fps, int bitrate,
                                                                  float sampleRate, int channels,
                                                                  const std::shared_ptr<IOutput>& output) {
    const int cts = ctsOffsetForFps(fps);
    EncodeChain c;
    c.aacEncoder = std::make_shared<iOS::AACEncode>(int(sampleRate), channels, 96000);
    // The hardware-session encoder already adds the offset to every presentation time it hands on; its packetizer
    // adding it again would show each picture one offset after the sound captured with it. The file-writer encoder
    // hands on capture times, so its packetizer adds the offset, as the AAC packetizer does.
    int h264PacketizerCts = cts;
    // At 30 fps the video offset of 66 ms is added once either way: by the packetizer below 8.0
    // and by the encoder otherwise. It matches the AAC packetizer's 66.
    if (systemVersionBelow("8.0")) {
        c.h264Encoder = std::make_shared<iOS::H264Encode>(int(size.width), int(size.height), fps, bitrate);
    } else {
        c.h264Encoder =
            std::make_shared<Apple::H264Encode>(int(size.width), int(size.height), fps, bitrate, false, cts);
        h264PacketizerCts = 0;
    }
    c.aacSplit = std::make_shared<Split>();
    c.h264Split = std::make_shared<Split>();
    c.aacEncoder->setOutput(c.aacSplit);
    c.h264Encoder->setOutput(c.h264Split);
    c.h264Packetizer = std::make_shared<rtmp::H264Packetizer>(h264PacketizerCts);
    c.aacPacketizer = std::make_shared<rtmp::AACPacketizer>(sampleRate, channels, cts);
    c.h264Split->setOutput(c.h264Packetizer);
    c.aacSplit->setOutput(c.aacPacketizer);
    c.h264Packetizer->setOutput(output);
    c.aacPacketizer->setOutput(output);
    return c;
}

// Runs on the graph queue after ClientConnected. All handles are stored before the mixers are
// pointed at the encoders, so endOnGraphQueue can find everything a frame may reach.
void LiveSimpleSession::addEncodersAndPacketizers() {
    Graph& g = *graph_;
    std::shared_ptr<IOutputSession> output;
    std::shared_ptr<IAudioMixer> audioMixer;
    std::shared_ptr<Split> videoSplit;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        output = g.outputSession;
        audioMixer = g.audioMixer;
        videoSplit = g.videoSplit;
    }
    if (!output || !audioMixer || !videoSplit) return;  // ended meanwhile
    EncodeChain c = makeEncodeChain(videoSize(), fps_, bitrate(), audioSampleRate(), audioChannelCount(), output);
    auto h264 = c.h264Encoder;
    // Encoding and sending a frame run beside the mixing of the next one; a backlog drops its oldest frame.
    auto h264Queue = std::make_shared<FrameQueue>(kVideoEncodeQueueLabel, kVideoEncodeBacklog);
    h264Queue->setOutput(h264);
    {
        std::lock_guard<std::mutex> lk(g.mu);
        g.aacEncoder = c.aacEncoder;
        g.h264Encoder = h264;
        g.h264Queue = h264Queue;
        g.aacSplit = c.aacSplit;
        g.h264Split = c.h264Split;
        g.h264Packetizer = c.h264Packetizer;
        g.aacPacketizer = c.aacPacketizer;
    }
    // Audio goes from the mixer straight to its encoder; video reaches its encoder only through
    // the FrameQueue.
    audioMixer->setOutput(c.aacEncoder);
    videoSplit->setOutput(h264Queue);
}

// Synchronous: the caller returns after the publish is torn down. Called from the graph queue
// itself, it runs inline.
void LiveSimpleSession::endRtmpSession() { runOnGraphQueue([this] { endOnGraphQueue(); }); }

// Returns at once when no output is stored, so a second end, or one after ClientError already
// ended, does nothing.
void LiveSimpleSession::endOnGraphQueue() {
    Graph& g = *graph_;
    std::shared_ptr<IOutputSession> output;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        output = g.outputSession;
    }
    if (!output) return;
    output->setEndFlag(1);
    std::shared_ptr<ITransform> h264, aac, h264p, aacp;
    std::shared_ptr<FrameQueue> h264Queue;
    std::shared_ptr<Split> videoSplit;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        h264Queue = std::move(g.h264Queue);
        h264p = std::move(g.h264Packetizer);
        aacp = std::move(g.aacPacketizer);
        h264 = std::move(g.h264Encoder);
        aac = std::move(g.aacEncoder);
        videoSplit = g.videoSplit;
        // The split is copied, not moved, because the preview still hangs off it.
        g.outputSession.reset();
    }
    // No frame reaches the encoder after this: the one being encoded finishes, those waiting are dropped.
    if (h264Queue) {
        if (videoSplit) videoSplit->detachOutput(h264Queue);
        h264Queue->stop();
        h264Queue.reset();
    }
    h264p.reset();
    aacp.reset();
    h264.reset();
    aac.reset();
    output.reset();
    // Restores the ceiling saved at the start, undoing the 500000 bps adaptive opening.
    setBitrate(bpsCeiling_.load());
    // Reported even when ClientClosed already set Ended; after ClientError it replaces Failed with
    // Ended, so the delegate hears both.
    setRtmpSessionState(SessionEnded);
}

// Also 0 when the mixer is not the GL mixer.
long LiveSimpleSession::framesMixed() {
    std::shared_ptr<IVideoMixer> mixer;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        mixer = graph_->videoMixer;
    }
    auto* gl = dynamic_cast<iOS::GLESVideoMixer*>(mixer.get());
    return gl ? gl->framesOut() : 0;
}

std::shared_ptr<IOutputSession> LiveSimpleSession::outputSession() {
    std::lock_guard<std::mutex> lk(graph_->mu);
    return graph_->outputSession;
}

// Called by setFilter and by the camera-ready job, so whichever comes second applies the chosen
// filter. Before the camera is attached it returns.
void LiveSimpleSession::applyFilter() {
    Graph& g = *graph_;
    std::shared_ptr<IVideoMixer> mixer;
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        if (!g.cameraAttached) return;
        mixer = g.videoMixer;
        camera = g.cameraSource;
    }
    if (!mixer || !camera) return;
    // If the factory's result is not an IVideoFilter, the cast gives null and null is what the
    // mixer receives.
    auto* f = dynamic_cast<IVideoFilter*>(mixer->getFilterFactory().getFilter(filterName(filter())));
    mixer->setFilterForSource(std::weak_ptr<ISource>(camera), f);
}

// Stored before applying, so a camera that attaches later still gets this filter through
// applyFilter.
void LiveSimpleSession::setFilter(int code) {
    filter_.store(code);
    char line[64];
    std::snprintf(line, sizeof line, "FILTER IS : [%d]", code);
    base::log(line);
    applyFilter();
}

void LiveSimpleSession::getCameraPreviewLayer(std::shared_ptr<iOS::PreviewLayer>& previewLayer) {
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        camera = graph_->cameraSource;
    }
    // previewLayer is left untouched when no camera exists.
    if (camera) previewLayer = camera->getPreviewLayer();
}

// Overlays an RGBA image on the mixer. The box (x, y, width, height) is in output pixels, the
// image is fitted inside it, and its pixels are pushed once.
void LiveSimpleSession::addPixelBufferSource(const media::Image& image, double x, double y, double width,
                                             double height) {
    Graph& g = *graph_;
    std::shared_ptr<IVideoMixer> mixer;
    {
        std::lock_guard<std::mutex> lk(g.mu);
        mixer = g.videoMixer;
    }
    // Does nothing before the mixer exists or for an image with no area.
    if (!mixer || image.width <= 0 || image.height <= 0) return;
    // BGRA with premultiplied alpha, as the platform's bitmap context draws it.
    std::vector<uint8_t> bgra(size_t(image.width) * image.height * 4, 0);
    // Stops at the shorter buffer; if rgba is short, the remaining pixels stay zero (transparent
    // black).
    for (size_t i = 0; i + 3 < image.rgba.size() && i + 3 < bgra.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Each color is scaled by alpha / 255 and red and blue swap places, e.g. RGBA (200, 100,
        // 50, 128) becomes BGRA (25, 50, 100, 128).
        bgra[i] = uint8_t(image.rgba[i + 2] * a / 255);
        bgra[i + 1] = uint8_t(image.rgba[i + 1] * a / 255);
        bgra[i + 2] = uint8_t(image.rgba[i] * a / 255);
        bgra[i + 3] = uint8_t(a);
    }
    std::shared_ptr<Apple::PixelBufferSource> source;
    try {
        // A runtime_error from the constructor is logged and the image is dropped.
        source = std::make_shared<Apple::PixelBufferSource>(image.width, image.height, media::kPixelFormat32BGRA);
    } catch (const std::runtime_error& e) {
        base::log(std::string("addPixelBufferSource: ") + e.what());
        return;
    }
    const VideoSize size = videoSize();
    auto aspect = std::make_shared<AspectTransform>(int(width), int(height), AspectTransform::kAspectFit);
    // Positioned against the current video size, not the size the mixer was built with.
    auto position =
        std::make_shared<PositionTransform>(int(x), int(y), int(width), int(height), int(size.width), int(size.height));
    source->setOutput(aspect);
    aspect->setOutput(position);
    position->setOutput(mixer);
    mixer->registerSource(source);
    {
        std::lock_guard<std::mutex> lk(g.mu);
        // Replaces any source and transforms stored by an earlier call.
        g.pixelBufferSource = source;
        g.pbAspect = aspect;
        g.pbPosition = position;
    }
    // Pushed only after the chain reaches the mixer, so this frame is not pushed into an
    // unconnected source.
    source->pushPixels(bgra.data(), bgra.size());
}

std::string LiveSimpleSession::applicationDocumentsDirectory() { return base::AppFolders::documents(); }

// ---- properties ----

VideoSize LiveSimpleSession::videoSize() {
    // Under propsMu_ because VideoSize is two doubles and not atomic.
    std::lock_guard<std::mutex> lk(propsMu_);
    return videoSize_;
}

void LiveSimpleSession::setVideoSize(VideoSize size) {
    {
        std::lock_guard<std::mutex> lk(propsMu_);
        videoSize_ = size;
    }
    // propsMu_ and graph mu are taken one after the other, never nested. A 640x360 size at zoom 2
    // places 1280x720.
    std::lock_guard<std::mutex> lk(graph_->mu);
    if (graph_->aspectTransform) graph_->aspectTransform->setFrameSize(int(size.width), int(size.height));
    if (graph_->positionTransform)
        graph_->positionTransform->setPlacedSize(int(size.width * videoZoomFactor()),
                                                 int(size.height * videoZoomFactor()));
}

void LiveSimpleSession::setOrientationLocked(bool locked) {
    orientationLocked_.store(locked);
    std::lock_guard<std::mutex> lk(graph_->mu);
    // Before the camera exists, the stored flag is what setupGraph hands it.
    if (graph_->cameraSource) graph_->cameraSource->setOrientationLocked(locked);
}

void LiveSimpleSession::setTorch(bool torch) {
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        camera = graph_->cameraSource;
    }
    // Stores what the camera reports back, not the request. Without a camera torch_ keeps its old
    // value.
    if (camera) torch_.store(camera->setTorch(torch));
}

void LiveSimpleSession::setCameraState(int state) {
    // Setting the current state again does nothing. Any change toggles the camera once, and before
    // a camera exists setupGraph reads the stored state to choose the front camera.
    if (cameraState_.exchange(state) == state) return;
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        camera = graph_->cameraSource;
    }
    if (camera) camera->toggleCamera();
}

void LiveSimpleSession::setAspectMode(int mode) {
    aspectMode_.store(mode);
    // setupGraph reads the translated mode when it builds the camera's aspect transform. Codes
    // other than AspectFit and AspectFill are stored in aspectMode_ but leave Graph::aspectMode as
    // it was.
    if (mode == AspectFit || mode == AspectFill) {
        std::lock_guard<std::mutex> lk(graph_->mu);
        graph_->aspectMode = mode == AspectFit ? AspectTransform::kAspectFit : AspectTransform::kAspectFill;
    }
}

// -1 means the change and report happen whatever the current state.
void LiveSimpleSession::setRtmpSessionState(int state) { setRtmpSessionState(state, -1); }

bool LiveSimpleSession::setRtmpSessionState(int state, int onlyFrom) {
    // The mixer's thread and the output's queue both report: a state is told before the next one is set, so its
    // report cannot land after a later state's (a "preview ready" after "publishing" would take the live for off
    // the air).
    std::lock_guard<std::recursive_mutex> lk(stateMu_);
    // Recursive, so a delegate that sets a state from inside connectionStatusChanged on the same
    // thread does not deadlock. onlyFrom lets the preview move Idle to PreviewReady without
    // overwriting Publishing.
    if (onlyFrom >= 0 && rtmpSessionState_.load() != onlyFrom) return false;
    rtmpSessionState_.store(state);
    if (auto* d = delegate()) d->connectionStatusChanged(state);
    return true;
}

void LiveSimpleSession::setVideoZoomFactor(float factor) {
    videoZoomFactor_.store(factor);
    const VideoSize size = videoSize();
    std::lock_guard<std::mutex> lk(graph_->mu);
    // Zoom resizes the placed picture around its center, e.g. 720x1280 at zoom 0.5 places 360x640.
    if (graph_->positionTransform)
        graph_->positionTransform->setPlacedSize(int(size.width * factor), int(size.height * factor));
}

void LiveSimpleSession::setAudioChannelCount(int count) {
    audioChannelCount_.store(2);
    std::lock_guard<std::mutex> lk(graph_->mu);
    if (graph_->audioMixer) graph_->audioMixer->setOutputChannelCount(count);
}

void LiveSimpleSession::setAudioSampleRate(float rate) {
    // Snaps to 44100 or 22050, whichever is closer: 33075 is their midpoint, so 32000 gives 22050
    // and 48000 gives 44100.
    audioSampleRate_.store(rate > 33075 ? 44100.f : 22050.f);
    std::lock_guard<std::mutex> lk(graph_->mu);
    if (graph_->audioMixer) graph_->audioMixer->setOutputSampleRate(rate);
}

void LiveSimpleSession::setMicGain(float gain) {
    std::shared_ptr<IAudioMixer> mixer;
    std::shared_ptr<iOS::MicSource> mic;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        mixer = graph_->audioMixer;
        mic = graph_->micSource;
    }
    // Before the mixer exists the gain is neither applied nor stored, so micGain() keeps its old
    // value (0 from construction).
    if (!mixer) return;
    mixer->setGainForSource(std::weak_ptr<ISource>(mic), gain);
    micGain_.store(gain);
}

// Each generated setter records the flag, then forwards it to the camera only if one exists.
#define LIVE_FORWARD_BOOL(Setter, field, call)                     \
    void LiveSimpleSession::Setter(bool on) {                      \
        field.store(on);                                           \
        std::shared_ptr<iOS::CameraSource> camera;                 \
        {                                                          \
            std::lock_guard<std::mutex> lk(graph_->mu);            \
            camera = graph_->cameraSource;                         \
        }                                                          \
        if (camera) camera->call(on);                              \
    }
LIVE_FORWARD_BOOL(setContinuousAutofocus, continuousAutofocus_, setContinuousAutofocus)
LIVE_FORWARD_BOOL(setContinuousExposure, continuousExposure_, setContinuousExposure)
#undef LIVE_FORWARD_BOOL

ui::Point LiveSimpleSession::focusPointOfInterest() {
    // Points are two doubles, so they are read and written under propsMu_ rather than kept atomic.
    std::lock_guard<std::mutex> lk(propsMu_);
    return focusPoint_;
}
ui::Point LiveSimpleSession::exposurePointOfInterest() {
    std::lock_guard<std::mutex> lk(propsMu_);
    return exposurePoint_;
}

void LiveSimpleSession::setFocusPointOfInterest(ui::Point p) {
    {
        std::lock_guard<std::mutex> lk(propsMu_);
        focusPoint_ = p;
    }
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        camera = graph_->cameraSource;
    }
    // Stored even without a camera, but forwarded only to one that already exists.
    if (camera) camera->setFocusPointOfInterest(float(p.x), float(p.y));
}

void LiveSimpleSession::setExposurePointOfInterest(ui::Point p) {
    {
        std::lock_guard<std::mutex> lk(propsMu_);
        exposurePoint_ = p;
    }
    std::shared_ptr<iOS::CameraSource> camera;
    {
        std::lock_guard<std::mutex> lk(graph_->mu);
        camera = graph_->cameraSource;
    }
    if (camera) camera->setExposurePointOfInterest(float(p.x), float(p.y));
}

void LiveSimpleSession::setUseAdaptiveBitrate(bool on) {
    useAdaptiveBitrate_.store(on);
    // Snapshots the current bitrate as the ceiling. startRtmpSessionWithURL takes it again at each
    // start.
    bpsCeiling_.store(bitrate());
}
