/*
 * Composites the video sources' latest frames into one picture per time slot with OpenGL ES and
 * hands each picture to a weakly held output. pushBuffer files each source's frame under a key
 * made from its pointer; SourceBuffer turns buffers into textures on the serial composite queue,
 * where the GL context lives, and caches them per pixel buffer. A pacing thread started by start()
 * wakes at each slot and queues mix, which draws every layer in z order through its filter into
 * one of two framebuffers, reads the result back into a pool buffer and passes on the picture
 * drawn at the previous slot. tablesMu_ guards the per-source tables, timeMu_ the clock values and
 * outputMu_ the output.
 */
#include "RtmpLivePushSDK/livecore/ios/GLESVideoMixer.h"

#include "RtmpLivePushSDK/livecore/filters/VideoFilters.h"
#include "platform/base/Log.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace livecore::iOS {

namespace {
// Two triangles covering clip space from -1 to 1, each vertex x, y, then texture u, v from 0 to 1:
// six vertices of four floats.
constexpr float kQuad[24] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};

// The quad lands on the frame one texel per pixel: an axis-aligned scale of exactly +-1 (mirroring allowed), no
// shift, and a texture of the frame's size. Pixel centres then fall on texel centres.
bool texelPerPixel(const glm::mat4& m, int textureWidth, int textureHeight, int frameWidth, int frameHeight) {
    // glm is column-major: m[3][0] and m[3][1] are the shift, m[0][3] and m[1][3] the projective
    // terms. An identity matrix with a 1280x720 texture into a 1280x720 frame passes; a scale of
    // 0.5 or another texture size fails.
    constexpr float kEps = 1e-6f;
    auto is = [&](float v, float want) { return std::abs(v - want) <= kEps; };
    return textureWidth == frameWidth && textureHeight == frameHeight && is(std::abs(m[0][0]), 1.f) &&
           is(std::abs(m[1][1]), 1.f) && is(m[0][1], 0.f) && is(m[1][0], 0.f) && is(m[3][0], 0.f) &&
           is(m[3][1], 0.f) && is(m[0][3], 0.f) && is(m[1][3], 0.f) && is(m[3][3], 1.f);
}

void setTextureParameters() {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}
} // namespace

// Every expired source maps to 0, so they all share one key.
uint64_t GLESVideoMixer::sourceKey(const std::weak_ptr<ISource>& source) {
    auto s = source.lock();
    return s ? uint64_t(std::hash<ISource*>()(s.get())) : 0;
}

GLESVideoMixer::GLESVideoMixer(int frameWidth, int frameHeight, double frameDuration,
                               std::shared_ptr<media::PixelBufferPool> pixelBufferPool,
                               ContextCallback contextCallback)
    : compositeQueue_("com.livecore.composite", 0), frameDuration_(frameDuration),
      pixelBufferPool_(std::move(pixelBufferPool)), frameWidth_(frameWidth), frameHeight_(frameHeight),
      timeOrigin_(std::chrono::steady_clock::now()), nextSlotTime_(timeOrigin_) {
    // Synchronous, so the context exists on the queue before the constructor returns and the
    // callback reference it captures is still valid.
    compositeQueue_.enqueueSync([&] { setupGL(contextCallback); });
    lifecycleObserver_.setMixer(this);
}

// Order matters: the output goes first so nothing more is handed on, the pacing thread is stopped
// and joined so no mix is queued after teardown, and GL state is released on the queue with the
// context current.
GLESVideoMixer::~GLESVideoMixer() {
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        output_.reset();
    }
    {
        std::lock_guard<std::mutex> lk(mutex_);
        stopping_.store(true);
        cond_.notify_all();
    }
    if (pacingThread_.joinable()) pacingThread_.join();
    compositeQueue_.enqueueSync([this] { teardownGL(); });
    compositeQueue_.markExiting();
    // The empty synchronous job waits for the queue to reach it.
    compositeQueue_.enqueueSync([] {});
    lifecycleObserver_.setMixer(nullptr);
}

