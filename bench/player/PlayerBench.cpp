// Media player measurements against real peers, each beside the ffmpeg CLI on the same URL where a
// reference exists. The HTTP-FLV source runs in a child process (this program with --serve), so the
// player's CPU figures are the player's own; RTMP comes from nginx fed by an ffmpeg publisher.
//
//   FirstFrame/*   seconds from prepareToPlay to the first decoded picture; ffmpeg: wall time of
//                  `ffmpeg -i URL -frames:v 1 -f null -` (process start included).
//   Cpu720p30      CPU seconds per second of playing a 720p30 live stream, steady state (10 s to
//                  20 s); ffmpeg: the same window of `ffmpeg -re -i URL -pix_fmt rgba -f null -`.
//   Memory         peak resident size after a short and a long playback, each in a fresh process
//                  (QUIBRA_BENCH_SHORT_SECONDS / QUIBRA_BENCH_LONG_SECONDS, default 60 and 180).
//   Failure/*      seconds from a source failing to the stalled state and to the finish (reason kept),
//                  and how long shutdown takes then.
//   Pacing         how closely playing keeps to real time: pictures dropped playing a 2 s 320x240 file to
//                  its end, and over one wall second of a live stream of it how far the clock moved and how
//                  many pictures were shown per second of clock. Meant for an idle machine: load on it makes
//                  the player late, and late pictures are dropped (the tests check only that none is early).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerView.h"
#include "support/FlvHttpServer.h"
#include "support/NginxRtmp.h"
#include "support/StreamFixtures.h"

using namespace media;
using base::RunLoop;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double cpuSelf() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}
void pump(double seconds) {
    double end = now() + seconds;
    RunLoop::main().runUntil([&] { return now() >= end; }, seconds + 1);
}

// A child process of this program serving one FLV file over HTTP; killable.
class ServerChild {
public:
    explicit ServerChild(const std::string& file) {
        int out[2], in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(in[0], 0);
            close(out[0]);
            close(in[1]);
            execl("/proc/self/exe", "bench", "--serve", file.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        toChild_ = in[1];
        FILE* f = fdopen(out[0], "r");
        if (f && fscanf(f, "%d", &port_) != 1) port_ = 0;
        if (f) fclose(f);
    }
    ~ServerChild() { kill(); }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(toChild_);
        pid_ = -1;
    }
    std::string url(const std::string& pq) const { return "http://127.0.0.1:" + std::to_string(port_) + pq; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int port_ = 0;
};

int serveMain(const char* file) {
    testsupport::FlvHttpServer server(file);
    int port = server.start();
    std::printf("%d\n", port);
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }  // until the parent goes away
    server.stop();
    _exit(0);
}

struct Watch {
    double stalledAt = 0, finishedAt = 0;
    int reason = -1;
    explicit Watch(MediaPlayer* p) : p_(p) {
        auto& c = base::NotificationCenter::defaultCenter();
        c.addObserver(this, MediaPlayerLoadStateDidChangeNotification, [this](const base::Notification& n) {
            if (n.object == p_ && p_->loadState() == MediaLoadStateStalled && stalledAt == 0) stalledAt = now();
        });
        c.addObserver(this, MediaPlayerPlaybackDidFinishNotification, [this](const base::Notification& n) {
            if (n.object != p_ || reason >= 0) return;
            finishedAt = now();
            reason = (int)base::intValue(base::member(n.userInfo, MediaPlayerPlaybackDidFinishReasonUserInfoKey));
        });
    }
    ~Watch() { base::NotificationCenter::defaultCenter().removeObserver(this); }

private:
    MediaPlayer* p_;
};

std::string small() { return testsupport::StreamFixtures::flv(20, 640, 360, 30); }
std::string hd() { return testsupport::StreamFixtures::flv(30, 1280, 720, 30); }

double ffmpegWall(const std::vector<std::string>& args, rusage* ru = nullptr) {
    double t0 = now();
    testsupport::StreamProcess p(args);
    p.wait(60, ru);
    return now() - t0;
}

