// 1280x720 BGRA at 30 fps and 44.1 kHz stereo PCM through the encoders, packetizers and RTMP output into nginx,
// against the ffmpeg CLI publishing the same raw input with the same encoder settings to the same server.
// Counters: CPU seconds per second of media (ours, ffmpeg's, their ratio) and the delay from a frame's
// pushBuffer to the RTMP_SendPacket of its body (median, 90th percentile, and the median of frames sent in push
// order and of those sent after a later frame, i.e. B-frames), in milliseconds.
// Input cost: ffmpeg reads and demuxes its raw files, we copy frames from memory. Both are measured (ffmpeg by a
// third run that only reads the same input at the same pace, ours by the feeding thread's CPU time for the copies)
// and cpu_ratio_without_input leaves them out on both sides.
#include "RtmpLivePushSDK/api/LiveSimpleSession.h"
#include "RtmpLivePushSDK/livecore/rtmp/LibRtmpSessionMgr.h"
#include "platform/media/H264CompressionSession.h"
#include "support/NginxRtmp.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace livecore;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFps = 30, kRate = 44100;
constexpr int kVideoBitrate = 2000000, kAudioBitrate = 96000;
constexpr int kLoopSeconds = 2;  // the raw input is this long and played in a loop
// Media length per side: 10 s, that is 300 video frames.
constexpr int kSeconds = 10;

