#pragma once
// Media player for network streams (HTTP-FLV, RTMP, files) on FFmpeg. Streams in FLV, HLS or MPEG-TS open; any
// other format ends as a stream that cannot be opened.
// Demuxing, video decoding and audio decoding each run on their own thread; audio is decoded and
// consumed by a null sink at real-time rate, and that sink is the clock video frames are shown on.
// State changes are posted to the main run loop as base::NotificationCenter notifications whose
// object is the player (MediaPlayer*). Every blocking FFmpeg call is bounded by an interrupt
// callback, so shutdown() returns promptly whatever the network does; the one nothing breaks, an open's name lookup,
// is left to its thread, which ends the player's work when it returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Value.h"

namespace media {

class MediaPlayerView;

// Load state bits.
enum MediaLoadState : unsigned {
    MediaLoadStateUnknown = 0,
    MediaLoadStatePlayable = 1,
    MediaLoadStatePlaythroughOK = 2,
    MediaLoadStateStalled = 4,
};

enum MediaPlaybackState : int {
    MediaPlaybackStateStopped = 0,
    MediaPlaybackStatePlaying = 1,
    MediaPlaybackStatePaused = 2,
    MediaPlaybackStateInterrupted = 3,
    MediaPlaybackStateSeekingForward = 4,
    MediaPlaybackStateSeekingBackward = 5,
};

enum MediaFinishReason : int {
    MediaFinishReasonPlaybackEnded = 0,
    MediaFinishReasonPlaybackError = 1,
    MediaFinishReasonUserExited = 2,
};

enum class MediaScalingMode { None, AspectFit, AspectFill, Fill };

// How far the line has come: still opening; answered (its connection opened: an HTTP reply's head with success,
// nothing of the media yet; FFmpeg opens an RTMP play only once its first media or metadata is in); carrying media
// (its first sound or picture data is in).
enum class MediaLineState { Opening, Answered, CarriesMedia };

// Notification names (object: the MediaPlayer*).
extern const char* const MediaPlayerLoadStateDidChangeNotification;
extern const char* const MediaPlayerPlaybackStateDidChangeNotification;
// userInfo: { MediaPlayerPlaybackDidFinishReasonUserInfoKey: reason, "error": text when reason is 1 }
extern const char* const MediaPlayerPlaybackDidFinishNotification;
extern const char* const MediaPlayerIsPreparedToPlayDidChangeNotification;
// Never posted here (there is no external display); declared for observers.
extern const char* const MediaPlayerIsAirPlayVideoActiveDidChangeNotification;
extern const char* const MediaPlayerVideoDecoderOpenNotification;
// Posted as lineState() moves on, once for each state reached.
extern const char* const MediaPlayerLineStateDidChangeNotification;
extern const char* const MediaPlayerPlaybackDidFinishReasonUserInfoKey;

// The option set of one player. defaultOptions() is what the application starts from.
struct MediaPlayerOptions {
    static MediaPlayerOptions defaultOptions();

    // Asked-for hardware video decoding. There is no hardware decoder here: the choice is recorded
    // and decoding is in software either way.
    bool hardwareDecoding = false;
    // Opening (connect, headers, stream probing) gives up after this many seconds.
    double openTimeout = 8.0;
    // A read or write that makes no progress for this long is an error.
    double readTimeout = 5.0;
    // Either at 0: no limit of the player's own; whoever owns it bounds the wait by shutting it down.
    // Demuxed data buffered ahead of the clock, per stream, before the demuxer waits.
    double maxBufferSeconds = 3.0;
    // Buffered media needed before the clock first runs, and to leave the stalled state.
    double startBufferSeconds = 0.3;
    double resumeBufferSeconds = 0.5;
    // Decoder threads for video (0: as many as the stream's pixel rate needs, by what one thread
    // decodes on this machine, capped at 4).
    int videoThreads = 0;
    // Converting decoded pictures to RGBA for the view; off only for measurements of decoding alone.
    bool convertToRGBA = true;
    // Local files (paths and file: addresses) open as well as network streams. A room's line never does: only
    // tests and measurements ask.
    bool allowLocalFiles = false;
};

class MediaPlayer : public std::enable_shared_from_this<MediaPlayer> {
public:
    // An empty or unusable URL gives no player. Whitespace at the URL's ends is cut off: it is no part of the line.
    static std::shared_ptr<MediaPlayer> create(const std::string& url, const MediaPlayerOptions& options);
    ~MediaPlayer();

    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The line it opens: the URL it was made with, without the whitespace at its ends.
    const std::string& url() const;
    const MediaPlayerOptions& options() const;
    // A play URL fit for a log line: the stream name (last path segment, which carries the stream
    // key) and any query or fragment become "***"; scheme, host and application stay.
    static std::string maskedURL(const std::string& url);
    // Video decoder threads chosen for a stream of this size and rate (options.videoThreads 0).
    static int videoThreadsFor(int width, int height, double framesPerSecond);
    // Whether a picture of this size is one a phone decodes: up to 4096 x 2304, either way up. A
    // stream past it is refused when it opens (its frames alone would take hundreds of megabytes).
    static bool pictureSizeSupported(int width, int height);

    // The picture of this player (a ui::View).
    std::shared_ptr<MediaPlayerView> view() const;
    void setScalingMode(MediaScalingMode mode);
    MediaScalingMode scalingMode() const;

    // Starts opening the stream on the player's threads; once prepared it plays if play() was asked.
    void prepareToPlay();
    void play();
    void pause();
    // Stops every thread and releases the stream; returns within about a second. Posts the stopped
    // state and finish reason 2 unless playback had already finished. The player cannot be restarted.
    // During an open (which may be looking a host name up) it returns at once: the opening thread goes on alone,
    // posts nothing, and releases the stream when its open returns.
    void shutdown();

    bool isPlaying() const;
    bool isPreparedToPlay() const;
    unsigned loadState() const;
    int playbackState() const;

    // Main-thread view of the stream, after preparing.
    int videoWidth() const;
    int videoHeight() const;
    bool hasAudio() const;
    bool hasVideo() const;
    MediaLineState lineState() const;
    // After a finish: the line never answered. Its connect ran out of time (FFmpeg's own bound, or the open's) or
    // could not be made (no route to the host), or the open failed before reaching the network at all (the host's
    // name not found), or the line was turned away before any open (a scheme this player does not play, schemes
    // being read in lower case only, or an RTMP line that is not an address). A refused connect or play, an HTTP
    // error status, or a failure once the link carried data is an answer. With several addresses for the host, only
    // the last one tried tells.
    bool lineUnanswered() const;
    // Seconds on the playback clock (media time of what is being heard/seen).
    double currentPlaybackTime() const;

    // Counters (any thread).
    struct Stats {
        uint64_t videoPacketsRead = 0;
        uint64_t audioPacketsRead = 0;
        uint64_t videoFramesDecoded = 0;
        uint64_t videoFramesShown = 0;
        uint64_t videoFramesDropped = 0;
        uint64_t audioFramesDecoded = 0;
        uint64_t audioSamplesConsumed = 0;
        // Seconds from prepareToPlay() to the first decoded video picture (negative until then).
        double firstVideoFrameSeconds = -1;
    };
    Stats stats() const;

    // Players' states still held, by a player or by an opening thread let go.
    static long liveCount();
    // Runs on the opening thread where an open of the line looks its host up (before FFmpeg's open, which does).
    // Tests hold it to stand for a resolver that does not answer. Empty: none.
    static void setLookupHookForTesting(std::function<void()> hook);

    struct Impl;

private:
    explicit MediaPlayer(std::unique_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;
};

} // namespace media
