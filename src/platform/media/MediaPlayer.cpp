#include "platform/media/MediaPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <time.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayerRgba.h"
#include "platform/media/MediaPlayerView.h"
#include "platform/media/PlayerFrameStore.h"

namespace media {

const char* const MediaPlayerLoadStateDidChangeNotification = "MediaPlayerLoadStateDidChangeNotification";
const char* const MediaPlayerPlaybackStateDidChangeNotification = "MediaPlayerPlaybackStateDidChangeNotification";
const char* const MediaPlayerPlaybackDidFinishNotification = "MediaPlayerPlaybackDidFinishNotification";
const char* const MediaPlayerIsPreparedToPlayDidChangeNotification = "MediaPlayerIsPreparedToPlayDidChangeNotification";
const char* const MediaPlayerIsAirPlayVideoActiveDidChangeNotification =
    "MediaPlayerIsAirPlayVideoActiveDidChangeNotification";
const char* const MediaPlayerVideoDecoderOpenNotification = "MediaPlayerVideoDecoderOpenNotification";
const char* const MediaPlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

MediaPlayerOptions MediaPlayerOptions::defaultOptions() { return MediaPlayerOptions{}; }

namespace {

// Pixels per second one video decoder thread manages here. Single-threaded decoders measure it
// as they run (their thread's CPU time inside the decoder); until then a cautious figure.
std::atomic<double> gOneThreadPixelRate{60e6};
// Share of one thread a stream may take before it gets more threads: the rest is headroom for
// harder pictures and the other threads of the process.
constexpr double kThreadBudget = 0.6;

double threadCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

} // namespace

// Decoder threads a stream needs: its pixel rate against what one thread decodes, capped by the
// machine. Every extra slice thread costs CPU of its own, so a stream one thread keeps up with
// gets one.
int MediaPlayer::videoThreadsFor(int width, int height, double framesPerSecond) {
    if (width <= 0 || height <= 0) return 1;
    if (!(framesPerSecond > 0 && framesPerSecond < 1000)) framesPerSecond = 30;
    double need = double(width) * height * framesPerSecond;
    int threads = static_cast<int>(std::ceil(need / (kThreadBudget * gOneThreadPixelRate.load())));
    int cap = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    return std::clamp(threads, 1, cap);
}

namespace {
constexpr int kMaxPictureLongSide = 4096, kMaxPictureShortSide = 2304;
} // namespace

bool MediaPlayer::pictureSizeSupported(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return std::max(width, height) <= kMaxPictureLongSide && std::min(width, height) <= kMaxPictureShortSide;
}

namespace {

double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

// Demuxed packets of one stream; nullptr marks the end of input. Guarded by the player's mutex.
struct PacketQueue {
    std::deque<AVPacket*> packets;
    // Its decoder waits here for packets, so the demuxer wakes only the thread that has work.
    std::condition_variable ready;
    size_t bytes = 0;
    bool endQueued = false;
    AVRational timeBase{1, 1000};

    ~PacketQueue() { clear(); }
    void clear() {
        for (AVPacket* p : packets) av_packet_free(&p);
        packets.clear();
        bytes = 0;
    }
    double seconds() const {
        int64_t first = AV_NOPTS_VALUE, last = AV_NOPTS_VALUE;
        for (AVPacket* p : packets) {
            if (!p) continue;
            int64_t t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            if (t == AV_NOPTS_VALUE) continue;
            if (first == AV_NOPTS_VALUE) first = t;
            last = t;
        }
        if (first == AV_NOPTS_VALUE) return 0;
        return (last - first) * av_q2d(timeBase);
    }
};

} // namespace

struct MediaPlayer::Impl : std::enable_shared_from_this<MediaPlayer::Impl> {
    std::string url;
    MediaPlayerOptions options;
    const void* identity = nullptr;
    std::shared_ptr<PlayerFrameStore> frames = std::make_shared<PlayerFrameStore>();
    std::shared_ptr<MediaPlayerView> view;

    // Main thread.
    bool started = false;
    bool shut = false;
    bool finished = false;
    bool prepared = false;
    unsigned loadState = MediaLoadStateUnknown;
    int playbackState = MediaPlaybackStateStopped;
    int width = 0, height = 0;
    bool audioPresent = false, videoPresent = false;

