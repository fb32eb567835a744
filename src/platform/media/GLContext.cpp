/*
 * Creates OpenGL ES contexts on a process-wide surfaceless EGL display, tracks each thread's
 * current context in a thread-local, and counts live contexts and GL objects for leak checks.
 * GLTexture mirrors a CPU PixelBuffer: refresh uploads it when its write generation changed, and
 * readBack copies the bound framebuffer into a BGRA buffer and bumps that generation.
 * GLTextureCache builds textures in the current context, and buildProgram compiles and links
 * shaders, logging failures under a caller-given name. All GL calls here expect a context to be
 * current on the calling thread.
 */
#include "platform/media/GLContext.h"
#include "platform/base/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace media {

namespace {
// When set, create returns nullptr for every version.
std::atomic<bool> gRefuse{false};
// Raised only by successful create calls and lowered by each destructor.
std::atomic<long> gContexts{0};
std::atomic<long> gObjects{0};
// Mirrors what this thread last made current through setCurrent, so it stays right only when all
// switches go through it.
thread_local GLContext* tCurrent = nullptr;

// One display for the process, initialised once and never terminated (Mesa keeps state until exit anyway).
EGLDisplay display() {
    // The static is initialised once, thread-safely; a failed lookup or initialisation caches
    // EGL_NO_DISPLAY, and every later create then fails.
    static EGLDisplay d = [] {
        auto getDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) return EGL_NO_DISPLAY;
        // The surfaceless platform needs no window system, so contexts run without any surface.
        EGLDisplay dpy = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return EGL_NO_DISPLAY;
        return dpy;
    }();
    return d;
}
} // namespace

std::unique_ptr<GLContext> GLContext::create(int api) {
    // Only ES 2 and ES 3 are accepted; any other api value fails before EGL is touched.
    if (gRefuse.load() || (api != 2 && api != 3)) return nullptr;
    EGLDisplay dpy = display();
    if (dpy == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API)) return nullptr;
    const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    // No config is chosen, since contexts are only ever made current with EGL_NO_SURFACE.
    EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
    if (ctx == EGL_NO_CONTEXT) return nullptr;
    std::unique_ptr<GLContext> out(new GLContext);
    out->ctx_ = ctx;
    out->api_ = api;
    gContexts.fetch_add(1);
    return out;
}

GLContext::~GLContext() {
    // A context current on this thread is released before it is destroyed.
    if (tCurrent == this) setCurrent(nullptr);
    if (ctx_) eglDestroyContext(display(), static_cast<EGLContext>(ctx_));
    gContexts.fetch_sub(1);
}

GLContext* GLContext::current() { return tCurrent; }

bool GLContext::setCurrent(GLContext* ctx) {
    // Switching to the context already current is a no-op that reports success.
    if (ctx == tCurrent) return true;
    EGLDisplay dpy = display();
    // Without a display only "no context" can be honoured, and nothing needs unbinding.
    if (dpy == EGL_NO_DISPLAY) return ctx == nullptr;
    bool ok = eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE,
                             ctx ? static_cast<EGLContext>(ctx->ctx_) : EGL_NO_CONTEXT) == EGL_TRUE;
    // The thread-local changes only when EGL accepted the switch, so it keeps matching EGL's
    // state.
    if (ok) tCurrent = ctx;
    return ok;
}

void GLContext::refuseContextsForTesting(bool refuse) { gRefuse.store(refuse); }
long GLContext::liveCount() { return gContexts.load(); }

long glObjectCount() { return gObjects.load(); }
void glObjectCountAdd(long delta) { gObjects.fetch_add(delta); }

namespace {
std::string shaderLog(GLuint object, bool program) {
    GLint len = 0;
    if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // At least one byte, so an empty log still yields a valid empty string.
    std::vector<char> log(size_t(std::max(len, 1)), '\0');
    if (program) glGetProgramInfoLog(object, len, nullptr, log.data());
    else glGetShaderInfoLog(object, len, nullptr, log.data());
    return log.data();
}

GLuint compileShader(GLenum kind, const char* source, const std::string& owner) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
        base::log(owner + ": " + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                  " shader did not compile: " + shaderLog(s, false));
    // The shader is returned even when it failed; the link step then reports the failure again.
    return s;
}
} // namespace

unsigned buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& owner) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertexSource, owner);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, owner);
    GLuint program = glCreateProgram();
    // Only the program is counted; the shaders are deleted below.
    glObjectCountAdd(1);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) base::log(owner + ": program did not link: " + shaderLog(program, true));
    // Deleting attached shaders only flags them, and GL frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

