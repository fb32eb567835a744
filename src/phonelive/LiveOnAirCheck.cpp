#include "phonelive/LiveOnAirCheck.h"

#include "phonelive/QBModelOutPlayLive.h"
#include "platform/base/NotificationCenter.h"
#include "service/QBHttpManager.h"

#include <string_view>

namespace {

// The player posts these once a picture is decoded (prepared, playable) and when its line fails or ends.
const char* const kPlayerNotifications[] = {media::MediaPlayerIsPreparedToPlayDidChangeNotification,
                                            media::MediaPlayerLoadStateDidChangeNotification,
                                            media::MediaPlayerPlaybackDidFinishNotification};

} // namespace

std::shared_ptr<LiveOnAirCheck> LiveOnAirCheck::start(const std::string& cid, std::function<void(Answer)> done) {
    std::shared_ptr<LiveOnAirCheck> check(new LiveOnAirCheck(std::move(done)));
    std::weak_ptr<LiveOnAirCheck> weak = check;
    QBHttpManager::getChannelDetailWithCid(base::Value(cid), [weak](const base::Value& reply, const auto& error) {
        if (auto self = weak.lock()) self->detailsArrived(reply, error.has_value());
    });
    return check;
}

LiveOnAirCheck::LiveOnAirCheck(std::function<void(Answer)> done) : done_(std::move(done)) {}

LiveOnAirCheck::~LiveOnAirCheck() { closeLine(); }

void LiveOnAirCheck::detailsArrived(const base::Value& reply, bool failed) {
    if (failed || base::intValue(base::member(reply, "status")) != 1 || !base::member(reply, "data").is_object())
        return answer(Answer::Unknown);
    auto details = QBModelOutPlayLive::parseJsonWithDictionary(reply);
    if (base::intValue(base::Value(details->is_live)) != 1) return answer(Answer::OffTheAir);
    watch(details->viewerPlayUrl());
}

void LiveOnAirCheck::watch(const std::string& url) {
    player_ = media::MediaPlayer::create(url, media::MediaPlayerOptions::defaultOptions());
    if (!player_) return answer(Answer::NoPicture);
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : kPlayerNotifications) {
        bool finished = std::string_view(name) == media::MediaPlayerPlaybackDidFinishNotification;
        center.addObserver(this, name, [this, finished](const base::Notification& n) {
            if (player_ && n.object == player_.get()) playerChanged(finished);
        });
    }
    // The check is gone before its timer could outlive it: the destructor invalidates it.
    timer_ = base::Timer::scheduled(kWatchSeconds, false, [this](base::Timer&) {
        answer(sawPicture() ? Answer::Published : Answer::NoPicture);
    });
    player_->prepareToPlay();
    player_->play();
}

bool LiveOnAirCheck::sawPicture() const { return player_ && player_->stats().videoFramesDecoded > 0; }

void LiveOnAirCheck::playerChanged(bool finished) {
    if (sawPicture()) return answer(Answer::Published);
    if (finished) answer(Answer::NoPicture);
}

void LiveOnAirCheck::answer(Answer a) {
    closeLine();
    auto done = std::exchange(done_, nullptr);
    // `done` may let go of this check: keep it alive until the call returns.
    auto self = shared_from_this();
    if (done) done(a);
}

void LiveOnAirCheck::closeLine() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!player_) return;
    // Removed first, so the player's own farewell is not taken for an answer.
    for (const char* name : kPlayerNotifications) base::NotificationCenter::defaultCenter().removeObserver(this, name);
    player_->shutdown();
    player_.reset();
}