    // Shared with the threads, under `mutex`.
    std::mutex mutex;
    // Playback state and the clock. Packets and queue space have their own: a wake-up per packet for
    // every thread costs more CPU than the decoding of a small stream.
    std::condition_variable cv;
    std::condition_variable spaceCv;
    std::atomic<bool> abort{false};
    std::atomic<double> ioDeadline{0};
    bool playRequested = false;
    bool paused = false;
    bool stalled = false;
    bool stallReported = false;
    bool startBuffering = false;
    bool threadPrepared = false;
    bool demuxDone = false;
    bool demuxFailed = false;
    std::string failure;
    bool videoDone = true, audioDone = true;
    bool finishPosted = false;
    PacketQueue videoQueue, audioQueue;
    int videoIndex = -1, audioIndex = -1;
    double prepareWall = 0;
    double videoFrameStep = 1.0 / 30;

    // The clock: the null audio sink when there is audio, else an external clock.
    bool audioMaster = false;
    double sinkRate = 48000;
    int64_t sinkWritten = 0;
    double sinkConsumed = 0;
    double sinkPtsEnd = 0;
    bool sinkHasData = false;
    double extTime = 0;
    bool extStarted = false;
    double clockMarkWall = 0;
    double lastVideoPts = 0;

    // Counters.
    std::atomic<uint64_t> videoPacketsRead{0}, audioPacketsRead{0}, videoFramesDecoded{0}, videoFramesShown{0},
        videoFramesDropped{0}, audioFramesDecoded{0};
    std::atomic<double> firstVideoFrameSeconds{-1};

    // Owned by the demux thread until it ends; freed by shutdown()/destruction after joining.
    AVFormatContext* format = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    std::thread demuxThread, videoThread, audioThread;

    ~Impl() { stopThreads(); }

    // ---- main-thread posting --------------------------------------------------------------
    void postMain(std::function<void(Impl&)> fn) {
        std::weak_ptr<Impl> weak = weak_from_this();
        base::RunLoop::main().post([weak, fn = std::move(fn)] {
            auto self = weak.lock();
            if (!self || self->shut) return;
            fn(*self);
        });
    }
    void notify(const char* name, base::Value info = {}) {
        base::NotificationCenter::defaultCenter().post(name, std::move(info), identity);
    }
    void setLoadState(unsigned state) {
        loadState = state;
        notify(MediaPlayerLoadStateDidChangeNotification);
    }
    void setPlaybackState(int state) {
        if (playbackState == state) return;
        playbackState = state;
        notify(MediaPlayerPlaybackStateDidChangeNotification);
    }
    void finishOnMain(int reason, const std::string& error) {
        if (finished) return;
        finished = true;
        setPlaybackState(MediaPlaybackStateStopped);
        base::Value info = base::Value::object();
        info[MediaPlayerPlaybackDidFinishReasonUserInfoKey] = reason;
        if (!error.empty()) info["error"] = error;
        notify(MediaPlayerPlaybackDidFinishNotification, std::move(info));
    }

    // ---- clock (callers hold `mutex`) -----------------------------------------------------
    bool clockRunning() const { return threadPrepared && playRequested && !paused && !stalled; }
    void clockUpdate(double now) {
        double dt = std::max(0.0, now - clockMarkWall);
        clockMarkWall = now;
        if (!clockRunning()) return;
        if (audioMaster) {
            if (sinkHasData) sinkConsumed = std::min<double>(sinkWritten, sinkConsumed + dt * sinkRate);
        } else if (extStarted) {
            extTime += dt;
        }
    }
    // Media time of what is being heard/seen; NAN before the clock has a reference.
    double clockTime(double now) {
        clockUpdate(now);
        if (audioMaster) return sinkHasData ? sinkPtsEnd - (sinkWritten - sinkConsumed) / sinkRate : NAN;
        return extStarted ? extTime : NAN;
    }
    bool underrun(double now) {
        clockUpdate(now);
        if (audioMaster) return sinkHasData && sinkConsumed >= sinkWritten;
        return extStarted && extTime > lastVideoPts + 0.1;
    }

