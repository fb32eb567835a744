#pragma once
// The player's shared state and its threads, private to the player: MediaPlayer.cpp (the public
// face, on the main thread), MediaPlayerDemux.cpp (opening and reading the input),
// MediaPlayerVideo.cpp and MediaPlayerAudio.cpp (the two decoders) and MediaPlayerClock.cpp (the
// playback clock, buffering and the end of playback).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/PlayerFrameStore.h"

namespace media {

// The largest picture a phone decodes, either way up.
constexpr int kMaxPictureLongSide = 4096, kMaxPictureShortSide = 2304;

inline double wallNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline std::string avError(int code) {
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
    MediaLineState lineState = MediaLineState::Opening;
    bool lineUnanswered = false;

    // Shared with the threads, under `mutex`.
    std::mutex mutex;
    // Playback state and the clock. Packets and queue space have their own: a wake-up per packet for
    // every thread costs more CPU than the decoding of a small stream.
    std::condition_variable cv;
    std::condition_variable spaceCv;
    std::atomic<bool> abort{false};
    std::atomic<double> ioDeadline{0};
    // How far the line has come, told to the main thread once each.
    std::atomic<bool> lineAnswered{false}, lineCarriesMedia{false};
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
    // The demux thread is inside one of FFmpeg's opens, whose name lookup no interrupt breaks: a stop lets it go.
    bool opening = false;
    PacketQueue videoQueue, audioQueue;
    // Read unlocked by the audio thread: a late video stream sets it while sound plays.
    std::atomic<int> videoIndex{-1};
    int audioIndex = -1;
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
    // FFmpeg's own opener, which ioOpen wraps.
    int (*defaultIoOpen)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    // FFmpeg waited on, read or wrote a socket of the line: it asks the interrupt callback at each. Demux thread.
    bool linkTried = false;
    // FFmpeg's open of the line has begun. Demux thread.
    bool openBegun = false;
    // The demux thread holds this state too, which may so outlive its player.
    std::thread demuxThread, videoThread, audioThread;
    // Main thread: the demux thread was let go during an open.
    bool demuxLetGo = false;

    static inline std::atomic<long> live{0};
    Impl() { ++live; }
    // Runs once no thread holds the state: on the main thread, or last on a demux thread let go.
    ~Impl() {
        signalStop();
        joinAndFree();
        --live;
    }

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

    // Asks every thread to stop, joins them and frees what the demuxer opened (MediaPlayer.cpp). A demux thread
    // inside an open is let go instead, and what it may still use is freed with this state, which it holds.
    void stopThreads();
    // Tells every thread to stop; whether the demux thread is inside an open.
    bool signalStop();
    void joinAndFree();

    // ---- input (MediaPlayerDemux.cpp) -------------------------------------------------------
    static int interruptCallback(void* opaque);
    // Opens the line's connections (the first one, and a playlist's segments) through FFmpeg's own opener: the
    // first that opens is the line's answer.
    static int ioOpen(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options);
    // The line answered, or carries media: posted to the main thread once each.
    void lineReached(MediaLineState state);
    // Sound or picture streams have turned up in the input. Demux thread.
    bool mediaInInput() const;
    // Sets a deadline `seconds` from now; none for 0.
    void setIoDeadline(double seconds) { ioDeadline = seconds > 0 ? wallNow() + seconds : 0; }
    // Ends playback before anything plays: logged, and the finish posted with the reason.
    void fail(const std::string& why, bool unanswered = false);
    AVCodecContext* openDecoder(AVStream* stream, bool video);
    // Takes up the video stream whose decoder is `videoCodec` and starts its thread. Caller holds `mutex`.
    void startVideo(int index);
    // Tells the main thread the picture's decoder is open.
    void announceVideo();
    bool queuesFull();
    void runDemux();
    // Takes the next packet of a stream; waits for data, and when the stream is the clock's and runs
    // dry, reports the stall and holds the clock until enough is buffered again.
    // Returns false on abort; `packet` is null at the end of input.
    bool pop(PacketQueue& queue, bool master, AVPacket*& packet);

    // ---- clock, buffering and the end (MediaPlayerClock.cpp) -------------------------------
    // Leaves a stall, or the buffering at start, once enough is buffered ahead of the clock.
    // Caller holds `mutex`.
    void maybeResume();
    void markPrepared();
    void streamDone(bool video);
    // Waits until the clock reaches `pts`. Returns how late the picture is (seconds), or NAN on abort.
    double waitForClock(double pts, bool first);

    // ---- decoders (MediaPlayerVideo.cpp, MediaPlayerAudio.cpp) -----------------------------
    void runVideo();
    void runAudio();
};

} // namespace media
