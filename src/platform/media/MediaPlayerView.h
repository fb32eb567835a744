#pragma once
// The picture of a media player: the last shown frame (RGBA) drawn into the view's bounds by the
// scaling mode. There is no screen here, so "drawing" is the rectangle the picture occupies.
#include <memory>

#include "platform/media/MediaPlayer.h"
#include "platform/media/PlayerFrameStore.h"
#include "platform/ui/View.h"

namespace media {

class MediaPlayerView : public ui::View {
public:
    explicit MediaPlayerView(std::shared_ptr<PlayerFrameStore> frames);
    static std::shared_ptr<MediaPlayerView> create(std::shared_ptr<PlayerFrameStore> frames);

    MediaScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MediaScalingMode mode) { scalingMode_ = mode; }

    // Pictures shown so far and the latest one (a copy).
    uint64_t frameCount() const { return frames_->frameCount(); }
    PlayerFrame lastFrame() const { return frames_->latest(); }
    // Where the picture lies inside the bounds for the current frame size and scaling mode
    // (empty before the first picture).
    ui::Rect pictureRect() const;
    static ui::Rect fitRect(double pictureWidth, double pictureHeight, const ui::Rect& bounds, MediaScalingMode mode);

    void describeDetails(std::string& out) const override;

private:
    std::shared_ptr<PlayerFrameStore> frames_;
    MediaScalingMode scalingMode_ = MediaScalingMode::AspectFit;
};

} // namespace media