    // ---- threads --------------------------------------------------------------------------
    void stopThreads() {
        abort = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            cv.notify_all();
            spaceCv.notify_all();
            videoQueue.ready.notify_all();
            audioQueue.ready.notify_all();
        }
        if (demuxThread.joinable()) demuxThread.join();
        if (videoThread.joinable()) videoThread.join();
        if (audioThread.joinable()) audioThread.join();
        avcodec_free_context(&videoCodec);
        avcodec_free_context(&audioCodec);
        if (format) avformat_close_input(&format);
        videoQueue.clear();
        audioQueue.clear();
    }

    static int interruptCallback(void* opaque) {
        auto* self = static_cast<Impl*>(opaque);
        if (self->abort) return 1;
        double deadline = self->ioDeadline.load();
        return deadline > 0 && wallNow() > deadline ? 1 : 0;
    }

    void fail(const std::string& why) {
        base::log("MediaPlayer: " + why);
        {
            std::lock_guard<std::mutex> lock(mutex);
            demuxDone = true;
            demuxFailed = true;
            failure = why;
            videoDone = audioDone = true;
            finishPosted = true;
        }
        postMain([why](Impl& s) { s.finishOnMain(MediaFinishReasonPlaybackError, why); });
    }

    AVCodecContext* openDecoder(AVStream* stream, bool video) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) return nullptr;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return nullptr;
        if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
            avcodec_free_context(&ctx);
            return nullptr;
        }
        ctx->pkt_timebase = stream->time_base;
        if (video) {
            int threads = options.videoThreads;
            AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (threads <= 0)
                threads = MediaPlayer::videoThreadsFor(ctx->width, ctx->height,
                                                       rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0);
            ctx->thread_count = threads;
            // Frame threads hold back one picture per thread: a live start would wait for them.
            ctx->thread_type = FF_THREAD_SLICE;
        } else {
            ctx->thread_count = 1;
        }
        if (avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return nullptr;
        }
        return ctx;
    }

    bool queuesFull() {
        if (videoQueue.bytes + audioQueue.bytes > 16u * 1024 * 1024) return true;
        bool any = false;
        for (PacketQueue* q : {&videoQueue, &audioQueue}) {
            bool present = (q == &videoQueue) ? videoIndex >= 0 : audioIndex >= 0;
            if (!present) continue;
            any = true;
            if (q->seconds() < options.maxBufferSeconds) return false;
        }
        return any;
    }

    void runDemux() {
        AVDictionary* opts = nullptr;
        av_dict_set_int(&opts, "rw_timeout", static_cast<int64_t>(options.readTimeout * 1e6), 0);
        // Probing for a frame rate waits for 20 frames of a live source; timestamps carry the timing.
        av_dict_set(&opts, "fpsprobesize", "0", 0);
        format = avformat_alloc_context();
        if (!format) return fail("out of memory");
        format->interrupt_callback = {&Impl::interruptCallback, this};
        ioDeadline = wallNow() + options.openTimeout;
        int ret = avformat_open_input(&format, url.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (ret < 0) {
            format = nullptr;  // freed by avformat_open_input on failure
            if (abort) return;
            return fail("cannot open " + MediaPlayer::maskedURL(url) + ": " + avError(ret));
        }
        ret = avformat_find_stream_info(format, nullptr);
        if (abort) return;
        if (ret < 0) return fail("cannot read stream info: " + avError(ret));
        ioDeadline = 0;

        int vIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        int aIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (vIndex >= 0) {
            // A size not known yet (0) is left to the decoder.
            const AVCodecParameters* par = format->streams[vIndex]->codecpar;
            if (par->width > 0 && par->height > 0 && !MediaPlayer::pictureSizeSupported(par->width, par->height))
                return fail("picture size " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                            " is past what this device decodes (" + std::to_string(kMaxPictureLongSide) + "x" +
                            std::to_string(kMaxPictureShortSide) + ")");
        }
        if (vIndex >= 0) {
            videoCodec = openDecoder(format->streams[vIndex], true);
            if (!videoCodec) vIndex = -1;
        }
        if (aIndex >= 0) {
            audioCodec = openDecoder(format->streams[aIndex], false);
            if (!audioCodec) aIndex = -1;
        }
        if (vIndex < 0 && aIndex < 0) return fail("no decodable stream in " + MediaPlayer::maskedURL(url));

        int w = vIndex >= 0 ? videoCodec->width : 0, h = vIndex >= 0 ? videoCodec->height : 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            videoIndex = vIndex;
            audioIndex = aIndex;
            audioMaster = aIndex >= 0;
            if (aIndex >= 0) {
                sinkRate = audioCodec->sample_rate > 0 ? audioCodec->sample_rate : 48000;
                audioQueue.timeBase = format->streams[aIndex]->time_base;
                audioDone = false;
            }
            if (vIndex >= 0) {
                videoQueue.timeBase = format->streams[vIndex]->time_base;
                AVRational rate = format->streams[vIndex]->avg_frame_rate;
                if (rate.num > 0 && rate.den > 0) videoFrameStep = 1.0 / av_q2d(rate);
                videoDone = false;
            }
            if (abort) return;
            if (vIndex >= 0) videoThread = std::thread([this] { runVideo(); });
            if (aIndex >= 0) audioThread = std::thread([this] { runAudio(); });
        }
        postMain([w, h, vIndex, aIndex](Impl& s) {
            s.width = w;
            s.height = h;
            s.videoPresent = vIndex >= 0;
            s.audioPresent = aIndex >= 0;
            if (vIndex >= 0) s.notify(MediaPlayerVideoDecoderOpenNotification);
        });

        bool failed = false, lastPacketTruncated = false;
        std::string why;
        while (!abort) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                spaceCv.wait(lock, [&] { return abort || !queuesFull(); });
                if (abort) break;
            }
            AVPacket* packet = av_packet_alloc();
            ioDeadline = wallNow() + options.readTimeout;
            ret = av_read_frame(format, packet);
            ioDeadline = 0;
            if (ret < 0) {
                av_packet_free(&packet);
                if (abort) break;
                bool live = !format->pb || !(format->pb->seekable & AVIO_SEEKABLE_NORMAL);
                if (ret == AVERROR_EOF && lastPacketTruncated) {
                    // The source went away in the middle of a packet: lost, not ended.
                    failed = true;
                    why = "stream cut off mid-packet";
                } else if (ret == AVERROR_EOF && live) {
                    // A live source has no end of its own: its input stopping means the stream was lost
                    // (a server that dies closes the connection just as one that finishes does).
                    failed = true;
                    why = "live stream ended";
                } else if (ret != AVERROR_EOF) {
                    failed = true;
                    why = ret == AVERROR_EXIT ? "no data for " + std::to_string(options.readTimeout) + " s"
                                              : avError(ret);
                }
                break;
            }
            lastPacketTruncated = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
            std::lock_guard<std::mutex> lock(mutex);
            if (packet->stream_index == videoIndex) {
                ++videoPacketsRead;
                videoQueue.bytes += packet->size;
                videoQueue.packets.push_back(packet);
            } else if (packet->stream_index == audioIndex) {
                ++audioPacketsRead;
                audioQueue.bytes += packet->size;
                audioQueue.packets.push_back(packet);
            } else {
                av_packet_free(&packet);
                continue;
            }
            (packet->stream_index == videoIndex ? videoQueue : audioQueue).ready.notify_one();
        }
        if (abort) return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            demuxDone = true;
            demuxFailed = failed;
            failure = why;
            // No more data can come: playback stalls on what is buffered, then finishes with an error.
            // Posted before the end is queued, so it always precedes the finish.
            if (failed && threadPrepared && !stallReported) {
                stallReported = true;
                postMain([](Impl& s) { s.setLoadState(MediaLoadStateStalled); });
            }
            videoQueue.packets.push_back(nullptr);
            audioQueue.packets.push_back(nullptr);
            videoQueue.ready.notify_all();
            audioQueue.ready.notify_all();
            cv.notify_all();
        }
        if (failed) base::log("MediaPlayer: input lost: " + why);
    }

    // Takes the next packet of a stream; waits for data, and when the stream is the clock's and runs
    // dry, reports the stall and holds the clock until enough is buffered again.
    // Returns false on abort; `packet` is null at the end of input.
    bool pop(PacketQueue& queue, bool master, AVPacket*& packet) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (abort) return false;
            if (master) maybeResume();
            if (!queue.packets.empty()) {
                packet = queue.packets.front();
                queue.packets.pop_front();
                if (packet) queue.bytes -= packet->size;
                spaceCv.notify_one();
                return true;
            }
            if (master && !stalled && !demuxDone && threadPrepared && playRequested && !paused && underrun(wallNow())) {
                stalled = true;
                if (!stallReported) {
                    stallReported = true;
                    postMain([](Impl& s) { s.setLoadState(MediaLoadStateStalled); });
                }
                continue;
            }
            queue.ready.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    // Leaves a stall, or the buffering at start, once enough is buffered ahead of the clock.
    // Caller holds `mutex`.
    void maybeResume() {
        if (!stalled) return;
        PacketQueue& queue = audioMaster ? audioQueue : videoQueue;
        double ahead = queue.seconds();
        if (audioMaster) ahead += (sinkWritten - sinkConsumed) / sinkRate;
        bool ended = demuxDone || std::find(queue.packets.begin(), queue.packets.end(), nullptr) != queue.packets.end();
        if (!ended && ahead < (startBuffering ? options.startBufferSeconds : options.resumeBufferSeconds)) return;
        clockUpdate(wallNow());
        stalled = false;
        // Input that ended in failure plays out what is left without announcing a recovery.
        if (!startBuffering && !demuxFailed) {
            stallReported = false;
            postMain([](Impl& s) { s.setLoadState(MediaLoadStatePlayable | MediaLoadStatePlaythroughOK); });
        }
        startBuffering = false;
        cv.notify_all();
    }

    void markPrepared() {
        std::lock_guard<std::mutex> lock(mutex);
        if (threadPrepared) return;
        threadPrepared = true;
        // A little is buffered before the clock runs, so arrival jitter of a live source does not stall.
        stalled = true;
        startBuffering = true;
        clockMarkWall = wallNow();
        cv.notify_all();
        postMain([](Impl& s) {
            s.prepared = true;
            s.notify(MediaPlayerIsPreparedToPlayDidChangeNotification);
            s.setLoadState(MediaLoadStatePlayable | MediaLoadStatePlaythroughOK);
            bool play;
            {
                std::lock_guard<std::mutex> lock(s.mutex);
                play = s.playRequested && !s.paused;
            }
            if (play) s.setPlaybackState(MediaPlaybackStatePlaying);
        });
    }

    void streamDone(bool video) {
        bool all;
        int reason;
        std::string why;
        {
            std::lock_guard<std::mutex> lock(mutex);
            (video ? videoDone : audioDone) = true;
            all = videoDone && audioDone && !finishPosted;
            if (all) finishPosted = true;
            reason = demuxFailed ? MediaFinishReasonPlaybackError : MediaFinishReasonPlaybackEnded;
            why = failure;
            if (!demuxFailed && !threadPrepared) {
                reason = MediaFinishReasonPlaybackError;
                why = "stream ended before anything could be played";
            }
            cv.notify_all();
        }
        if (all) postMain([reason, why](Impl& s) { s.finishOnMain(reason, why); });
    }

    // Waits until the clock reaches `pts`. Returns how late the picture is (seconds), or NAN on abort.
    double waitForClock(double pts, bool first) {
        std::unique_lock<std::mutex> lock(mutex);
        double waitedSince = wallNow();
        for (;;) {
            if (abort) return NAN;
            if (first && !extStarted && !audioMaster) {
                extTime = pts;
                extStarted = true;
                clockMarkWall = wallNow();
            }
            double now = wallNow();
            double c = clockTime(now);
            if (std::isnan(c)) {
                // Audio is the clock but has not started: after a second without it, video runs alone.
                if (audioMaster && clockRunning() && now - waitedSince > 1.0) {
                    audioMaster = false;
                    extTime = pts;
                    extStarted = true;
                    clockMarkWall = now;
                    continue;
                }
                if (first) return 0;
                cv.wait_for(lock, std::chrono::milliseconds(10));
                continue;
            }
            double ahead = pts - c;
            if (first || ahead <= 0.002 || ahead > 2.0) return -ahead;  // > 2 s: a timestamp jump
            if (!clockRunning()) {
                if (!audioMaster) maybeResume();
                cv.wait_for(lock, std::chrono::milliseconds(20));
                continue;
            }
            // Pauses, stalls and shutdown wake it; the clock itself runs at a steady rate.
            cv.wait_for(lock, std::chrono::duration<double>(std::min(ahead, 0.1)));
        }
    }

    void runVideo() {
        AVFrame* frame = av_frame_alloc();
        MediaPlayerRgbaConverter rgba;
        PlayerFrame back;
        bool sawKey = false, shownAny = false;
        AVRational tb = videoQueue.timeBase;
        double step = videoFrameStep;
        double nextPts = 0;

        auto present = [&](AVFrame* f) -> bool {
            ++videoFramesDecoded;
            int64_t ts = f->best_effort_timestamp;
            double pts = ts != AV_NOPTS_VALUE ? ts * av_q2d(tb) : nextPts;
            nextPts = pts + step;
            if (!shownAny) {
                firstVideoFrameSeconds = wallNow() - prepareWall;
                markPrepared();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                lastVideoPts = pts;
            }
            double late = waitForClock(pts, !shownAny);
            if (std::isnan(late)) return false;
            if (shownAny && late > 0.1) {
                ++videoFramesDropped;
                return true;
            }
            shownAny = true;
            if (options.convertToRGBA) {
                const int stride = MediaPlayerRgbaConverter::strideFor(f->width);
                back.rgba.resize(static_cast<size_t>(stride) * f->height);
                if (!rgba.convert(*f, back.rgba.data(), stride)) return true;
                back.stride = stride;
            }
            back.width = f->width;
            back.height = f->height;
            back.pts = pts;
            frames->publish(back);
            ++videoFramesShown;
            return true;
        };

        // A single-threaded decoder measures what one thread manages, for the next stream's choice.
        bool measuring = videoCodec->thread_count == 1;
        double decodeCpu = 0, decodedPixels = 0;
        int measuredFrames = 0;
        bool running = true;
        while (running) {
            AVPacket* packet = nullptr;
            if (!pop(videoQueue, !audioMaster, packet)) break;
            if (packet && !sawKey && !(packet->flags & AV_PKT_FLAG_KEY)) {
                av_packet_free(&packet);
                continue;
            }
            if (packet) sawKey = true;
            double cpu0 = measuring ? threadCpuNow() : 0;
            int ret = avcodec_send_packet(videoCodec, packet);
            bool end = packet == nullptr;
            av_packet_free(&packet);
            if (ret < 0 && ret != AVERROR(EAGAIN) && !end) continue;  // a damaged packet: skip it
            while (avcodec_receive_frame(videoCodec, frame) == 0) {
                if (measuring) {
                    decodeCpu += threadCpuNow() - cpu0;
                    decodedPixels += double(frame->width) * frame->height;
                    if (++measuredFrames == 90) {
                        measuring = false;
                        if (decodeCpu > 0) gOneThreadPixelRate = decodedPixels / decodeCpu;
                    }
                }
                bool ok = present(frame);
                av_frame_unref(frame);
                if (measuring) cpu0 = threadCpuNow();  // presenting is not decoding
                if (!ok) {
                    running = false;
                    break;
                }
            }
            if (end) break;
        }
        av_frame_free(&frame);
        if (!abort) streamDone(true);
    }

    void runAudio() {
        AVFrame* frame = av_frame_alloc();
        SwrContext* swr = nullptr;
        std::vector<uint8_t> pcm;
        double nextPts = NAN;
        AVRational tb = audioQueue.timeBase;
        int rate = static_cast<int>(sinkRate);
        bool aborted = false;

        auto sink = [&](AVFrame* f) -> bool {
            ++audioFramesDecoded;
            if (!swr) {
                AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
                if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, rate, &f->ch_layout,
                                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
                    swr_init(swr) < 0) {
                    swr_free(&swr);
                }
            }
            int samples = f->nb_samples;
            if (swr) {
                int capacity = swr_get_out_samples(swr, f->nb_samples);
                pcm.resize(static_cast<size_t>(std::max(capacity, 0)) * 4);
                uint8_t* out[1] = {pcm.data()};
                int n = swr_convert(swr, out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
                if (n >= 0) samples = n;
            }
            double pts = f->pts != AV_NOPTS_VALUE ? f->pts * av_q2d(tb) : nextPts;
            if (std::isnan(pts)) pts = 0;
            nextPts = pts + static_cast<double>(samples) / rate;
            if (videoIndex < 0) markPrepared();

            // The null sink holds at most `capacity` ahead of what it has consumed. Once full it waits
            // until it is down to `refill` and then takes a few frames in one go: a wake-up per audio
            // frame costs more than decoding it.
            const double capacity = 0.15, refill = 0.08;
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                if (abort) return false;
                double now = wallNow();
                if (audioMaster) maybeResume();
                clockUpdate(now);
                double buffered = (sinkWritten - sinkConsumed) / sinkRate;
                if (!threadPrepared || (sinkHasData && buffered > capacity)) {
                    double wait = threadPrepared && clockRunning() ? std::min(buffered - refill, 0.1) : 0.02;
                    cv.wait_for(lock, std::chrono::duration<double>(std::max(wait, 0.001)));
                    continue;
                }
                break;
            }
            const bool ranDry = sinkHasData && sinkConsumed >= sinkWritten;
            if (ranDry) clockMarkWall = wallNow();  // restart after underrun
            // A picture may be waiting for the clock to start or to move again.
            const bool clockStarts = !sinkHasData || ranDry;
            sinkWritten += samples;
            sinkPtsEnd = nextPts;
            sinkHasData = true;
            if (clockStarts) cv.notify_all();
            return true;
        };

        while (!aborted) {
            AVPacket* packet = nullptr;
            if (!pop(audioQueue, audioMaster, packet)) {
                aborted = true;
                break;
            }
            bool end = packet == nullptr;
            int ret = avcodec_send_packet(audioCodec, packet);
            av_packet_free(&packet);
            if (ret < 0 && ret != AVERROR(EAGAIN) && !end) continue;
            while (avcodec_receive_frame(audioCodec, frame) == 0) {
                bool ok = sink(frame);
                av_frame_unref(frame);
                if (!ok) {
                    aborted = true;
                    break;
                }
            }
            if (end) break;
        }
        // Let the sink play out what it holds.
        if (!aborted) {
            std::unique_lock<std::mutex> lock(mutex);
            while (!abort) {
                clockUpdate(wallNow());
                if (!sinkHasData || sinkConsumed >= sinkWritten || !threadPrepared) break;
                cv.wait_for(lock, std::chrono::milliseconds(10));
            }
        }
        av_frame_free(&frame);
        swr_free(&swr);
        if (!abort) streamDone(false);
    }
};

