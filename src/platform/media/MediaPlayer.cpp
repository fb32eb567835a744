/*
 * Provides the player's public calls over a shared Impl. create trims and checks the line.
 * prepareToPlay starts the demux thread, and that thread's closure holds the Impl by shared
 * pointer. play and pause bring the clock up to date and flip the paused flag under the Impl's
 * mutex, then post state notifications to the main run loop. shutdown and the destructor stop the
 * threads through stopThreads. stopThreads either detaches a demux thread still inside an open or
 * joins every thread and frees the codecs and stream at once.
 */
#include "platform/media/MediaPlayer.h"

#include "platform/media/MediaPlayerImpl.h"
#include "platform/media/MediaPlayerView.h"

#include "platform/base/Url.h"

namespace media {

const char* const MediaPlayerLoadStateDidChangeNotification = "MediaPlayerLoadStateDidChangeNotification";
const char* const MediaPlayerPlaybackStateDidChangeNotification = "MediaPlayerPlaybackStateDidChangeNotification";
const char* const MediaPlayerPlaybackDidFinishNotification = "MediaPlayerPlaybackDidFinishNotification";
const char* const MediaPlayerIsPreparedToPlayDidChangeNotification = "MediaPlayerIsPreparedToPlayDidChangeNotification";
const char* const MediaPlayerIsAirPlayVideoActiveDidChangeNotification =
    "MediaPlayerIsAirPlayVideoActiveDidChangeNotification";
const char* const MediaPlayerVideoDecoderOpenNotification = "MediaPlayerVideoDecoderOpenNotification";
const char* const MediaPlayerLineStateDidChangeNotification = "MediaPlayerLineStateDidChangeNotification";
const char* const MediaPlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

MediaPlayerOptions MediaPlayerOptions::defaultOptions() { return MediaPlayerOptions{}; }

bool MediaPlayer::pictureSizeSupported(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return std::max(width, height) <= kMaxPictureLongSide && std::min(width, height) <= kMaxPictureShortSide;
}

bool MediaPlayer::Impl::signalStop() {
    // abort is set before the lock is taken. The lock is still held while notifying, so a thread
    // that is about to wait sees abort instead of missing the wake-up.
    abort = true;
    std::lock_guard<std::mutex> lock(mutex);
    cv.notify_all();
    spaceCv.notify_all();
    videoQueue.ready.notify_all();
    audioQueue.ready.notify_all();
    // Past this no open starts: each looks at the abort under the lock.
    return opening;
}

void MediaPlayer::Impl::stopThreads() {
    // This covers the case where an open is in progress. The demux thread is let go, and
    // demuxLetGo keeps the joins and frees below from running on this thread.
    if (signalStop() && demuxThread.joinable()) {
        // A name lookup would hold the caller for as long as the resolver takes. The thread's own hold on this
        // state ends with it, and the destruction then joins the decoders and frees the stream.
        demuxThread.detach();
        demuxLetGo = true;
    }
    if (!demuxLetGo) joinAndFree();
}

void MediaPlayer::Impl::joinAndFree() {
    // All threads are joined before the codec contexts and the format context are freed, because
    // those threads use them.
    if (demuxThread.joinable()) demuxThread.join();
    if (videoThread.joinable()) videoThread.join();
    if (audioThread.joinable()) audioThread.join();
    avcodec_free_context(&videoCodec);
    avcodec_free_context(&audioCodec);
    if (format) avformat_close_input(&format);
    videoQueue.clear();
    audioQueue.clear();
}

// ---- MediaPlayer -------------------------------------------------------------------------------

std::shared_ptr<MediaPlayer> MediaPlayer::create(const std::string& url, const MediaPlayerOptions& options) {
    // A room's line may come with whitespace at its ends, which FFmpeg would ask an HTTP server for as part of the
    // path; the player opens the line without it, whatever its scheme.
    const std::string_view line = base::trimLineEnds(url);
    // An empty line gives no player, and so does a line with a NUL byte in it.
    if (line.empty() || line.find('\0') != std::string_view::npos) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->url = line;
    impl->options = options;
    std::shared_ptr<MediaPlayer> player(new MediaPlayer(std::move(impl)));
    // The raw MediaPlayer pointer is the object every notification is posted with.
    player->impl_->identity = player.get();
    player->impl_->view = MediaPlayerView::create(player->impl_->frames);
    return player;
}

MediaPlayer::MediaPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MediaPlayer::~MediaPlayer() {
    // shut is set before stopping, so a later prepareToPlay or play does nothing.
    impl_->shut = true;
    impl_->stopThreads();
    // The state may end on an opening thread let go: the view, a UI object, goes here on the main thread.
    impl_->view.reset();
}

long MediaPlayer::liveCount() { return Impl::live; }

const std::string& MediaPlayer::url() const { return impl_->url; }

std::string MediaPlayer::maskedURL(const std::string& url) {
    size_t tail = url.find_first_of("?#");
    std::string path = url.substr(0, tail);
    size_t scheme = path.find("://");
    // With no scheme, authorityEnd is 0, so any slash in the path may start the masked segment.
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
    // The demux thread starts at most once, and never after shutdown.
    if (s.started || s.shut) return;
    s.started = true;
    s.prepareWall = wallNow();
    // The closure holds the Impl by shared pointer, so the state outlives the MediaPlayer if the
    // thread is let go.
    s.demuxThread = std::thread([self = impl_] { self->runDemux(); });
}

void MediaPlayer::play() {
    Impl& s = *impl_;
    if (s.shut || s.finished) return;
    if (!s.started) prepareToPlay();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // The clock is brought up to now before paused changes, under the same lock that the
        // decoding threads wait on.
        s.clockUpdate(wallNow());
        s.playRequested = true;
        s.paused = false;
        s.cv.notify_all();
    }
    // The Playing state is posted only once the stream is prepared. Before that, the request is
    // only recorded in playRequested.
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
    // The change is posted only when the state actually changes, so repeated pause() calls post
    // nothing further.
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
    // If playback had already finished, its finish was reported before, and nothing is posted
    // twice.
    if (wasFinished) return;
    // Observers still registered hear that the user ended playback.
    std::weak_ptr<Impl> weak = s.weak_from_this();
    const void* identity = s.identity;
    base::RunLoop::main().post([weak, identity] {
        // If the Impl is gone by the time the main loop runs this, nothing is posted. identity is
        // copied because the player itself may be gone by then.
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
MediaLineState MediaPlayer::lineState() const { return impl_->lineState; }
bool MediaPlayer::lineUnanswered() const { return impl_->lineUnanswered; }

double MediaPlayer::currentPlaybackTime() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    double t = impl_->clockTime(wallNow());
    // The clock reads NaN until it has a time, and that is reported as 0.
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
        // Only sinkConsumed is read under the mutex. The other counters are copied without it.
        st.audioSamplesConsumed = static_cast<uint64_t>(s.sinkConsumed);
    }
    st.firstVideoFrameSeconds = s.firstVideoFrameSeconds;
    return st;
}

} // namespace media
