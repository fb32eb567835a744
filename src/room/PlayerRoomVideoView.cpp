/*
 * Hosts a media player's picture inside a view and relays the player's notifications to a weakly
 * held delegate. Decoding options come from the stored soft-decoding setting, read at construction
 * and again whenever they have been cleared. setupPlayerWithUrl builds the player and its picture,
 * registration subscribes to six player notifications, and beginPlaying starts playback.
 * endPlaying undoes all of these and clears the options, so the next setup reads the setting
 * afresh. The idle timer is disabled when notifications are registered and enabled again by
 * endPlaying.
 */
#include "room/PlayerRoomVideoView.h"

#include "platform/base/Log.h"
#include "platform/media/MediaPlayerView.h"
#include "platform/ui/Application.h"
#include "room/PlayManager.h"

using namespace media;

PlayerRoomVideoView::PlayerRoomVideoView(const ui::Rect& frame) : ui::View(frame) { setVideoDecoding(); }

PlayerRoomVideoView::~PlayerRoomVideoView() {
    // Observers are removed before the player shuts down because their handlers capture this.
    removePlayerRoomVideoViewNotification();
    if (player) player->shutdown();
}

void PlayerRoomVideoView::initWithPlayerUrl(const std::string& url) {
    // A player still running here would keep playing unseen and unstoppable: end it first.
    if (player) endPlaying();
    // endPlaying clears the options, so here they are read from the setting again.
    if (!playerOptions) setVideoDecoding();
    setupPlayerWithUrl(url);
    registPlayerRoomVideoViewNotification();
    beginPlaying();
}

void PlayerRoomVideoView::setVideoDecoding() {
    MediaPlayerOptions options = MediaPlayerOptions::defaultOptions();
    options.hardwareDecoding = !PlayManager::getSoftDecoding();
    playerOptions = options;
}

void PlayerRoomVideoView::setupPlayerWithUrl(const std::string& url) {
    if (!playerOptions) setVideoDecoding();
    // When creation fails, player stays null; beginPlaying and pausePlaying then do nothing, and
    // fromCurrentPlayer rejects every notification.
    player = MediaPlayer::create(url, *playerOptions);
    if (!player) {
        base::log("PlayerRoomVideoView: no stream URL, no player");
        return;
    }
    auto picture = player->view();
    picture->setBackgroundColor(ui::Color::black());
    // The picture fills the view's current bounds, and the autoresizing mask keeps it filling them
    // when the view resizes.
    picture->setFrame({0, 0, width(), height()});
    picture->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    player->setScalingMode(MediaScalingMode::AspectFit);
    addSubview(picture);
}

void PlayerRoomVideoView::beginPlaying() {
    if (!player) return;
    player->prepareToPlay();
    player->play();
}

void PlayerRoomVideoView::pausePlaying() {
    // Toggles: a playing player pauses, and any other state resumes playback.
    if (!player) return;
    if (player->isPlaying())
        player->pause();
    else
        player->play();
}

void PlayerRoomVideoView::refreshPlayingWithUrl(const std::string& url) {
    endPlaying();
    // The options are rebuilt unconditionally, so a changed decoding setting takes effect on
    // refresh.
    setVideoDecoding();
    setupPlayerWithUrl(url);
    registPlayerRoomVideoViewNotification();
    beginPlaying();
}

void PlayerRoomVideoView::getPlayerContentUrlAndRefresh(const std::string& url) { refreshPlayingWithUrl(url); }

void PlayerRoomVideoView::endPlaying() {
    if (player) player->shutdown();
    removePlayerRoomVideoViewNotification();
    if (player) player->view()->removeFromSuperview();
    // Clearing the options makes the next setup read the decoding setting again.
    player.reset();
    playerOptions.reset();
    // No room plays any more: the screen may dim again.
    ui::Application::shared().setIdleTimerDisabled(false);
}

bool PlayerRoomVideoView::fromCurrentPlayer(const base::Notification& n) const {
    // The sender is matched by pointer, so notifications from a player that has been replaced or
    // shut down are dropped, and the handlers can use player without a null check.
    return player && n.object == player.get();
}

void PlayerRoomVideoView::registPlayerRoomVideoViewNotification() {
    ui::Application::shared().setIdleTimerDisabled(true);
    // Registering twice removes the earlier observers first, so each notification reaches its
    // handler once.
    if (observing_) removePlayerRoomVideoViewNotification();
    observing_ = true;
    auto& center = base::NotificationCenter::defaultCenter();
    auto on = [this, &center](const char* name, void (PlayerRoomVideoView::*handler)(const base::Notification&)) {
        // Each observer keeps this and the handler's member pointer, and calls through only for
        // the current player.
        center.addObserver(this, name, [this, handler](const base::Notification& n) {
            if (fromCurrentPlayer(n)) (this->*handler)(n);
        });
    };
    on(MediaPlayerLoadStateDidChangeNotification, &PlayerRoomVideoView::loadStateDidChange);
    on(MediaPlayerPlaybackStateDidChangeNotification, &PlayerRoomVideoView::moviePlayBackStateDidChange);
    on(MediaPlayerPlaybackDidFinishNotification, &PlayerRoomVideoView::moviePlayBackDidFinish);
    on(MediaPlayerIsPreparedToPlayDidChangeNotification, &PlayerRoomVideoView::mediaIsPreparedToPlayDidChange);
    on(MediaPlayerIsAirPlayVideoActiveDidChangeNotification,
       &PlayerRoomVideoView::moviePlayIsAirPlayVideoActiveDidChange);
    on(MediaPlayerVideoDecoderOpenNotification, &PlayerRoomVideoView::moviePlayVideoDecodeOpenNoti);
}

void PlayerRoomVideoView::removePlayerRoomVideoViewNotification() {
    observing_ = false;
    // Observers are removed by name for this object, matching the six names registered.
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name :
         {MediaPlayerLoadStateDidChangeNotification, MediaPlayerPlaybackStateDidChangeNotification,
          MediaPlayerPlaybackDidFinishNotification, MediaPlayerIsPreparedToPlayDidChangeNotification,
          MediaPlayerIsAirPlayVideoActiveDidChangeNotification, MediaPlayerVideoDecoderOpenNotification})
        center.removeObserver(this, name);
}

void PlayerRoomVideoView::loadStateDidChange(const base::Notification&) {
    unsigned state = player->loadState();
    if (auto d = delegate.lock()) d->playerViewLoadStateDidChange(*this, state);
}

void PlayerRoomVideoView::moviePlayBackStateDidChange(const base::Notification&) {
    int state = player->playbackState();
    if (auto d = delegate.lock()) d->playerViewPlayState(*this, state);
}

void PlayerRoomVideoView::moviePlayBackDidFinish(const base::Notification& n) {
    // The finish reason is read as an integer from the notification's user info under the
    // finish-reason key.
    int reason = static_cast<int>(base::intValue(base::member(n.userInfo, MediaPlayerPlaybackDidFinishReasonUserInfoKey)));
    if (auto d = delegate.lock()) d->playerViewMoviePlayBackDidFinish(*this, reason);
}

void PlayerRoomVideoView::mediaIsPreparedToPlayDidChange(const base::Notification&) {
    // This handler and the two after it only log.
    base::log("mediaIsPreparedToPlayDidChange");
}

void PlayerRoomVideoView::moviePlayIsAirPlayVideoActiveDidChange(const base::Notification&) {
    base::log("moviePlayIsAirPlayVideoActiveDidChange");
}

void PlayerRoomVideoView::moviePlayVideoDecodeOpenNoti(const base::Notification&) {
    base::log("moviePlayVideoDecodeOpenNoti");
}