// ---- MediaPlayer -------------------------------------------------------------------------------

std::shared_ptr<MediaPlayer> MediaPlayer::create(const std::string& url, const MediaPlayerOptions& options) {
    if (url.empty() || url.find_first_not_of(" \t\r\n") == std::string::npos) return nullptr;
    if (url.find('\0') != std::string::npos) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->url = url;
    impl->options = options;
    std::shared_ptr<MediaPlayer> player(new MediaPlayer(std::move(impl)));
    player->impl_->identity = player.get();
    player->impl_->view = MediaPlayerView::create(player->impl_->frames);
    return player;
}

MediaPlayer::MediaPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaPlayer::~MediaPlayer() {
    impl_->shut = true;
    impl_->stopThreads();
}

const std::string& MediaPlayer::url() const { return impl_->url; }

std::string MediaPlayer::maskedURL(const std::string& url) {
    size_t tail = url.find_first_of("?#");
    std::string path = url.substr(0, tail);
    size_t scheme = path.find("://");
    size_t authorityEnd = scheme == std::string::npos ? 0 : path.find('/', scheme + 3);
    size_t slash = path.rfind('/');
    std::string out = path;
    if (authorityEnd != std::string::npos && slash != std::string::npos && slash >= authorityEnd &&
        slash + 1 < path.size())
        out = path.substr(0, slash + 1) + "***";
    if (tail != std::string::npos) out += url[tail] + std::string("***");
    return out;
}
const MediaPlayerOptions& MediaPlayer::options() const { return impl_->options; }
std::shared_ptr<MediaPlayerView> MediaPlayer::view() const { return impl_->view; }
void MediaPlayer::setScalingMode(MediaScalingMode mode) { impl_->view->setScalingMode(mode); }
MediaScalingMode MediaPlayer::scalingMode() const { return impl_->view->scalingMode(); }

