#pragma once
// What the streamer sees: each mixed frame drawn into the view, filling it with its aspect kept. The drawable is
// an offscreen framebuffer of the view's bounds; presenting reads it back into a frame store.
#include "RtmpLivePushSDK/livecore/ios/BackgroundObserver.h"
#include "platform/media/GLContext.h"
#include "platform/media/PlayerFrameStore.h"
#include "platform/ui/View.h"

#include <glm/mat4x4.hpp>

#include <atomic>
#include <memory>
#include <mutex>

namespace livecore {

class LivePreviewView : public ui::View {
public:
    LivePreviewView();
    ~LivePreviewView() override;

    // Any thread: records the buffer and schedules its drawing on the main thread.
    void drawFrame(media::PixelBuffer* pixelBuffer);
    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;

    // The last presented picture (RGBA, top row first) and the number of presents.
    const media::PlayerFrameStore& frames() const { return frames_; }
    long texturesCreated() const { return texturesCreated_.load(); }
    bool hasContext() const { return context_ != nullptr; }
    void setPaused(bool paused) { observer_.setPaused(paused); }
    bool paused() const { return observer_.paused(); }
    // The fill matrix for a buffer of w x h in a view of W x H.
    static glm::mat4 fillMatrix(int w, int h, double W, double H);
    std::string describe() const override;

private:
    void setupGLES();
    void generateGLESBuffers();
    void drawSlot(int slot, bool newTexture);
    void releaseGL();

    std::unique_ptr<media::GLContext> context_;
    std::unique_ptr<media::GLTextureCache> cache_;
    std::mutex slotsMu_;
    media::PixelBuffer* currentRef_[2] = {nullptr, nullptr};
    int currentBuffer_ = 1;
    std::unique_ptr<media::GLTexture> texture_[2];  // main thread
    BackgroundObserver observer_;
    unsigned shaderProgram_ = 0, vbo_ = 0, vao_ = 0, fbo_ = 0, renderBuffer_ = 0;
    int matrixPos_ = -1;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool glReady_ = false;
    std::atomic<bool> drawPending_{false};
    bool pendingNewTexture_[2] = {false, false};  // slotsMu_
    std::atomic<long> texturesCreated_{0};
    media::PlayerFrameStore frames_;
    media::PlayerFrame scratch_;
};

} // namespace livecore