void GLESVideoMixer::setupGL(const ContextCallback& callback) {
    // Version 3 is tried first, then 2; with neither, mix and makeTexture find no context and
    // return.
    glContext_ = media::GLContext::create(3);
    if (!glContext_) glContext_ = media::GLContext::create(2);
    if (!glContext_) {
        std::fputs("Error! Unable to create an OpenGL ES 2.0 or 3.0 Context!\n", stderr);
        return;
    }
    media::ScopedGLContext current(nullptr);
    media::GLContext::setCurrent(glContext_.get());
    if (callback) callback(glContext_.get());
    // The caller's pool is used only if its size matches the frame; otherwise one of the frame's
    // size is made.
    framePool_ = pixelBufferPool_ && pixelBufferPool_->width() == frameWidth_ &&
                         pixelBufferPool_->height() == frameHeight_
                     ? pixelBufferPool_
                     : std::make_shared<media::PixelBufferPool>(frameWidth_, frameHeight_);
    // Two output buffers, textures and framebuffers; mixThread alternates between them through fb.
    for (auto*& b : outputBuffers_) b = framePool_->create();
    // Before the first mix has drawn anything, the first slot hands on an empty picture.
    lastDrawn_ = media::PixelBuffer::retain(outputBuffers_[1]);
    textureCache_ = std::make_unique<media::GLTextureCache>(glContext_.get());
    glGenFramebuffers(2, framebuffers_);
    media::glObjectCountAdd(2);
    for (int i = 0; i < 2; ++i) {
        outputTextures_[i] = textureCache_->createTextureFromImage(outputBuffers_[i], GL_RGBA, frameWidth_,
                                                                   frameHeight_, GL_BGRA_EXT, GL_UNSIGNED_BYTE, true);
        if (!outputTextures_[i]) continue;
        glBindTexture(GL_TEXTURE_2D, outputTextures_[i]->name());
        setTextureParameters();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTextures_[i]->name(), 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // No BGRA render target here: RGBA, and the read-back converts.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frameWidth_, frameHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputTextures_[i]->name(),
                                   0);
        }
    }
    glGenBuffers(1, &vertexBuffer_);
    media::glObjectCountAdd(1);
    // The quad stays bound for every later draw; blending, depth and scissor start off so each mix
    // begins from a known state.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frameWidth_, frameHeight_);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
    textureCache_->flush();
}

void GLESVideoMixer::teardownGL() {
    if (!glContext_) {
        filterFactory_.reset();
        return;
    }
    media::ScopedGLContext current(glContext_.get());
    glDeleteFramebuffers(2, framebuffers_);
    media::glObjectCountAdd(-2);
    glDeleteBuffers(1, &vertexBuffer_);
    media::glObjectCountAdd(-1);
    {
        // The table is swapped out under the lock and destroyed after it is released, with the
        // context still current, so its textures are freed on this context.
        std::unordered_map<uint64_t, SourceBuffer> gone;
        {
            std::lock_guard<std::mutex> lk(tablesMu_);
            gone.swap(buffersBySource_);
        }
    }
    for (auto& t : outputTextures_) t.reset();
    for (auto*& b : outputBuffers_) {
        media::PixelBuffer::release(b);
        b = nullptr;
    }
    media::PixelBuffer::release(lastDrawn_);
    lastDrawn_ = nullptr;
    framePool_.reset();
    // The filters' programs go with the context that made them.
    filterFactory_.reset();
    textureCache_.reset();
    glContext_.reset();
}

void GLESVideoMixer::runOnContext(const std::function<void()>& fn) {
    // Blocks until fn has run on the queue with the context current.
    compositeQueue_.enqueueSync([&] {
        media::ScopedGLContext current(glContext_.get());
        fn();
    });
}

void GLESVideoMixer::setTimeOrigin(TimePoint origin) {
    std::lock_guard<std::mutex> lk(timeMu_);
    // The next slot restarts at the origin too, so pacing and timestamps share it.
    timeOrigin_ = origin;
    nextSlotTime_ = origin;
}

void GLESVideoMixer::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

