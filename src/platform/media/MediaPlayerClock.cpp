#include "platform/media/MediaPlayerImpl.h"

namespace media {

void MediaPlayer::Impl::maybeResume() {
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

void MediaPlayer::Impl::markPrepared() {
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

void MediaPlayer::Impl::streamDone(bool video) {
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

double MediaPlayer::Impl::waitForClock(double pts, bool first) {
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

} // namespace media
