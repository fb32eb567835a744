// Compositing 1280x720 on llvmpipe: the GL video mixer run unpaced (a frame duration of 0.1 ms, so a slot is
// always due) with one source whose buffer changes every frame (upload, draw, read-back), beside a raw EGL loop
// of one 720p upload, draw and read-back. Counter: frames per second of each; the mixer's target is at least
// 0.8x the raw loop's rate in the same run.
// Paced: the mixer at 30 fps for 60 s with the camera-like source rewriting its buffer every 1/30 s, the whole
// run (mixer, composite and Mesa threads) held to 2 CPUs; counter skipped_slots (target 0). Run it alone
// (--benchmark_filter=Paced): Mesa's threads made by an earlier run in the process would not be held to the 2 CPUs.
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "RtmpLivePushSDK/livecore/ios/GLESVideoMixer.h"
#include "platform/media/GLContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <cstring>
#include <mutex>

using namespace livecore;

namespace {

// Frame size used by all three benchmarks. One BGRA frame is 1280 * 720 * 4 = 3,686,400 bytes, the
// size of each buffer the raw loop allocates.
constexpr int kW = 1280, kH = 720;

// Layer source that discards any output it is given. It exists so each pushed buffer's metadata
// can carry a weak_ptr naming its layer, and the caller's shared_ptr keeps that weak_ptr live for
// the whole run.
class Source : public ISource {
public:
    void setOutput(std::shared_ptr<IOutput>) override {}
};

// Output the mixer delivers composited frames to. It counts them under mu and wakes every waiter,
// so a caller can block until one more frame has come out.
class CountingSink : public IOutput {
public:
    void pushBuffer(const uint8_t*, size_t, IMetadata&) override {
        std::lock_guard<std::mutex> lk(mu);
        ++frames;
        cv.notify_all();
    }
    void waitNext() {
        std::unique_lock<std::mutex> lk(mu);
        // The target is read under the lock. With frames at 5, the wait returns once a push has
        // raised frames to 6.
        const long target = frames + 1;
        cv.wait(lk, [&] { return frames >= target; });
    }
    std::mutex mu;
    std::condition_variable cv;
    // Guarded by mu. The mixer's thread writes it, and the paced benchmark reads it under mu after
    // its loop.
    long frames = 0;
};

void BM_MixerUnpaced720p(benchmark::State& state) {
    // The third argument is the frame duration in seconds, here 0.0001.
    auto mixer = std::make_shared<iOS::GLESVideoMixer>(kW, kH, 0.0001);
    auto sink = std::make_shared<CountingSink>();
    mixer->setOutput(sink);
    auto source = std::make_shared<Source>();
    media::PixelBufferPtr pb(media::PixelBuffer::create(kW, kH));
    // pb owns the pixels and wrapped is built over pb's raw pointer. Both must stay alive while
    // the mixer runs, which they do until the function returns.
    auto wrapped = std::make_shared<Apple::PixelBuffer>(pb.get(), false);
    mixer->setTimeOrigin(std::chrono::steady_clock::now());
    mixer->start();
    uint8_t shade = 0;
    // Each iteration is one full round trip: new content, push, then block until the mixer has
    // emitted one composited frame.
    for (auto _ : state) {
        // shade is uint8_t, so it wraps from 255 to 0. The memset then fills the buffer with a
        // value different from the previous frame's.
        std::memset(pb->baseAddress(), shade++, pb->dataSize());
        pb->markWritten();
        VideoLayerMetadata md(0);
        md.setData<kVideoMetadataZIndex>(1);
        md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
        md.setData<kVideoMetadataSource>(std::weak_ptr<ISource>(source));
        // What is handed over is the address of the shared_ptr wrapped, with length sizeof
        // wrapped, not the pixel bytes.
        mixer->pushBuffer(reinterpret_cast<const uint8_t*>(&wrapped), sizeof wrapped, md);
        sink->waitNext();
    }
    // kIsRate divides the iteration count by the elapsed time. With UseRealTime that is wall time,
    // so the counter is output frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerUnpaced720p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_MixerPaced720pOn2Cpus(benchmark::State& state) {
    // Affinity is set on the calling thread before any mixer exists. Threads it creates afterwards
    // inherit the mask. With Arg(0), range(0) is 0 and the run is held to CPUs 0 and 1.
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(int(state.range(0)), &two);
    CPU_SET(int(state.range(0)) + 1, &two);
    if (sched_setaffinity(0, sizeof two, &two) != 0) {
        state.SkipWithError("cannot hold the run to two CPUs");
        return;
    }
    // 60 s at 30 pushes per second gives 1800 pushes in the inner loop.
    constexpr double kSeconds = 60;
    for (auto _ : state) {
        auto mixer = std::make_shared<iOS::GLESVideoMixer>(kW, kH, 1.0 / 30);
        auto sink = std::make_shared<CountingSink>();
        mixer->setOutput(sink);
        auto source = std::make_shared<Source>();
        media::PixelBufferPtr pb(media::PixelBuffer::create(kW, kH));
        auto wrapped = std::make_shared<Apple::PixelBuffer>(pb.get(), false);
        const auto start = std::chrono::steady_clock::now();
        mixer->setTimeOrigin(start);
        mixer->start();
        uint8_t shade = 0;
        for (int i = 0; i < int(kSeconds * 30); ++i) {
            // Deadlines are absolute offsets from start, so a late wake-up does not push later
            // frames back. For example, i = 30 sleeps until start + 1,000,000 µs.
            std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(i) * 1000000 / 30));
            std::memset(pb->baseAddress(), shade++, pb->dataSize());
            pb->markWritten();
            VideoLayerMetadata md(0);
            md.setData<kVideoMetadataZIndex>(1);
            md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
            md.setData<kVideoMetadataSource>(std::weak_ptr<ISource>(source));
            mixer->pushBuffer(reinterpret_cast<const uint8_t*>(&wrapped), sizeof wrapped, md);
        }
        // Read right after the last push, while the mixer is still running.
        state.counters["skipped_slots"] = double(mixer->slotsSkipped());
        // The mixer may still be pushing into the sink, so frames is read under its mutex.
        std::lock_guard<std::mutex> lk(sink->mu);
        state.counters["frames_out"] = double(sink->frames);
    }
}
BENCHMARK(BM_MixerPaced720pOn2Cpus)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_RawEglLoop720p(benchmark::State& state) {
    // ctx stays current on this thread through current's lifetime, which covers every GL call
    // below.
    auto ctx = media::GLContext::create(3);
    if (!ctx) {
        state.SkipWithError("no GL context");
        return;
    }
    media::ScopedGLContext current(ctx.get());
    std::vector<uint8_t> in(size_t(kW) * kH * 4), out(in.size());
    GLuint src = 0, dst = 0, fbo = 0, vbo = 0;
    glGenTextures(1, &src);
    glBindTexture(GL_TEXTURE_2D, src);
    // A min filter without mipmaps leaves level 0 alone enough for the texture to be complete. The
    // GL default min filter needs mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glGenTextures(1, &dst);
    glBindTexture(GL_TEXTURE_2D, dst);
    // The render target: storage only, no data. It is attached to fbo below, which stays bound, so
    // both the draws and glReadPixels use dst.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, dst, 0);
    // Six vertices of (x, y, u, v), two triangles covering clip space. The stride is 16 bytes and
    // the texture coordinate starts at byte 8.
    const float quad[24] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    const char* vs = "attribute vec2 aPos; attribute vec2 aCoord; varying vec2 v; void main(){ gl_Position ="
                     " vec4(aPos, 0.0, 1.0); v = aCoord; }";
    const char* fs = "precision mediump float; varying vec2 v; uniform sampler2D t; void main(){ gl_FragColor ="
                     " texture2D(t, v); }";
    GLuint p = glCreateProgram();
    // A shader deleted after being attached is only flagged for deletion. It stays usable until
    // the program link below.
    for (auto [kind, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        glAttachShader(p, s);
        glDeleteShader(s);
    }
    glLinkProgram(p);
    glUseProgram(p);
    GLint pos = glGetAttribLocation(p, "aPos"), coord = glGetAttribLocation(p, "aCoord");
    glEnableVertexAttribArray(GLuint(pos));
    glVertexAttribPointer(GLuint(pos), 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(GLuint(coord));
    glVertexAttribPointer(GLuint(coord), 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    glViewport(0, 0, kW, kH);
    uint8_t shade = 0;
    // Each iteration uploads a new shade into src, draws it into dst and reads dst back.
    // glReadPixels returns only after the draw's result is available.
    for (auto _ : state) {
        std::memset(in.data(), shade++, in.size());
        glBindTexture(GL_TEXTURE_2D, src);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kW, kH, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, in.data());
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glReadPixels(0, 0, kW, kH, GL_BGRA_EXT, GL_UNSIGNED_BYTE, out.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    glDeleteProgram(p);
    glDeleteBuffers(1, &vbo);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &src);
    glDeleteTextures(1, &dst);
}
BENCHMARK(BM_RawEglLoop720p)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

} // namespace

BENCHMARK_MAIN();