void GLESVideoMixer::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    // While paused, incoming frames are dropped.
    if (paused()) return;
    auto* md = dynamic_cast<VideoLayerMetadata*>(&metadata);
    if (!md || !data) {
        base::log("GLESVideoMixer: dropped a buffer whose metadata is not a video layer");
        return;
    }
    // data is the address of a shared_ptr, as CameraSource sends it; the pointer is only borrowed
    // for this call.
    const auto& buffer = *reinterpret_cast<const std::shared_ptr<Apple::PixelBuffer>*>(data);
    if (!buffer) return;
    const int z = md->getData<kVideoMetadataZIndex>();
    const uint64_t key = sourceKey(md->getData<kVideoMetadataSource>());
    std::lock_guard<std::mutex> lk(tablesMu_);
    // The z range only widens; mix and unregisterSource walk every z inside it.
    depthRange_.first = std::min(depthRange_.first, z);
    depthRange_.second = std::max(depthRange_.second, z);
    // operator[] creates the source's entry on its first frame.
    SourceBuffer& sb = buffersBySource_[key];
    sb.setBuffer(buffer, *this, key);
    sb.alphaBlend = md->getData<kVideoMetadataBlends>();
    auto& layer = layers_[z];
    // A key appears once per layer however often it is pushed.
    if (std::find(layer.begin(), layer.end(), key) == layer.end()) layer.push_back(key);
    matrixBySource_[key] = md->getData<kVideoMetadataMatrix>();
}

void SourceBuffer::setBuffer(std::shared_ptr<Apple::PixelBuffer> buffer, GLESVideoMixer& mixer, uint64_t key) {
    media::PixelBuffer* handle = buffer->cvBuffer();
    auto it = bufferCache.find(handle);
    if (latestBuffer) latestBuffer->setState(0);
    buffer->setState(3);
    // The push count orders this source's frames, so a texture finishing late never replaces a
    // later frame already shown.
    const uint64_t push = ++pushes;
    if (it != bufferCache.end()) {
        // Seen before: visible at once, and an older buffer still waiting for its texture is of no use any more.
        latestBuffer = buffer;
        latestTexture = it->second.texture;
        latestPush = push;
        waitingBuffer.reset();
        // A temporary buffer it replaces lets go of its texture here too, not only after a new texture.
        if (hasStaleTemporaries())
            mixer.compositeQueue_.enqueue([&mixer, key] {
                media::ScopedGLContext current(mixer.glContext_.get());
                std::vector<Entry> released;
                std::lock_guard<std::mutex> lk(mixer.tablesMu_);
                auto sbIt = mixer.buffersBySource_.find(key);
                if (sbIt != mixer.buffersBySource_.end()) sbIt->second.takeStaleTemporaries(released);
            });
        return;
    }
    // Not cached yet, so it waits for a texture. Only one job is queued per source at a time: if
    // pushes 5 and 6 are both new before the job runs, 6 replaces 5 as waitingBuffer and only 6
    // gets a texture.
    waitingBuffer = std::move(buffer);
    waitingPush = push;
    if (textureJobQueued) return;
    textureJobQueued = true;
    mixer.compositeQueue_.enqueue([&mixer, key] { makeTexture(mixer, key); });
}

// An entry is stale when its buffer is temporary and not the one shown.
bool SourceBuffer::isStale(const std::pair<media::PixelBuffer* const, Entry>& e) const {
    return e.second.buffer && e.second.buffer->isTemporary() &&
           e.first != (latestBuffer ? latestBuffer->cvBuffer() : nullptr);
}

bool SourceBuffer::hasStaleTemporaries() const {
    for (const auto& e : bufferCache)
        if (isStale(e)) return true;
    return false;
}

// Moves stale entries out so the caller frees their textures outside tablesMu_.
void SourceBuffer::takeStaleTemporaries(std::vector<Entry>& released) {
    for (auto e = bufferCache.begin(); e != bufferCache.end();) {
        if (isStale(*e)) {
            released.push_back(std::move(e->second));
            e = bufferCache.erase(e);
        } else {
            ++e;
        }
    }
}

