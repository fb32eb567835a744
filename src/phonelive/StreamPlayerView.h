#pragma once
// The picture of a phone live in the viewer room: one player per view, started at creation with the
// stored decoding choice, its load state, playback state and finish reason passed on to the delegate.
// The player and its notifications are the stream room's video view, held inside this one.
#include "platform/ui/View.h"
#include "room/PlayerRoomVideoView.h"

#include <memory>
#include <string>

class StreamPlayerView;

// Default bodies: the delegate does not answer the call.
class StreamPlayerViewDelegate {
public:
    virtual ~StreamPlayerViewDelegate() = default;
    // Load-state bits: 1 playable, 2 play-through possible, 4 stalled.
    virtual void StreamPlayerViewLoadStateDidChange(StreamPlayerView& view, unsigned loadState) {}
    // 0 stopped, 1 playing, 2 paused, 3 interrupted.
    virtual void StreamPlayerViewPlayState(StreamPlayerView& view, int playState) {}
    // 0 ended, 1 error, 2 user exited.
    virtual void StreamPlayerViewMoviePlayBackDidFinish(StreamPlayerView& view, int reason) {}
};

class StreamPlayerView : public ui::View, public PlayerRoomVideoViewDelegate {
public:
    explicit StreamPlayerView(const ui::Rect& frame);
    ~StreamPlayerView() override;

    // Makes the view and starts playing the URL before returning (an empty URL plays nothing).
    static std::shared_ptr<StreamPlayerView> initWithFrame(const ui::Rect& frame, const std::string& playUrl);

    void setupPlayerView();
    void beginPlaying();
    // Shuts the player down and stops listening; the screen may dim again.
    void endPlaying();
    void registPlayerViewNotification();
    void removePlayerViewNotification();

    // The player, or null before set-up, without a usable URL and after endPlaying.
    std::shared_ptr<media::MediaPlayer> mediaPlayer() const;
    const media::MediaPlayerOptions* playerOptions() const;
    // What the log line shows of a play URL: no query or fragment (signed CDN addresses carry keys there).
    static std::string loggedURL(const std::string& url);

    std::string url;
    ui::Weak<StreamPlayerViewDelegate> delegate;

    // What the stream room's video view reports.
    void playerViewLoadStateDidChange(PlayerRoomVideoView& view, unsigned loadState) override;
    void playerViewPlayState(PlayerRoomVideoView& view, int playState) override;
    void playerViewMoviePlayBackDidFinish(PlayerRoomVideoView& view, int reason) override;

private:
    std::shared_ptr<PlayerRoomVideoView> video_;
};
