/*
 * Holds the stream room's video view, sized to fill this view and follow its bounds, and passes
 * calls and reports through it. initWithFrame sets the URL and then starts the player, so the URL
 * must be in place before setupPlayerView runs. Load, play-state and finish reports from the inner
 * view go to this view's own delegate.
 */
#include "phonelive/StreamPlayerView.h"

#include "platform/base/Format.h"
#include "platform/base/Log.h"

StreamPlayerView::StreamPlayerView(const ui::Rect& frame) : ui::View(frame) {
    video_ = std::make_shared<PlayerRoomVideoView>(bounds());
    video_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    addSubview(video_);
}

StreamPlayerView::~StreamPlayerView() { base::log("-[StreamPlayerView dealloc]"); }

// The URL is stored before setupPlayerView, which reads it to start the player.
std::shared_ptr<StreamPlayerView> StreamPlayerView::initWithFrame(const ui::Rect& frame, const std::string& playUrl) {
    auto view = std::make_shared<StreamPlayerView>(frame);
    view->url = playUrl;
    view->setFrame(frame);
    view->setupPlayerView();
    return view;
}

std::string StreamPlayerView::loggedURL(const std::string& url) {
    return url.substr(0, url.find_first_of("?#"));
}

void StreamPlayerView::setupPlayerView() {
    // Set before the player starts, so its reports reach this view.
    video_->delegate = std::dynamic_pointer_cast<PlayerRoomVideoViewDelegate>(self());
    base::log(base::format("户外直播留地址：%@", loggedURL(url)));
    // Options with the stored decoding choice, the player, its notifications, then play.
    video_->initWithPlayerUrl(url);
}

void StreamPlayerView::beginPlaying() { video_->beginPlaying(); }

void StreamPlayerView::endPlaying() { video_->endPlaying(); }

void StreamPlayerView::registPlayerViewNotification() { video_->registPlayerRoomVideoViewNotification(); }

void StreamPlayerView::removePlayerViewNotification() { video_->removePlayerRoomVideoViewNotification(); }

std::shared_ptr<media::MediaPlayer> StreamPlayerView::mediaPlayer() const { return video_->player; }

// The running player's own options; before there is a player, the stored options if any, else
// null.
const media::MediaPlayerOptions* StreamPlayerView::playerOptions() const {
    if (video_->player) return &video_->player->options();
    return video_->playerOptions ? &*video_->playerOptions : nullptr;
}

// Nothing is passed on once the weakly held delegate is gone.
void StreamPlayerView::playerViewLoadStateDidChange(PlayerRoomVideoView&, unsigned loadState) {
    if (auto* d = delegate.get()) d->StreamPlayerViewLoadStateDidChange(*this, loadState);
}

void StreamPlayerView::playerViewPlayState(PlayerRoomVideoView&, int playState) {
    if (auto* d = delegate.get()) d->StreamPlayerViewPlayState(*this, playState);
}

void StreamPlayerView::playerViewMoviePlayBackDidFinish(PlayerRoomVideoView&, int reason) {
    if (auto* d = delegate.get()) d->StreamPlayerViewMoviePlayBackDidFinish(*this, reason);
}
