/*
 * Draws pixel buffers handed in from any thread into an offscreen framebuffer the size of the
 * view's bounds, then reads the picture back into a frame store. drawFrame keeps the newest
 * buffers in two retained slots under slotsMu_ and posts at most one draw at a time to the main
 * run loop. drawSlot runs on the main thread: it makes the context current, builds GL objects
 * lazily, turns the slot's buffer into a texture and draws one quad scaled by fillMatrix. Layout
 * rebuilds the framebuffer at the new size, and teardown releases the slots, then the GL objects,
 * then the context.
 */
#include "RtmpLivePushSDK/livecore/ios/LivePreviewView.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Color.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace livecore {

namespace {
// Six vertices of x, y, u, v (16 bytes each) make two triangles over the whole clip square;
// setupGLES reads the position at offset 0 and the texture coordinate at offset 8.
constexpr float kQuad[24] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
constexpr const char* kVertex = R"(
attribute vec2 aPos;
attribute vec2 aCoord;
varying vec2 vCoord;
uniform mat4 uMat;
void main(void) {
    gl_Position = uMat * vec4(aPos, 0.0, 1.0);
    vCoord = aCoord;
}
)";
constexpr const char* kFragment = R"(
precision mediump float;
varying vec2 vCoord;
uniform sampler2D uTex0;
void main(void) {
    gl_FragColor = texture2D(uTex0, vCoord);
}
)";

} // namespace

// Every GL path checks context_, so if creation fails the view still accepts frames but never
// draws.
LivePreviewView::LivePreviewView() {
    base::log("Creating context");
    context_ = media::GLContext::create(2);
    base::log(context_ ? "Context creation succeeded" : "Context creation failed");
    if (context_) cache_ = std::make_unique<media::GLTextureCache>(context_.get());
}

LivePreviewView::~LivePreviewView() {
    {
        std::lock_guard<std::mutex> lk(slotsMu_);
        for (auto*& b : currentRef_) {
            media::PixelBuffer::release(b);
            b = nullptr;
        }
    }
    releaseGL();
}

void LivePreviewView::releaseGL() {
    if (!context_) return;
    // GL deletes need this context current; each deleted object is taken off the shared object
    // count, undoing the add made when it was created.
    media::ScopedGLContext current(context_.get());
    for (auto& t : texture_) t.reset();
    if (shaderProgram_) glDeleteProgram(shaderProgram_), media::glObjectCountAdd(-1);
    if (vbo_) glDeleteBuffers(1, &vbo_), media::glObjectCountAdd(-1);
    if (fbo_) glDeleteFramebuffers(1, &fbo_), media::glObjectCountAdd(-1);
    if (renderBuffer_) glDeleteRenderbuffers(1, &renderBuffer_), media::glObjectCountAdd(-1);
    shaderProgram_ = vbo_ = fbo_ = renderBuffer_ = 0;
    // The cache was created on context_'s pointer, so it is dropped before the context.
    cache_.reset();
    context_.reset();
}

// Aspect fill: the larger view-to-buffer ratio scales the quad so that it covers the view and
// crops the other axis. A 1280x720 buffer in a 360x640 view gives s = max(0.281, 0.889) = 0.889,
// an x scale of 3.16 and a y scale of -1.0, so the sides are cropped and the picture is flipped.
// Any non-positive size returns the identity.
glm::mat4 LivePreviewView::fillMatrix(int w, int h, double W, double H) {
    glm::mat4 m(1.f);
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return m;
    const double s = std::max(W / w, H / h);
    m[0] *= float(w * s / W);
    m[1] *= float(-(h * s / H));
    return m;
}

void LivePreviewView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    layoutSubviews();
}

// Each layout rebuilds the framebuffer at the current bounds, so a resize takes effect on the next
// draw.
void LivePreviewView::layoutSubviews() {
    setBackgroundColor(ui::Color::white(0, 1));
    generateGLESBuffers();
}