void MediaPlayer::prepareToPlay() {
    Impl& s = *impl_;
    if (s.started || s.shut) return;
    s.started = true;
    s.prepareWall = wallNow();
    s.demuxThread = std::thread([&s] { s.runDemux(); });
}

void MediaPlayer::play() {
    Impl& s = *impl_;
    if (s.shut || s.finished) return;
    if (!s.started) prepareToPlay();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.clockUpdate(wallNow());
        s.playRequested = true;
        s.paused = false;
        s.cv.notify_all();
    }
    if (s.prepared) {
        s.playbackState = MediaPlaybackStatePlaying;
        s.postMain([](Impl& s) { s.notify(MediaPlayerPlaybackStateDidChangeNotification); });
    }
}

void MediaPlayer::pause() {
    Impl& s = *impl_;
    if (s.shut || s.finished) return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.clockUpdate(wallNow());
        s.paused = true;
        s.cv.notify_all();
    }
    if (s.playbackState != MediaPlaybackStatePaused) {
        s.playbackState = MediaPlaybackStatePaused;
        s.postMain([](Impl& s) { s.notify(MediaPlayerPlaybackStateDidChangeNotification); });
    }
}

void MediaPlayer::shutdown() {
    Impl& s = *impl_;
    if (s.shut) return;
    s.stopThreads();
    bool wasFinished = s.finished;
    s.finished = true;
    s.playbackState = MediaPlaybackStateStopped;
    s.shut = true;
    if (wasFinished) return;
    // Observers still registered hear that the user ended playback.
    std::weak_ptr<Impl> weak = s.weak_from_this();
    const void* identity = s.identity;
    base::RunLoop::main().post([weak, identity] {
        if (weak.expired()) return;
        auto& center = base::NotificationCenter::defaultCenter();
        center.post(MediaPlayerPlaybackStateDidChangeNotification, {}, identity);
        base::Value info = base::Value::object();
        info[MediaPlayerPlaybackDidFinishReasonUserInfoKey] = static_cast<int>(MediaFinishReasonUserExited);
        center.post(MediaPlayerPlaybackDidFinishNotification, std::move(info), identity);
    });
}

