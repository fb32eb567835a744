#include "room/StreamRetryPause.h"

#include "platform/media/MediaPlayer.h"

#include <algorithm>

StreamRetryPause::~StreamRetryPause() { drop(); }

bool StreamRetryPause::showedPicture(const media::MediaPlayer* player)
{
    return player && player->stats().videoFramesShown > 0;
}

void StreamRetryPause::playbackEnded(bool showedPicture, std::function<void()> reload)
{
    if (showedPicture) {
        drop();
        if (reload) reload();
        return;
    }
    if (waiting()) return;
    pause_ = pause_ == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
    // The timer is invalidated with this object, so `this` is alive whenever it fires.
    timer_ = base::Timer::scheduled(pause_, false, [this, reload = std::move(reload)](base::Timer&) {
        timer_.reset();
        if (reload) reload();
    });
}

void StreamRetryPause::drop()
{
    if (timer_) timer_->invalidate();
    timer_.reset();
    pause_ = 0;
}

bool StreamRetryPause::waiting() const { return timer_ && timer_->isValid(); }
