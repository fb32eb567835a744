/*
 * Each end records the ended player weakly, then reloads at once or schedules one reload on a
 * main-loop timer. The pause doubles per end without a picture: 1, 2, 4, 8, 16, 30, 30 seconds.
 */
#include "room/StreamRetryPause.h"

#include "platform/media/MediaPlayer.h"

#include <algorithm>

StreamRetryPause::StreamRetryPause(Playing playing) : playing_(std::move(playing)) {}

StreamRetryPause::~StreamRetryPause() { drop(); }

bool StreamRetryPause::showedPicture(const media::MediaPlayer* player)
{
    return player && player->stats().videoFramesShown > 0;
}

bool StreamRetryPause::startedSince(const std::weak_ptr<media::MediaPlayer>& then,
                                    const std::shared_ptr<media::MediaPlayer>& now)
{
    // By owner, so a player gone since still compares as itself.
    return now && (then.owner_before(now) || now.owner_before(then));
}

void StreamRetryPause::playbackEnded(bool showed, std::function<void()> reload)
{
    // Recorded on every end, even while waiting, so the timer compares against the latest ended
    // player.
    ended_ = playing_ ? playing_() : nullptr;
    if (showed) {
        drop();
        if (reload) reload();
        return;
    }
    if (waiting()) return;
    pause_ = pause_ == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
    // The timer is invalidated with this object, so `this` is alive whenever it fires.
    timer_ = base::Timer::scheduled(pause_, false, [this, reload = std::move(reload)](base::Timer&) {
        // Cleared first, so waiting() is false during the reload and a quick failure can schedule
        // the next pause.
        timer_.reset();
        auto now = playing_ ? playing_() : nullptr;
        if (startedSince(ended_, now)) {
            // Only a new player's picture resets the pauses; without one the next end doubles
            // them.
            if (showedPicture(now.get())) pause_ = 0;
            return;
        }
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