double firstFrame(const std::string& url) {
    auto p = MediaPlayer::create(url, MediaPlayerOptions::defaultOptions());
    p->prepareToPlay();
    p->play();
    RunLoop::main().runUntil([&] { return p->stats().firstVideoFrameSeconds >= 0; }, 15);
    double t = p->stats().firstVideoFrameSeconds;
    p->shutdown();
    RunLoop::main().drain();
    return t;
}

void FirstFrame_HttpFlv(benchmark::State& state) {
    ServerChild server(small());
    std::string url = server.url("/live.flv");
    double ours = 0, theirs = 0;
    int n = 0;
    for (auto _ : state) {
        double t = firstFrame(url);
        state.SetIterationTime(t);
        ours += t;
        theirs += ffmpegWall({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", url, "-frames:v", "1", "-f", "null", "-"});
        ++n;
    }
    state.counters["player_s"] = ours / n;
    state.counters["ffmpeg_s"] = theirs / n;
}
BENCHMARK(FirstFrame_HttpFlv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void FirstFrame_Rtmp(benchmark::State& state) {
    testsupport::NginxRtmp nginx;
    if (!nginx.start()) return state.SkipWithError("nginx did not start");
    testsupport::StreamProcess publisher(testsupport::rtmpPublishCommand(small(), nginx.url("live", "b")));
    std::string url = nginx.url("live", "b");
    pump(2.0);  // publisher connected
    double ours = 0, theirs = 0;
    int n = 0;
    for (auto _ : state) {
        double t = firstFrame(url);
        state.SetIterationTime(t);
        ours += t;
        theirs += ffmpegWall({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", url, "-frames:v", "1", "-f", "null", "-"});
        ++n;
    }
    state.counters["player_s"] = ours / n;
    state.counters["ffmpeg_s"] = theirs / n;
}
BENCHMARK(FirstFrame_Rtmp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// CPU seconds of a running child so far (utime + stime from /proc).
double cpuOfPid(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i)
        if (i == 14 || i == 15) ticks += std::stod(f);
    return ticks / sysconf(_SC_CLK_TCK);
}

// Steady state only: both sides are measured from 10 s to 20 s of playing, so ffmpeg's start-up and
// probing count for neither. Argument: the decoder threads (0: the player chooses by the stream, the
// default; 4: the earlier fixed choice, for comparison in the same run).
// Unsanitized RelWithDebInfo build, `taskset -c 4-7` on the shared 8-core machine at load average
// 23-27, Cpu720p30/0, the builds before and after alternating (2 rounds per process): with a padded
// frame copied out packed and a wake-up of every thread per packet, 1.19-1.32x ffmpeg's CPU (4 rounds,
// player 0.087-0.095 CPU-s/s); converting straight into stride-padded rows, waking only the thread
// with work and refilling the audio sink a few frames at a time, 0.70-0.86x (4 rounds, 0.056-0.066
// CPU-s/s), and 0.68-0.95x with a median of 0.85x in 5 more rounds. What is left per thread: video
// 0.034 (decoding and the RGBA conversion), input 0.020 (a poll and a read per FLV tag, as ffmpeg's
// own reads), audio 0.004, main loop 0.003 CPU-s/s.
void Cpu720p30(benchmark::State& state) {
    ServerChild server(hd());
    std::string url = server.url("/live.flv?loops=10");
    const double warmup = 10, window = 10;
    for (auto _ : state) {
        MediaPlayerOptions options = MediaPlayerOptions::defaultOptions();
        options.videoThreads = static_cast<int>(state.range(0));
        auto p = MediaPlayer::create(url, options);
        p->prepareToPlay();
        p->play();
        pump(warmup);
        auto st0 = p->stats();
        double c0 = cpuSelf(), w0 = now();
        pump(window);
        double ours = (cpuSelf() - c0) / (now() - w0);
        auto st = p->stats();
        p->shutdown();
        RunLoop::main().drain();

        testsupport::StreamProcess ffmpeg({"ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-i", url, "-t",
                                           std::to_string(int(warmup + window + 2)), "-pix_fmt", "rgba", "-f",
                                           "null", "-"});
        pump(warmup);
        double f0 = cpuOfPid(ffmpeg.pid()), fw0 = now();
        pump(window);
        double theirs = (cpuOfPid(ffmpeg.pid()) - f0) / (now() - fw0);
        ffmpeg.stop();
        state.SetIterationTime(ours);
        state.counters["player_cpu_per_s"] = ours;
        state.counters["ffmpeg_cpu_per_s"] = theirs;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        state.counters["shown"] = double(st.videoFramesShown - st0.videoFramesShown);
        state.counters["dropped"] = double(st.videoFramesDropped);
        state.counters["threads"] = state.range(0) > 0 ? state.range(0) : MediaPlayer::videoThreadsFor(1280, 720, 30);
    }
}
BENCHMARK(Cpu720p30)->Arg(0)->Arg(4)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs in a fresh process: plays the 720p stream for `seconds` and prints the peak resident size.
int memoryMain(double seconds, const std::string& file) {
    ServerChild server(file);
    auto p = MediaPlayer::create(server.url("/live.flv?loops=1000"), MediaPlayerOptions::defaultOptions());
    p->prepareToPlay();
    p->play();
    pump(seconds);
    long hwm = statusKb("VmHWM:");
    auto st = p->stats();
    p->shutdown();
    std::printf("%ld %llu\n", hwm, (unsigned long long)st.videoFramesShown);
    return 0;
}

long memoryRun(double seconds, unsigned long long& shown) {
    std::string file = hd(), secs = std::to_string(seconds);
    int out[2];
    if (pipe(out) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        execl("/proc/self/exe", "bench", "--memory", secs.c_str(), file.c_str(), (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    long kb = 0;
    if (f && fscanf(f, "%ld %llu", &kb, &shown) != 2) kb = 0;
    if (f) fclose(f);
    waitpid(pid, nullptr, 0);
    return kb;
}

double envSeconds(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

void Memory(benchmark::State& state) {
    double shortS = envSeconds("QUIBRA_BENCH_SHORT_SECONDS", 60), longS = envSeconds("QUIBRA_BENCH_LONG_SECONDS", 180);
    for (auto _ : state) {
        unsigned long long s1 = 0, s2 = 0;
        long a = memoryRun(shortS, s1), b = memoryRun(longS, s2);
        state.SetIterationTime(1);
        state.counters["short_s"] = shortS;
        state.counters["long_s"] = longS;
        state.counters["peak_short_MB"] = a / 1024.0;
        state.counters["peak_long_MB"] = b / 1024.0;
        state.counters["growth_pct"] = a ? 100.0 * (b - a) / a : 0;
        state.counters["frames_long"] = (double)s2;
    }
}
BENCHMARK(Memory)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// A playing source fails after 3 s in the way `how` says; the player runs with default options.
void failure(benchmark::State& state, const std::string& how) {
    for (auto _ : state) {
        ServerChild server(small());
        testsupport::SilentServer silent;
        std::string url = how == "silent-url"    ? silent.url("http")
                          : how == "silent-rtmp" ? silent.url("rtmp", "/live/x")
                          : how == "upstream-silent" ? server.url("/live.flv?stopAfter=3&end=hang")
                                                     : server.url("/live.flv?loops=10");
        auto p = MediaPlayer::create(url, MediaPlayerOptions::defaultOptions());
        Watch w(p.get());
        double t0 = now();
        p->prepareToPlay();
        p->play();
        double failAt = t0;
        if (how == "server-killed") {
            pump(3.0);
            failAt = now();
            server.kill();
        } else if (how == "upstream-silent") {
            RunLoop::main().runUntil([&] { return p->currentPlaybackTime() >= 2.9; }, 10);
            failAt = now();
        }
        RunLoop::main().runUntil([&] { return w.reason >= 0; }, 20);
        double sd0 = now();
        p->shutdown();
        double shutdown = now() - sd0;
        state.SetIterationTime(w.finishedAt - failAt);
        state.counters["stalled_after_s"] = w.stalledAt ? w.stalledAt - failAt : -1;
        state.counters["finished_after_s"] = w.finishedAt - failAt;
        state.counters["reason"] = w.reason;
        state.counters["shutdown_s"] = shutdown;
    }
}
void Failure_ServerKilled(benchmark::State& s) { failure(s, "server-killed"); }
void Failure_UpstreamSilent(benchmark::State& s) { failure(s, "upstream-silent"); }
void Failure_UrlNotAnswering(benchmark::State& s) { failure(s, "silent-url"); }
BENCHMARK(Failure_ServerKilled)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Failure_UpstreamSilent)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
void Failure_RtmpUrlNotAnswering(benchmark::State& s) { failure(s, "silent-rtmp"); }
BENCHMARK(Failure_UrlNotAnswering)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Failure_RtmpUrlNotAnswering)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Shutdown while opening a silent server, while playing, and while stalled.
void Shutdown(benchmark::State& state) {
    ServerChild server(small());
    testsupport::SilentServer silent;
    double worst = 0;
    for (auto _ : state) {
        for (const std::string& url : {silent.url("http"), silent.url("rtmp", "/live/x"), server.url("/live.flv?loops=10"),
                                       server.url("/live.flv?stopAfter=1&end=hang")}) {
            auto p = MediaPlayer::create(url, MediaPlayerOptions::defaultOptions());
            p->prepareToPlay();
            p->play();
            pump(2.0);
            double t0 = now();
            p->shutdown();
            worst = std::max(worst, now() - t0);
        }
        state.SetIterationTime(worst);
    }
    state.counters["worst_shutdown_s"] = worst;
}
BENCHMARK(Shutdown)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Pacing(benchmark::State& state) {
    const std::string file = testsupport::StreamFixtures::flv(2);
    MediaPlayerOptions local = MediaPlayerOptions::defaultOptions();
    local.allowLocalFiles = true;
    ServerChild server(file);
    double fileSeconds = 0, fileDropped = 0, clockPerWall = 0, shownPerClock = 0, liveDropped = 0;
    int n = 0;
    for (auto _ : state) {
        auto p = MediaPlayer::create(file, local);
        Watch w(p.get());
        double t0 = now();
        p->prepareToPlay();
        p->play();
        RunLoop::main().runUntil([&] { return w.reason >= 0; }, 20);
        fileSeconds += w.finishedAt - t0;
        fileDropped += double(p->stats().videoFramesDropped);
        p->shutdown();

        auto live = MediaPlayer::create(server.url("/live.flv?loops=10"), MediaPlayerOptions::defaultOptions());
        live->prepareToPlay();
        live->play();
        RunLoop::main().runUntil([&] { return live->isPlaying() && live->view()->frameCount() > 5; }, 20);
        const double c0 = live->currentPlaybackTime(), w0 = now();
        const uint64_t f0 = live->view()->frameCount(), d0 = live->stats().videoFramesDropped;
        pump(1.0);
        const double clock = live->currentPlaybackTime() - c0, wall = now() - w0;
        state.SetIterationTime(wall);
        clockPerWall += clock / wall;
        shownPerClock += clock > 0 ? double(live->view()->frameCount() - f0) / clock : 0;
        liveDropped += double(live->stats().videoFramesDropped - d0);
        live->shutdown();
        RunLoop::main().drain();
        ++n;
    }
    state.counters["file_s"] = fileSeconds / n;
    state.counters["file_dropped"] = fileDropped / n;
    state.counters["live_clock_per_wall_s"] = clockPerWall / n;
    state.counters["live_shown_per_clock_s"] = shownPerClock / n;
    state.counters["live_dropped_per_s"] = liveDropped / n;
}
BENCHMARK(Pacing)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--serve") return serveMain(argv[2]);
    if (argc >= 4 && std::string(argv[1]) == "--memory") {
        int rc = memoryMain(std::atof(argv[2]), argv[3]);
        std::fflush(stdout);
        _exit(rc);  // the fixtures belong to the parent
    }
    // Fixtures are made once, before any child needs them.
    small();
    hd();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