// Runs once per context, with the context already current. No vertex array object is used, so the
// attribute pointers stay in context state against vbo_, which drawSlot binds again before
// drawing.
void LivePreviewView::setupGLES() {
    if (glReady_ || !context_) return;
    glGenBuffers(1, &vbo_);
    media::glObjectCountAdd(1);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    shaderProgram_ = media::buildProgram(kVertex, kFragment, "LivePreviewView");
    glUseProgram(shaderProgram_);
    matrixPos_ = glGetUniformLocation(shaderProgram_, "uMat");
    glUniform1i(glGetUniformLocation(shaderProgram_, "uTex0"), 0);
    const GLint pos = glGetAttribLocation(shaderProgram_, "aPos"), coord = glGetAttribLocation(shaderProgram_, "aCoord");
    glEnableVertexAttribArray(GLuint(pos));
    glVertexAttribPointer(GLuint(pos), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(GLuint(coord));
    glVertexAttribPointer(GLuint(coord), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glReady_ = true;
}

void LivePreviewView::generateGLESBuffers() {
    if (!context_) return;
    media::ScopedGLContext current(context_.get());
    setupGLES();
    // The old drawable goes first; for zero or negative bounds fbo_ stays 0, and drawSlot then
    // returns without drawing.
    if (renderBuffer_) glDeleteRenderbuffers(1, &renderBuffer_), media::glObjectCountAdd(-1);
    if (fbo_) glDeleteFramebuffers(1, &fbo_), media::glObjectCountAdd(-1);
    renderBuffer_ = fbo_ = 0;
    drawableWidth_ = int(bounds().size.width);
    drawableHeight_ = int(bounds().size.height);
    if (drawableWidth_ <= 0 || drawableHeight_ <= 0) return;
    glGenRenderbuffers(1, &renderBuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderBuffer_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, drawableWidth_, drawableHeight_);
    glGenFramebuffers(1, &fbo_);
    media::glObjectCountAdd(2);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderBuffer_);
    glClearColor(0, 0, 0, 1);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
}

// If the current slot already holds the buffer, it is reused. Otherwise the other slot becomes
// current and retains the buffer, unless it already holds it. Starting from currentBuffer_ 1 with
// both slots empty, P goes to slot 0 as new, P again reuses slot 0, and Q then flips to slot 1,
// releasing what slot 1 held.
void LivePreviewView::drawFrame(media::PixelBuffer* pixelBuffer) {
    if (paused() || !pixelBuffer) return;
    int slot;
    bool newTexture;
    {
        std::lock_guard<std::mutex> lk(slotsMu_);
        slot = currentBuffer_;
        if (currentRef_[slot] == pixelBuffer) {
            newTexture = false;
        } else {
            slot = 1 - slot;
            currentBuffer_ = slot;
            newTexture = currentRef_[slot] != pixelBuffer;
            if (newTexture) {
                media::PixelBuffer::release(currentRef_[slot]);
                currentRef_[slot] = media::PixelBuffer::retain(pixelBuffer);
            }
        }
    }
    // One draw waits on the main loop at a time; later frames fold into it (the newest slot wins).
    if (newTexture) {
        std::lock_guard<std::mutex> lk(slotsMu_);
        pendingNewTexture_[slot] = true;
    }
    // Only the first caller posts; later frames just update the slots and flags.
    if (drawPending_.exchange(true)) return;
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    base::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<LivePreviewView>(weak.lock());
        if (!self) return;
        // Cleared before drawing, so a frame that arrives during this draw posts another one.
        self->drawPending_.store(false);
        int s;
        bool fresh;
        {
            std::lock_guard<std::mutex> lk(self->slotsMu_);
            // Draws the slot that is current now, not the one that scheduled the post, and uses up
            // its new-texture flag.
            s = self->currentBuffer_;
            fresh = self->pendingNewTexture_[s];
            self->pendingNewTexture_[s] = false;
        }
        self->drawSlot(s, fresh);
    });
}

void LivePreviewView::drawSlot(int slot, bool newTexture) {
    if (!context_) return;
    media::ScopedGLContext current(context_.get());
    if (!glReady_ || !fbo_) generateGLESBuffers();
    if (!fbo_) return;
    media::PixelBuffer* buffer;
    {
        std::lock_guard<std::mutex> lk(slotsMu_);
        // This retain keeps the buffer alive through the draw even if drawFrame replaces the slot
        // on another thread.
        buffer = media::PixelBuffer::retain(currentRef_[slot]);
    }
    if (!buffer) return;
    // The texture is rebuilt when drawFrame flagged a new buffer, when none exists yet, or when it
    // was made from another buffer; otherwise it is only refreshed below.
    if (newTexture || !texture_[slot] || texture_[slot]->buffer() != buffer) {
        texture_[slot].reset();
        buffer->lockBaseAddress(true);
        texture_[slot] = cache_->createTextureFromImage(buffer, GL_RGBA, buffer->width(), buffer->height(),
                                                        GL_BGRA_EXT, GL_UNSIGNED_BYTE);
        buffer->unlockBaseAddress(true);
        if (texture_[slot]) {
            texturesCreated_.fetch_add(1);
            glBindTexture(GL_TEXTURE_2D, texture_[slot]->name());
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, drawableWidth_, drawableHeight_);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(shaderProgram_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (texture_[slot]) {
        texture_[slot]->refresh();  // the mixer rewrote the buffer since
        glBindTexture(GL_TEXTURE_2D, texture_[slot]->name());
    }
    // The offscreen drawable is read from its first row up, so it is drawn upside down: the read-back then comes
    // top row first, with no second pass to turn it over.
    glm::mat4 m = fillMatrix(buffer->width(), buffer->height(), drawableWidth_, drawableHeight_);
    // Negating the y column undoes fillMatrix's flip, so texture row 0 (the buffer's first row)
    // lands on drawable row 0.
    m[1] = -m[1];
    glUniformMatrix4fv(matrixPos_, 1, GL_FALSE, glm::value_ptr(m));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    media::PixelBuffer::release(buffer);
    // If a pause comes during the draw, the read-back is skipped and the store keeps its previous
    // picture.
    if (paused()) return;
    // Present: the drawable's picture, top row first.
    scratch_.width = drawableWidth_;
    scratch_.height = drawableHeight_;
    scratch_.stride = drawableWidth_ * 4;
    scratch_.rgba.resize(size_t(drawableWidth_) * 4 * size_t(drawableHeight_));  // reused from frame to frame
    // Rows are width*4 bytes, always a multiple of 4, so this alignment adds no padding and
    // matches stride.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, drawableWidth_, drawableHeight_, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.rgba.data());
    frames_.publish(scratch_);
    cache_->flush();
}

std::string LivePreviewView::describe() const {
    return "LivePreviewView frame=(" + std::to_string(int(frame().origin.x)) + "," +
           std::to_string(int(frame().origin.y)) + "," + std::to_string(int(bounds().size.width)) + "," +
           std::to_string(int(bounds().size.height)) + ") presented=" + std::to_string(frames_.frameCount());
}

} // namespace livecore
