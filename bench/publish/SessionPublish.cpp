// The whole publishing session as the on-air screen runs it: LiveStreamSDK with the virtual back camera (720p30,
// upright 720x1280) and the sine microphone, both mixers, the preview, the encoders and the RTMP output into nginx;
// beside the ffmpeg CLI making a like stream from lavfi (testsrc 720x1280 at 30 fps and a sine), with the same
// libx264 settings (preset, zerolatency, Main, one B-frame, rate and VBV cap, key frame every 2 s) and its native
// AAC at 96 kbit/s stereo, publishing to the same nginx.
// Both are measured in steady state: the session from 2 s after it started publishing, ffmpeg between 2 s and
// 12 s of its run (read from /proc and its -progress output while it runs), so neither side's start-up counts.
// On a loaded machine either side may fall behind real time, so CPU is also given per video frame made in the
// window (the mixer's output count; ffmpeg's frame count), and the ratio is taken per frame.
// Counters: CPU milliseconds per frame of the session publishing (session_ms_per_frame), of the same session
// showing only its preview (capture and compositing without encoding: compose_ms_per_frame) and of ffmpeg, their
// ratio; frames per second each side reached; CPU seconds per second (session_cpu, compose_cpu, ffmpeg_cpu). The
// compositing share is compose_ms_per_frame / session_ms_per_frame, the encoding share (encoders, packetizers,
// sending) the rest; gl_raster_cpu is what Mesa's llvmpipe threads spent per second while publishing. The load
// average goes with every figure.
#include "RtmpLivePushSDK/api/LiveStreamSDK.h"
#include "platform/base/RunLoop.h"
#include "platform/media/H264CompressionSession.h"
#include "support/NginxRtmp.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFps = 30, kBitrate = 2000000;
constexpr double kWarmUp = 2, kComposeWindow = 5, kPublishWindow = 10;

double processCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

// utime + stime of a /proc stat line, in seconds.
double statCpu(const std::string& statPath) {
    std::ifstream in(statPath);
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15) ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// CPU seconds of each thread of this process whose name starts with "llvmpipe".
double rasterCpu() {
    double sum = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(dir + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("llvmpipe", 0) == 0) sum += statCpu(dir + "/stat");
    }
    closedir(d);
    return sum;
}

class States : public LIVESessionDelegate {
public:
    void LiveConnectionStatusChanged(int state) override { last = state; }
    std::atomic<int> last{-1};
};

void runFor(double seconds) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a;
    in >> a;
    return a;
}

// The last "frame=" of ffmpeg's -progress output.
long progressFrames(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    long frames = 0;
    while (std::getline(in, line))
        if (line.rfind("frame=", 0) == 0) frames = std::atol(line.c_str() + 6);
    return frames;
}

struct Steady {
    double cpu = -1;  // CPU seconds per second
    double fps = 0;
};

// ffmpeg between 2 s and 12 s of its run.
Steady ffmpegSteady(const std::string& url) {
    char dir[] = "/tmp/quibra-session-bench-XXXXXX";
    const std::string progress = std::string(mkdtemp(dir) ? dir : "/tmp") + "/progress";
    const std::string bitrate = std::to_string(kBitrate / 1000) + "k";
    std::vector<std::string> argv = {
        "ffmpeg", "-nostdin", "-v", "error", "-re", "-f", "lavfi", "-i",
        "testsrc=size=720x1280:rate=" + std::to_string(kFps), "-re", "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=44100", "-t", "14", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
        media::H264CompressionSession::kX264Preset, "-tune", "zerolatency", "-profile:v", "main", "-b:v", bitrate,
        "-maxrate", bitrate, "-bufsize", bitrate, "-g", std::to_string(2 * kFps), "-bf",
        std::to_string(media::H264CompressionSession::kMaxBFrames), "-c:a", "aac", "-b:a", "96k", "-ac", "2",
        "-progress", progress, "-f", "flv", url};
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double a = statCpu(stat);
    const long fa = progressFrames(progress);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double b = statCpu(stat);
    const long fb = progressFrames(progress);
    int status = 0;
    waitpid(pid, &status, 0);
    std::remove(progress.c_str());
    ::rmdir(dir);
    Steady s;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        s.cpu = (b - a) / 10;
        s.fps = double(fb - fa) / 10;
    }
    return s;
}

void BM_SessionPublish720p30(benchmark::State& state) {
    testsupport::NginxRtmp server;
    if (!server.start()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    for (auto _ : state) {
        auto states = std::make_shared<States>();
        auto& sdk = LiveStreamSDK::sharedinstance();
        sdk.setDelegate(states);
        auto host = std::make_shared<ui::View>(ui::Rect(0, 0, 360, 640));
        sdk.LiveInit(server.url("live", "session"), host, {720, 1280}, kBitrate, kFps);
        base::RunLoop::main().runUntil([&] { return states->last.load() == 1; }, 10);
        runFor(kWarmUp);
        const std::string loadBefore = loadAverage();
        double c0 = processCpu();
        long f0 = sdk.session()->framesMixed();
        runFor(kComposeWindow);
        const double compose = (processCpu() - c0) / kComposeWindow;
        const double composeFps = double(sdk.session()->framesMixed() - f0) / kComposeWindow;

        sdk.connect();
        const bool publishing = base::RunLoop::main().runUntil([&] { return states->last.load() == 3; }, 10);
        runFor(kWarmUp);
        c0 = processCpu();
        f0 = sdk.session()->framesMixed();
        const double r0 = rasterCpu();
        runFor(kPublishWindow);
        const double session = (processCpu() - c0) / kPublishWindow;
        const double sessionFps = double(sdk.session()->framesMixed() - f0) / kPublishWindow;
        const double raster = (rasterCpu() - r0) / kPublishWindow;
        sdk.disconnect();
        sdk.LiveRelease();
        base::RunLoop::main().drain();
        if (!publishing) {
            state.SkipWithError("the session did not reach state 3");
            return;
        }

        const Steady ff = ffmpegSteady(server.url("live", "ffmpeg"));
        if (ff.cpu <= 0 || ff.fps <= 0 || sessionFps <= 0 || composeFps <= 0) {
            state.SkipWithError("a side made no frames");
            return;
        }
        const double sessionMs = 1000 * session / sessionFps, composeMs = 1000 * compose / composeFps,
                     ffMs = 1000 * ff.cpu / ff.fps;
        state.counters["session_cpu"] = session;
        state.counters["compose_cpu"] = compose;
        state.counters["gl_raster_cpu"] = raster;
        state.counters["ffmpeg_cpu"] = ff.cpu;
        state.counters["session_fps"] = sessionFps;
        state.counters["compose_fps"] = composeFps;
        state.counters["ffmpeg_fps"] = ff.fps;
        state.counters["session_ms_per_frame"] = sessionMs;
        state.counters["compose_ms_per_frame"] = composeMs;
        state.counters["ffmpeg_ms_per_frame"] = ffMs;
        state.counters["ratio_per_frame"] = sessionMs / ffMs;
        state.counters["compose_share"] = composeMs / sessionMs;
        state.counters["encode_share"] = 1 - composeMs / sessionMs;
        state.SetLabel("load " + loadBefore + " to " + loadAverage());
    }
}

} // namespace

BENCHMARK(BM_SessionPublish720p30)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
