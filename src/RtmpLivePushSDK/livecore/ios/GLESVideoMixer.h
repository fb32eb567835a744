#pragma once
// Composites every video source into one BGRA frame per slot on the GPU, each source drawn through its filter,
// on a fixed frame grid counted from the time origin.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "RtmpLivePushSDK/livecore/filters/FilterFactory.h"
#include "RtmpLivePushSDK/livecore/ios/BackgroundObserver.h"
#include "platform/media/GLContext.h"

#include <glm/mat4x4.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace livecore::iOS {

class GLESVideoMixer;

// One source's buffers and their textures.
struct SourceBuffer {
    struct Entry {
        std::shared_ptr<Apple::PixelBuffer> buffer;
        std::shared_ptr<media::GLTexture> texture;
    };
    // Called with the mixer's table lock held. A buffer not seen before waits for its texture job; a source has at
    // most one such job queued, which makes the texture of the newest buffer waiting when it runs. A camera
    // delivers a new buffer every frame: one job per buffer would pile up behind a slow upload and starve the mix.
    void setBuffer(std::shared_ptr<Apple::PixelBuffer> buffer, GLESVideoMixer& mixer, uint64_t key);
    // The texture job (composite queue, context current).
    static void makeTexture(GLESVideoMixer& mixer, uint64_t key);
    // Temporary buffers other than the latest leave the cache with their textures (table lock held; the caller
    // releases them with the context current, after the lock).
    bool hasStaleTemporaries() const;
    void takeStaleTemporaries(std::vector<Entry>& released);

    std::map<media::PixelBuffer*, Entry> bufferCache;
    std::shared_ptr<Apple::PixelBuffer> latestBuffer;
    std::shared_ptr<media::GLTexture> latestTexture;
    std::shared_ptr<Apple::PixelBuffer> waitingBuffer;  // newest buffer still without a texture
    uint64_t pushes = 0, waitingPush = 0, latestPush = 0;
    bool textureJobQueued = false;
    bool alphaBlend = false;

private:
    bool isStale(const std::pair<media::PixelBuffer* const, Entry>& e) const;
};

// Pauses the mixer while the application is in the background.
class GLESObjCCallback {
public:
    void setMixer(GLESVideoMixer* mixer) { mixer_ = mixer; }
    bool paused() const { return observer_.paused(); }

private:
    GLESVideoMixer* mixer_ = nullptr;
    BackgroundObserver observer_;
};

class GLESVideoMixer : public IVideoMixer {
public:
    using ContextCallback = std::function<void(void*)>;
    static constexpr float kClearColor[4] = {0.05f, 0.05f, 0.07f, 1.0f};

    GLESVideoMixer(int frameWidth, int frameHeight, double frameDuration,
                   std::shared_ptr<media::PixelBufferPool> pixelBufferPool = nullptr,
                   ContextCallback contextCallback = nullptr);
    ~GLESVideoMixer() override;

    void setTimeOrigin(TimePoint origin) override;
    // data points to a std::shared_ptr<Apple::PixelBuffer>; metadata is a VideoLayerMetadata.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void registerSource(std::shared_ptr<ISource> source, size_t inBufferSize = 0) override;
    void unregisterSource(std::shared_ptr<ISource> source) override;
    void start() override;
    void setFilterForSource(std::weak_ptr<ISource> source, IVideoFilter* filter) override;
    FilterFactory& getFilterFactory() override { return *filterFactory_; }
    void setSyncPoint() override;

    // The key every per-source table uses; 0 for an empty or expired reference.
    static uint64_t sourceKey(const std::weak_ptr<ISource>& source);

    // Observation.
    bool hasContext() const { return glContext_ != nullptr; }
    int contextApi() const { return glContext_ ? glContext_->api() : 0; }
    long framesOut() const { return framesOut_.load(); }
    long slotsSkipped() const { return slotsSkipped_.load(); }
    long texturesCreated() const { return texturesCreated_.load(); }
    size_t cachedBuffers(const std::weak_ptr<ISource>& source);
    void setPaused(bool paused) { paused_.store(paused); }
    bool paused() const { return paused_.load() || lifecycleObserver_.paused(); }
    // Runs fn on the composite queue with the mixer's context current, and waits.
    void runOnContext(const std::function<void()>& fn);

private:
    friend struct SourceBuffer;
    void setupGL(const ContextCallback& callback);
    void teardownGL();
    void mixThread();
    void mix(int fb, TimePoint slot);

    std::unique_ptr<FilterFactory> filterFactory_ = std::make_unique<FilterFactory>();
    JobQueue compositeQueue_;
    double frameDuration_;
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::vector<std::weak_ptr<ISource>> sources_;
    std::thread pacingThread_;
    std::mutex mutex_;
    std::condition_variable cond_;
    std::shared_ptr<media::PixelBufferPool> pixelBufferPool_;
    media::PixelBuffer* outputBuffers_[2] = {nullptr, nullptr};
    // Each mix reads its picture back into a buffer of its own from this pool, so a frame still held downstream
    // (waiting for the encoder, shown by the preview) is never drawn over; the pool recycles released ones.
    std::shared_ptr<media::PixelBufferPool> framePool_;
    media::PixelBuffer* lastDrawn_ = nullptr;  // composite queue
    std::unique_ptr<media::GLTextureCache> textureCache_;
    std::unique_ptr<media::GLTexture> outputTextures_[2];
    GLESObjCCallback lifecycleObserver_;
    std::unique_ptr<media::GLContext> glContext_;
    unsigned vertexBuffer_ = 0;
    unsigned framebuffers_[2] = {0, 0};
    int frameWidth_, frameHeight_;

    // The tables below are shared by producers, the session's thread and the composite queue.
    std::mutex tablesMu_;
    std::pair<int, int> depthRange_{2147483647, -2147483647 - 1};
    std::map<int, std::vector<uint64_t>> layers_;
    std::map<uint64_t, glm::mat4> matrixBySource_;
    std::unordered_map<uint64_t, IVideoFilter*> filterBySource_;
    std::unordered_map<uint64_t, SourceBuffer> buffersBySource_;

    std::mutex timeMu_;
    TimePoint syncTime_{};
    TimePoint timeOrigin_;
    TimePoint nextSlotTime_;
    bool syncEnabled_ = false;
    std::atomic<bool> stopping_{false}, mixInFlight_{false}, paused_{false}, started_{false};
    std::atomic<long> framesOut_{0}, slotsSkipped_{0}, texturesCreated_{0};
};

} // namespace livecore::iOS
