#pragma once
// OpenGL ES contexts on Mesa's surfaceless EGL platform (no window system, no environment variables), the
// platform's texture cache over CPU pixel buffers, and the per-thread "current context" the pipeline saves and
// restores around its GL work.
#include "platform/media/PixelBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include <string>

namespace media {

class GLContext {
public:
    // api 3 or 2; nullptr when EGL or the version is unavailable.
    static std::unique_ptr<GLContext> create(int api);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    int api() const { return api_; }
    void* eglContext() const { return ctx_; }

    // The calling thread's current context (nullptr for none).
    static GLContext* current();
    // Makes ctx (or none) current on the calling thread.
    static bool setCurrent(GLContext* ctx);

    // Tests: make create() refuse every version.
    static void refuseContextsForTesting(bool refuse);
    // Contexts alive in the process (leak checks).
    static long liveCount();

private:
    GLContext() = default;
    void* ctx_ = nullptr;
    int api_ = 0;
};

// Makes a context current for a scope and restores the previous one at its end.
class ScopedGLContext {
public:
    explicit ScopedGLContext(GLContext* ctx) : previous_(GLContext::current()) { GLContext::setCurrent(ctx); }
    ~ScopedGLContext() { GLContext::setCurrent(previous_); }
    ScopedGLContext(const ScopedGLContext&) = delete;
    ScopedGLContext& operator=(const ScopedGLContext&) = delete;

private:
    GLContext* previous_;
};

// A texture that shows a pixel buffer. CPU memory cannot be shared with the GPU here, so a texture uploads its
// buffer when made and again when the buffer was written since; an output texture's image is read back into its
// buffer after drawing. Either way "a texture shows its buffer" and "drawing into it fills the buffer" hold.
class GLTexture {
public:
    ~GLTexture();
    unsigned name() const { return name_; }
    unsigned target() const { return 0x0DE1; /* GL_TEXTURE_2D */ }
    PixelBuffer* buffer() const { return buffer_; }
    // Uploads the buffer when it changed since the last upload (context current).
    void refresh();
    // Reads the framebuffer currently bound into the buffer (context current) and bumps its generation.
    void readBack();
    // The same into another buffer of the texture's size and format (its own buffer stays as it was).
    void readBack(PixelBuffer* into);

private:
    friend class GLTextureCache;
    GLTexture() = default;
    unsigned name_ = 0;
    PixelBuffer* buffer_ = nullptr;  // retained
    int width_ = 0, height_ = 0;
    unsigned internalFormat_ = 0, format_ = 0, type_ = 0;
    uint64_t uploaded_ = ~uint64_t(0);
    bool output_ = false;
};

class GLTextureCache {
public:
    explicit GLTextureCache(GLContext* ctx) : ctx_(ctx) {}
    // Context current. output: the texture is drawn into and read back, never uploaded after its first upload.
    // nullptr when the buffer is missing or its size does not match.
    std::unique_ptr<GLTexture> createTextureFromImage(PixelBuffer* buffer, unsigned internalFormat, int width,
                                                      int height, unsigned format, unsigned type,
                                                      bool output = false);
    // Nothing is held between frames here; kept for the call sites that expect it.
    void flush() {}
    GLContext* context() const { return ctx_; }

private:
    GLContext* ctx_;
};

// Textures, framebuffers, buffers and programs alive in the process (leak checks).
long glObjectCount();
void glObjectCountAdd(long delta);

// Compiles and links a program in the current context (counted among the objects above). Compile and link failures
// are logged with their info log, prefixed by `owner`; the program is returned all the same.
unsigned buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& owner);

} // namespace media
