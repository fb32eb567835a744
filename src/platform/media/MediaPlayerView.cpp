/*
 * Places the latest frame's picture inside the view's bounds. The frame store, shared with the
 * player, gives the picture size, and fitRect turns that size, the bounds and the scaling mode
 * into a centred rectangle.
 */
#include "platform/media/MediaPlayerView.h"

#include <algorithm>

namespace media {

MediaPlayerView::MediaPlayerView(std::shared_ptr<PlayerFrameStore> frames) : frames_(std::move(frames)) {}

std::shared_ptr<MediaPlayerView> MediaPlayerView::create(std::shared_ptr<PlayerFrameStore> frames) {
    return std::make_shared<MediaPlayerView>(std::move(frames));
}

ui::Rect MediaPlayerView::fitRect(double pw, double ph, const ui::Rect& b, MediaScalingMode mode) {
    // With no picture yet (size 0x0) or empty bounds, the result is an empty rectangle.
    if (pw <= 0 || ph <= 0 || b.isEmpty()) return {};
    double sx = b.width() / pw, sy = b.height() / ph, w = pw, h = ph;
    switch (mode) {
    case MediaScalingMode::Fill: return b;
    // Keeps the picture's own size, centred, which may be larger than the bounds.
    case MediaScalingMode::None: break;
    // The smaller scale makes the whole picture fit. 1920x1080 in 800x800 scales by 800/1920 to
    // 800x450, offset 175 from the top.
    case MediaScalingMode::AspectFit: w = pw * std::min(sx, sy); h = ph * std::min(sx, sy); break;
    case MediaScalingMode::AspectFill: w = pw * std::max(sx, sy); h = ph * std::max(sx, sy); break;
    }
    return {b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
}

ui::Rect MediaPlayerView::pictureRect() const {
    int w = 0, h = 0;
    frames_->size(w, h);
    return fitRect(w, h, bounds(), scalingMode_);
}

void MediaPlayerView::describeDetails(std::string& out) const {
    int w = 0, h = 0;
    frames_->size(w, h);
    out += " picture=" + std::to_string(w) + "x" + std::to_string(h) + " frames=" + std::to_string(frameCount());
}

} // namespace media