void SourceBuffer::makeTexture(GLESVideoMixer& mixer, uint64_t key) {
    std::shared_ptr<Apple::PixelBuffer> buffer;
    uint64_t push = 0;
    {
        std::lock_guard<std::mutex> lk(mixer.tablesMu_);
        auto sbIt = mixer.buffersBySource_.find(key);
        if (sbIt == mixer.buffersBySource_.end()) return;
        SourceBuffer& sb = sbIt->second;
        sb.textureJobQueued = false;
        // Taken under the lock; the texture is built without it, so pushBuffer is not held up.
        buffer = std::move(sb.waitingBuffer);
        push = sb.waitingPush;
    }
    if (!buffer || !mixer.glContext_ || !mixer.textureCache_) return;
    media::ScopedGLContext current(mixer.glContext_.get());
    buffer->lock(true);
    // 565 buffers upload as RGB 5-6-5, all others as BGRA bytes.
    const bool l565 = buffer->pixelFormat() == media::kPixelFormat16LE565;
    std::shared_ptr<media::GLTexture> texture = mixer.textureCache_->createTextureFromImage(
        buffer->cvBuffer(), l565 ? GL_RGB : GL_RGBA, buffer->width(), buffer->height(), l565 ? GL_RGB : GL_BGRA_EXT,
        l565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE);
    buffer->unlock(true);
    if (!texture) return;  // the source keeps showing its previous frame
    mixer.texturesCreated_.fetch_add(1);
    glBindTexture(GL_TEXTURE_2D, texture->name());
    setTextureParameters();
    // Released after the lock, with the context current: temporary buffers other than the one shown.
    std::vector<Entry> released;
    {
        std::lock_guard<std::mutex> lk(mixer.tablesMu_);
        auto sbIt = mixer.buffersBySource_.find(key);
        if (sbIt == mixer.buffersBySource_.end()) {
            // The source went away while the texture was being made; buffer and texture are both
            // freed here.
            released.push_back({buffer, texture});  // unregistered meanwhile
        } else {
            SourceBuffer& sb = sbIt->second;
            auto& entry = sb.bufferCache[buffer->cvBuffer()];
            // A texture already cached for this same pixel buffer is replaced and the old one
            // freed.
            released.push_back({nullptr, std::move(entry.texture)});
            entry.buffer = buffer;
            entry.texture = texture;
            // A buffer pushed after this one and already shown stays shown.
            if (push > sb.latestPush) {
                sb.latestBuffer = buffer;
                sb.latestTexture = texture;
                sb.latestPush = push;
            }
            sb.takeStaleTemporaries(released);
        }
    }
    // Freed here, with the context current and tablesMu_ released.
    released.clear();
    mixer.textureCache_->flush();
}

void GLESVideoMixer::registerSource(std::shared_ptr<ISource> source, size_t) {
    const uint64_t key = sourceKey(source);
    std::lock_guard<std::mutex> lk(tablesMu_);
    // A source already present under the same key is ignored.
    for (auto& s : sources_)
        if (sourceKey(s) == key) return;
    sources_.push_back(source);
}

void GLESVideoMixer::unregisterSource(std::shared_ptr<ISource> source) {
    const uint64_t key = sourceKey(source);
    {
        std::lock_guard<std::mutex> lk(tablesMu_);
        // Removed from every layer in the z range; the cached textures follow on the queue.
        for (int z = depthRange_.first; z <= depthRange_.second; ++z) {
            auto it = layers_.find(z);
            if (it == layers_.end()) continue;
            auto& keys = it->second;
            keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        }
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                      [&](const std::weak_ptr<ISource>& s) { return sourceKey(s) == key; }),
                       sources_.end());
    }
    // Its textures belong to the context: release them on the queue.
    compositeQueue_.enqueue([this, key] {
        media::ScopedGLContext current(glContext_.get());
        SourceBuffer gone;
        {
            std::lock_guard<std::mutex> lk(tablesMu_);
            auto it = buffersBySource_.find(key);
            // Nothing cached, e.g. the source never pushed a frame.
            if (it == buffersBySource_.end()) return;
            gone = std::move(it->second);
            buffersBySource_.erase(it);
        }
    });
}