GLTexture::~GLTexture() {
    // Only a texture that got a name was counted, so only such a texture is uncounted.
    if (name_) {
        glDeleteTextures(1, &name_);
        glObjectCountAdd(-1);
    }
    PixelBuffer::release(buffer_);
}

void GLTexture::refresh() {
    // uploaded_ starts at all ones, meaning never uploaded; an output texture stops here once its
    // storage exists.
    if (!buffer_ || (output_ && uploaded_ != ~uint64_t(0))) return;
    uint64_t gen = buffer_->writeGeneration();
    // An unchanged write generation means the texture already shows the buffer.
    if (gen == uploaded_) return;
    glBindTexture(GL_TEXTURE_2D, name_);
    if (output_) {
        // Rendered into and read back as BGRA: stored so, the read-back is a plain copy (and the rasteriser writes
        // the order the buffer keeps). Whoever renders into it falls back to RGBA where BGRA cannot be a target.
        if (format_ == GL_BGRA_EXT)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width_, height_, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // Zero marks the output storage as made, so later calls return at the first check.
        uploaded_ = 0;
        return;
    }
    // GLES wants the internal format to match BGRA data.
    const GLint internal = format_ == GL_BGRA_EXT ? GL_BGRA_EXT : GLint(internalFormat_);
    // GL_RGB data is treated as two bytes per pixel and anything else as four, which also sets the
    // unpack alignment.
    const int bpp = format_ == GL_RGB ? 2 : 4;
    glPixelStorei(GL_UNPACK_ALIGNMENT, bpp == 2 ? 2 : 4);
    // Tight rows go up in one call; for example a 100-pixel BGRA buffer must have exactly 400
    // bytes per row.
    if (buffer_->bytesPerRow() == size_t(width_) * bpp) {
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, format_, type_, buffer_->baseAddress());
    } else {
        // Rows are padded: GLES2 has no row length for uploads, so send row by row.
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width_, height_, 0, format_, type_, nullptr);
        auto* base = static_cast<const uint8_t*>(buffer_->baseAddress());
        for (int y = 0; y < height_; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width_, 1, format_, type_, base + y * buffer_->bytesPerRow());
    }
    uploaded_ = gen;
}

// For an output texture refresh ignores the bumped generation; any other texture re-uploads what
// was read at its next refresh.
void GLTexture::readBack() { readBack(buffer_); }

void GLTexture::readBack(PixelBuffer* into) {
    // A mismatched or non-BGRA buffer is left untouched, without an error.
    if (!into || into->width() != width_ || into->height() != height_ ||
        into->pixelFormatType() != kPixelFormat32BGRA)
        return;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    auto* base = static_cast<uint8_t*>(into->baseAddress());
    if (into->bytesPerRow() == size_t(width_) * 4) {
        glReadPixels(0, 0, width_, height_, GL_BGRA_EXT, GL_UNSIGNED_BYTE, base);
    } else {
        // GL row y, counted from the bottom, lands in buffer row y, the same order as the
        // single-call path.
        for (int y = 0; y < height_; ++y)
            glReadPixels(0, y, width_, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE, base + y * into->bytesPerRow());
    }
    // Raises the buffer's generation so textures showing it know to upload again.
    into->markWritten();
}

std::unique_ptr<GLTexture> GLTextureCache::createTextureFromImage(PixelBuffer* buffer, unsigned internalFormat,
                                                                  int width, int height, unsigned format,
                                                                  unsigned type, bool output) {
    // A context must be current because the texture is made and filled right away.
    if (!buffer || buffer->width() != width || buffer->height() != height || !GLContext::current()) return nullptr;
    std::unique_ptr<GLTexture> t(new GLTexture);
    glGenTextures(1, &t->name_);
    // A texture that got no name is dropped without being counted.
    if (!t->name_) return nullptr;
    glObjectCountAdd(1);
    t->buffer_ = PixelBuffer::retain(buffer);
    t->width_ = width;
    t->height_ = height;
    t->internalFormat_ = internalFormat;
    t->format_ = format;
    t->type_ = type;
    t->output_ = output;
    t->refresh();
    // Returning nullptr here destroys the texture, which deletes its name, uncounts it and
    // releases the retained buffer.
    if (glGetError() != GL_NO_ERROR) return nullptr;
    return t;
}

} // namespace media