double cpuSeconds(const rusage& r) {
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

// CPU time of the calling thread only. Used to cost the frame copies on the feeding thread.
double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// CPU time of the whole process, all threads included.
double selfCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return cpuSeconds(r);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Forks and execs argv, then wait4 collects the child's resource use into *cpu. Returns the exit
// status, 127 if exec failed in the child, and -1 if the child did not exit normally.
int runCommand(const std::vector<std::string>& argv, double* cpu) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage r{};
    wait4(pid, &status, 0, &r);
    *cpu = cpuSeconds(r);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Input {
    std::string dir;
    std::vector<uint8_t> video, audio;
    // Generates 2 s of raw video and PCM into a fresh temporary directory and loads both. The
    // video must be exactly 1280 * 720 * 4 * 30 * 2 = 221,184,000 bytes, i.e. 60 whole frames.
    bool make() {
        char tmpl[] = "/tmp/quibra-bench-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        const std::string t = std::to_string(kLoopSeconds);
        std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -t " + t +
                          " -pix_fmt bgra -f rawvideo " + dir + "/video.bgra && ffmpeg -nostdin -v error -y -f "
                          "lavfi -i sine=frequency=440:sample_rate=44100 -ac 2 -t " + t + " -f s16le " + dir +
                          "/audio.pcm";
        if (std::system(cmd.c_str()) != 0) return false;
        video = readFile(dir + "/video.bgra");
        audio = readFile(dir + "/audio.pcm");
        return video.size() == size_t(kWidth) * kHeight * 4 * kFps * kLoopSeconds && !audio.empty();
    }
    // Removes the directory whenever mkdtemp succeeded, even if make later failed.
    ~Input() {
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
};

void BM_PublishEndToEnd(benchmark::State& state) {
    Input input;
    testsupport::NginxRtmp server;
    if (!input.make() || !server.start()) {
        state.SkipWithError("cannot make the input or start nginx");
        return;
    }
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;
    const int framesInLoop = kFps * kLoopSeconds;
    // Integer division: 2000 / 30 is 66. The send observer subtracts it from timestamp +
    // composition.
    const int cts = 2000 / kFps;

    for (auto _ : state) {
        // --- ours ---
        std::vector<Clock::time_point> pushed(size_t(kFps * kSeconds));
        std::vector<double> delays, inOrder, reordered;
        // Largest frame index sent so far. A frame sent while a higher index already went out
        // counts as reordered.
        long highestSent = -1;
        double inputCpu = 0;
        std::mutex mu;
        std::atomic<bool> connected{false};
        auto session = std::make_shared<LibRtmpSessionMgr>(
            server.url("live", "ours"), [&](LibRtmpSessionMgr&, ClientState_t s) {
                if (s == ClientConnected) connected = true;
            });
        // Only video messages (type 9) whose AVC packet type byte is 1 are timed. Bytes 2 to 4 are
        // the 24-bit composition offset. Example: timestamp 100 and composition 66 give pts 100,
        // and lround(100 * 30 / 1000) gives frame 3.
        session->setSendObserver([&](int type, int timestamp, const uint8_t* body, size_t size) {
            if (type != 9 || size < 5 || body[1] != 1) return;
            const auto now = Clock::now();
            const int composition = (body[2] << 16) | (body[3] << 8) | body[4];
            const double pts = timestamp + composition - cts;
            const long frame = std::lround(pts * kFps / 1000.0);
            std::lock_guard<std::mutex> lk(mu);
            // Frames outside the pushed range, or sent before their push was stamped, are ignored.
            if (frame >= 0 && size_t(frame) < pushed.size() && pushed[frame] != Clock::time_point{}) {
                const double d = std::chrono::duration<double, std::milli>(now - pushed[frame]).count();
                delays.push_back(d);
                (frame < highestSent ? reordered : inOrder).push_back(d);
                highestSent = std::max(highestSent, frame);
            }
        });
        RtmpSessionParams params;
        params.setData<kRtmpSessionParamWidth>(kWidth);
        params.setData<kRtmpSessionParamHeight>(kHeight);
        params.setData<kRtmpSessionParamFrameDuration>(1.0 / kFps);
        params.setData<kRtmpSessionParamVideoBitrate>(kVideoBitrate);
        params.setData<kRtmpSessionParamAudioFrequency>(double(kRate));
        params.setData<kRtmpSessionParamStereo>(true);
        session->setSessionParameters(params);
        // Waits up to 500 * 10 ms = 5 s for the connected callback.
        for (int i = 0; i < 500 && !connected; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!connected) {
            state.SkipWithError("no connection to nginx");
            return;
        }
        // Sampled after the connection, so connecting is not counted.
        const double cpu0 = selfCpu();
        {
            // The session's AAC rate is kAudioBitrate, the rate ffmpeg is given below.
            auto chain = LiveSimpleSession::makeEncodeChain({kWidth, kHeight}, kFps, kVideoBitrate, float(kRate), 2,
                                                            session);
            auto venc = chain.h264Encoder;
            auto aenc = chain.aacEncoder;
            media::PixelBufferPtr pb(media::PixelBuffer::create(kWidth, kHeight));
            // 1024 sample frames * 2 channels * 2 bytes = 4096 bytes per AAC input window.
            const size_t windowBytes = 1024 * 4;
            long audioFrames = 0;
            const auto start = Clock::now();
            for (int i = 0; i < kFps * kSeconds; ++i) {
                std::this_thread::sleep_until(start + std::chrono::microseconds(int64_t(i) * 1000000 / kFps));
                const double t = i * 1000.0 / kFps;
                // Pushes every audio window starting at or before the video time t. At t = 0 it
                // pushes one window and stops at 1024 frames (23.2 ms). At t = 33.3 ms it pushes
                // the 23.2 ms window and stops at 46.4 ms.
                while (audioFrames * 1000.0 / kRate <= t) {
                    // The offset wraps modulo the largest multiple of 4096 that fits in the file.
                    // It is always a multiple of 4096, so a window never runs past the end.
                    const size_t off = (size_t(audioFrames) * 4) % (input.audio.size() / windowBytes * windowBytes);
                    AudioFormatMetadata md(audioFrames * 1000.0 / kRate);
                    aenc->pushBuffer(input.audio.data() + off, windowBytes, md);
                    audioFrames += 1024;
                }
                const double inputStart = threadCpu();
                // i % 60 replays the 2 s loop.
                std::memcpy(pb->baseAddress(), input.video.data() + (i % framesInLoop) * frameBytes, frameBytes);
                inputCpu += threadCpu() - inputStart;
                VideoFrameMetadata md(t, t);
                {
                    std::lock_guard<std::mutex> lk(mu);
                    // Stamped under mu just before the push, because the send observer reads
                    // pushed from another thread.
                    pushed[i] = Clock::now();
                }
                // Hands over the PixelBuffer pointer itself, with length sizeof(void*).
                venc->pushBuffer(reinterpret_cast<const uint8_t*>(pb.get()), sizeof(void*), md);
            }
            // Waits up to 200 * 10 ms = 2 s for the session backlog to empty before the encode
            // chain is destroyed at the end of this block.
            for (int i = 0; i < 200 && session->backlog() > 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        session->setEndFlag(1);
        // Measured after the chain's destruction, so teardown counts toward our CPU.
        const double oursCpu = selfCpu() - cpu0;
        session.reset();

        // --- ffmpeg, same raw input, same encoder settings, same server ---
        double ffCpu = 0, ffInputCpu = 0;
        const std::string video = input.dir + "/video.bgra", audio = input.dir + "/audio.pcm";
        // -re paces reading to real time, -stream_loop -1 replays each input, and -t ends the
        // output after kSeconds.
        const std::vector<std::string> inputArgs = {
            "ffmpeg", "-nostdin", "-v", "error", "-re", "-stream_loop", "-1", "-f", "rawvideo", "-pix_fmt", "bgra",
            "-s", "1280x720", "-r", "30", "-i", video, "-re", "-stream_loop", "-1", "-f", "s16le", "-ar", "44100",
            "-ac", "2", "-i", audio, "-t", std::to_string(kSeconds)};
        auto withInput = [&](std::vector<std::string> rest) {
            std::vector<std::string> all = inputArgs;
            all.insert(all.end(), rest.begin(), rest.end());
            return all;
        };
        // Same inputs at the same pace, stream-copied into the null muxer. Its CPU is ffmpeg's
        // cost of reading and demuxing alone.
        if (runCommand(withInput({"-map", "0:v", "-map", "1:a", "-c", "copy", "-f", "null", "-"}), &ffInputCpu) != 0) {
            state.SkipWithError("ffmpeg input run failed");
            return;
        }
        int rc = runCommand(withInput({"-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset",
                             media::H264CompressionSession::kX264Preset, "-tune", "zerolatency", "-profile:v",
                             "main", "-b:v", std::to_string(kVideoBitrate / 1000) + "k", "-maxrate",
                             std::to_string(kVideoBitrate / 1000) + "k", "-bufsize",
                             std::to_string(kVideoBitrate / 1000) + "k", "-g",
                             std::to_string(2 * kFps), "-bf", std::to_string(media::H264CompressionSession::kMaxBFrames),
                             "-c:a", "aac", "-b:a", std::to_string(kAudioBitrate / 1000) + "k", "-f", "flv",
                             server.url("live", "ffmpeg")}),
                        &ffCpu);
        if (rc != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }

        // Sorts in place and takes index floor(n * q), clamped to the last element. For n = 10, q
        // = 0.9 takes index 9 and q = 0.5 takes index 5. Returns -1 when there are no samples.
        auto quantile = [](std::vector<double>& v, double q) {
            if (v.empty()) return -1.0;
            std::sort(v.begin(), v.end());
            return v[std::min(v.size() - 1, size_t(double(v.size()) * q))];
        };
        const double median = quantile(delays, 0.5), p90 = quantile(delays, 0.9);
        state.counters["ours_cpu_s_per_media_s"] = oursCpu / kSeconds;
        state.counters["ffmpeg_cpu_s_per_media_s"] = ffCpu / kSeconds;
        // -1 marks a run where ffmpeg reported no CPU time.
        state.counters["cpu_ratio"] = ffCpu > 0 ? oursCpu / ffCpu : -1;
        state.counters["ours_input_cpu_s_per_media_s"] = inputCpu / kSeconds;
        state.counters["ffmpeg_input_cpu_s_per_media_s"] = ffInputCpu / kSeconds;
        // -1 unless ffmpeg's full run cost more than its input-only run.
        state.counters["cpu_ratio_without_input"] =
            ffCpu > ffInputCpu ? (oursCpu - inputCpu) / (ffCpu - ffInputCpu) : -1;
        state.counters["delay_in_order_median_ms"] = quantile(inOrder, 0.5);
        state.counters["delay_reordered_median_ms"] = quantile(reordered, 0.5);
        state.counters["delay_median_ms"] = median;
        state.counters["delay_p90_ms"] = p90;
        state.counters["frames_sent"] = double(delays.size());
    }
}

} // namespace

// A single iteration: one publishing run on each side.
BENCHMARK(BM_PublishEndToEnd)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