void GLESVideoMixer::setFilterForSource(std::weak_ptr<ISource> source, IVideoFilter* filter) {
    const uint64_t key = sourceKey(source);
    std::lock_guard<std::mutex> lk(tablesMu_);
    filterBySource_[key] = filter;
}

// From now on no slot is scheduled before this moment: mixThread takes the later of the next slot
// and the sync time.
void GLESVideoMixer::setSyncPoint() {
    std::lock_guard<std::mutex> lk(timeMu_);
    syncTime_ = std::chrono::steady_clock::now();
    syncEnabled_ = true;
}

size_t GLESVideoMixer::cachedBuffers(const std::weak_ptr<ISource>& source) {
    const uint64_t key = sourceKey(source);
    // Waits for texture jobs already queued so the count includes them.
    compositeQueue_.enqueueSync([] {});
    std::lock_guard<std::mutex> lk(tablesMu_);
    auto it = buffersBySource_.find(key);
    return it == buffersBySource_.end() ? 0 : it->second.bufferCache.size();
}

void GLESVideoMixer::start() {
    // Only the first call starts a thread.
    if (started_.exchange(true)) return;
    pacingThread_ = std::thread([this] { mixThread(); });
}

void GLESVideoMixer::mixThread() {
    pthread_setname_np(pthread_self(), "com.livecore.co");  // the OS keeps 15 characters
    // Seconds to nanoseconds through whole microseconds: 1/30 s gives 33333 µs, so 33,333,000 ns.
    const auto period = std::chrono::nanoseconds(int64_t(frameDuration_ * 1000000.0) * 1000);
    int fb = 0;
    // mutex_ is held except inside the waits, which is where the destructor can take it to set
    // stopping_.
    std::unique_lock<std::mutex> lk(mutex_);
    {
        std::lock_guard<std::mutex> tlk(timeMu_);
        nextSlotTime_ = timeOrigin_;
    }
    while (!stopping_.load()) {
        TimePoint next;
        {
            std::lock_guard<std::mutex> tlk(timeMu_);
            next = nextSlotTime_;
        }
        auto now = std::chrono::steady_clock::now();
        // Early: sleep until the slot, or until woken, and check again.
        if (now < next) {
            cond_.wait_until(lk, next);
            continue;
        }
        TimePoint slot = next;
        {
            std::lock_guard<std::mutex> tlk(timeMu_);
            // The following slot is counted from this slot, not from now, so a late wake-up does
            // not shift later slots; with a sync point ahead, it falls one period after it.
            nextSlotTime_ = (syncEnabled_ ? std::max(nextSlotTime_, syncTime_) : nextSlotTime_) + period;
            next = nextSlotTime_;
        }
        // A slot is skipped, not queued, while the previous mix still runs or the mixer is paused:
        // at 30 fps a 50 ms mix costs the following slot.
        if (mixInFlight_.load() || paused()) {
            slotsSkipped_.fetch_add(1);
            continue;
        }
        mixInFlight_.store(true);
        compositeQueue_.enqueue([this, fb, slot] { mix(fb, slot); });
        // The framebuffer alternates only when a mix is queued.
        fb = 1 - fb;
        // Waits for the next slot, returning early only on stop.
        cond_.wait_until(lk, next, [this] { return stopping_.load(); });
    }
}

