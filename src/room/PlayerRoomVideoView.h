#pragma once
// The view the live room shows its stream in. It owns one media player at a time, created with the
// decoding mode of the player settings, shows its picture scaled to fit, and forwards the player's
// load state, playback state and finish reason to its delegate.
#include <memory>
#include <optional>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/media/MediaPlayer.h"
#include "platform/ui/View.h"

class PlayerRoomVideoView;

// Default bodies: the delegate does not answer the call.
class PlayerRoomVideoViewDelegate {
public:
    virtual ~PlayerRoomVideoViewDelegate() = default;
    virtual void playerViewLoadStateDidChange(PlayerRoomVideoView& view, unsigned loadState) {}
    virtual void playerViewPlayState(PlayerRoomVideoView& view, int playState) {}
    virtual void playerViewMoviePlayBackDidFinish(PlayerRoomVideoView& view, int reason) {}
};

class PlayerRoomVideoView : public ui::View {
public:
    // initWithFrame: plain set-up, then setVideoDecoding.
    explicit PlayerRoomVideoView(const ui::Rect& frame = {});
    ~PlayerRoomVideoView() override;

    // Starts a player afresh on this view (an empty URL starts none).
    void initWithPlayerUrl(const std::string& url);
    void setVideoDecoding();
    void setupPlayerWithUrl(const std::string& url);
    void beginPlaying();
    void pausePlaying();
    void refreshPlayingWithUrl(const std::string& url);
    void getPlayerContentUrlAndRefresh(const std::string& url);
    void endPlaying();

    // (Notification)
    void registPlayerRoomVideoViewNotification();
    void removePlayerRoomVideoViewNotification();

    std::optional<media::MediaPlayerOptions> playerOptions;
    std::shared_ptr<media::MediaPlayer> player;
    std::weak_ptr<PlayerRoomVideoViewDelegate> delegate;
    bool initFinish = false;

private:
    void loadStateDidChange(const base::Notification& n);
    void moviePlayBackStateDidChange(const base::Notification& n);
    void moviePlayBackDidFinish(const base::Notification& n);
    void mediaIsPreparedToPlayDidChange(const base::Notification& n);
    void moviePlayIsAirPlayVideoActiveDidChange(const base::Notification& n);
    void moviePlayVideoDecodeOpenNoti(const base::Notification& n);
    bool fromCurrentPlayer(const base::Notification& n) const;
    bool observing_ = false;
};