bool MediaPlayer::isPlaying() const { return impl_->playbackState == MediaPlaybackStatePlaying; }
bool MediaPlayer::isPreparedToPlay() const { return impl_->prepared; }
unsigned MediaPlayer::loadState() const { return impl_->loadState; }
int MediaPlayer::playbackState() const { return impl_->playbackState; }
int MediaPlayer::videoWidth() const { return impl_->width; }
int MediaPlayer::videoHeight() const { return impl_->height; }
bool MediaPlayer::hasAudio() const { return impl_->audioPresent; }
bool MediaPlayer::hasVideo() const { return impl_->videoPresent; }

double MediaPlayer::currentPlaybackTime() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    double t = impl_->clockTime(wallNow());
    return std::isnan(t) ? 0 : t;
}

MediaPlayer::Stats MediaPlayer::stats() const {
    Impl& s = *impl_;
    Stats st;
    st.videoPacketsRead = s.videoPacketsRead;
    st.audioPacketsRead = s.audioPacketsRead;
    st.videoFramesDecoded = s.videoFramesDecoded;
    st.videoFramesShown = s.videoFramesShown;
    st.videoFramesDropped = s.videoFramesDropped;
    st.audioFramesDecoded = s.audioFramesDecoded;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        st.audioSamplesConsumed = static_cast<uint64_t>(s.sinkConsumed);
    }
    st.firstVideoFrameSeconds = s.firstVideoFrameSeconds;
    return st;
}

} // namespace media