void GLESVideoMixer::mix(int fb, TimePoint slot) {
    struct Draw {
        IVideoFilter* filter;
        std::shared_ptr<media::GLTexture> texture;
        glm::mat4 matrix;
        bool blend;
    };
    // mixInFlight_ is cleared on every exit, otherwise every later slot would be skipped.
    if (!glContext_ || !outputTextures_[0] || !outputTextures_[1]) {
        mixInFlight_.store(false);
        return;
    }
    media::ScopedGLContext current(glContext_.get());
    std::vector<Draw> draws;
    {
        // The draw list is taken under the lock so drawing runs without holding it; each texture
        // is held by shared_ptr through its draw.
        std::lock_guard<std::mutex> lk(tablesMu_);
        // Ascending z, so higher layers are drawn over lower ones.
        for (int z = depthRange_.first; z <= depthRange_.second; ++z) {
            auto layer = layers_.find(z);
            if (layer == layers_.end()) continue;
            for (uint64_t key : layer->second) {
                auto f = filterBySource_.find(key);
                // A source with no filter gets the factory's BGRA filter, remembered for later
                // mixes.
                if (f == filterBySource_.end())
                    f = filterBySource_
                            .emplace(key, dynamic_cast<IVideoFilter*>(
                                              filterFactory_->getFilter("com.livecore.filters.bgra")))
                            .first;
                auto sb = buffersBySource_.find(key);
                if (sb == buffersBySource_.end()) continue;
                auto m = matrixBySource_.find(key);
                draws.push_back({f->second, sb->second.latestTexture,
                                 m == matrixBySource_.end() ? glm::mat4(1.f) : m->second, sb->second.alphaBlend});
            }
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[fb]);
    glViewport(0, 0, frameWidth_, frameHeight_);
    glClear(GL_COLOR_BUFFER_BIT);
    IVideoFilter* previous = nullptr;
    for (auto& d : draws) {
        // A filter is bound once for a run of draws that share it and unbound when another
        // follows.
        if (d.filter != previous) {
            if (previous) previous->unbind();
            previous = d.filter;
            if (d.filter && !d.filter->isInitialized()) d.filter->initialize();
        }
        if (d.blend) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (d.filter && d.texture) {
            bool nearest = false;
            if (auto* sf = dynamic_cast<filters::ShaderVideoFilter*>(d.filter)) {
                sf->matrix = d.matrix;
                // The size of one frame pixel in clip units.
                sf->dimensions = {2.f / float(frameWidth_), 2.f / float(frameHeight_)};
                const media::PixelBuffer* pb = d.texture->buffer();
                // Nearest sampling only where pixels map one to one onto texels, e.g. a 1280x720
                // camera frame with an identity matrix into a 1280x720 frame; any scale or size
                // change keeps linear filtering.
                nearest = pb && sf->readsSourceAtItsPixel() &&
                          texelPerPixel(d.matrix, pb->width(), pb->height(), frameWidth_, frameHeight_);
            }
            d.texture->refresh();
            d.filter->bind();
            glBindTexture(GL_TEXTURE_2D, d.texture->name());
            const GLint sampling = nearest ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampling);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        if (d.blend) glDisable(GL_BLEND);
    }
    if (previous) previous->unbind();
    glFlush();
    // What was drawn becomes a buffer's pixels; it is handed on at the next slot.
    media::PixelBuffer* drawn = framePool_->create();
    // If the pool gives no buffer, the previous picture is kept and will be handed on again.
    if (drawn) outputTextures_[fb]->readBack(drawn);
    // handed holds the picture drawn at the previous slot; this mix's picture goes out at the next
    // one, so output lags one slot.
    media::PixelBufferPtr handed(lastDrawn_);
    lastDrawn_ = drawn ? drawn : media::PixelBuffer::retain(handed.get());
    draws.clear();

    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    if (out) {
        TimePoint origin;
        {
            std::lock_guard<std::mutex> tlk(timeMu_);
            origin = timeOrigin_;
        }
        // Time since origin in whole milliseconds, truncated: a slot 66,666,000 ns after the
        // origin gives 66 ms, used for both timestamps.
        const double ms = double(std::chrono::duration_cast<std::chrono::nanoseconds>(slot - origin).count() / 1000000);
        VideoFrameMetadata md(ms, ms);
        media::PixelBuffer* frame = handed.get();
        // Here data is the PixelBuffer pointer itself, not the address of a holder as on the input
        // side.
        out->pushBuffer(reinterpret_cast<const uint8_t*>(frame), sizeof(frame), md);
        framesOut_.fetch_add(1);
    }
    // Cleared last, so the pacing thread queues no mix until this one has handed its frame on.
    mixInFlight_.store(false);
}

} // namespace livecore::iOS
