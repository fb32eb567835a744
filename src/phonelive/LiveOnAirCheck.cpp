#include "phonelive/LiveOnAirCheck.h"

#include "phonelive/HostRefusalProbe.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "phonelive/RtmpPlayAnswer.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RtmpAddress.h"
#include "platform/base/Url.h"
#include "service/QBHttpManager.h"

#include <optional>
#include <string_view>

namespace {

// The player posts these as its line answers and carries media, and when the line fails or ends.
const char* const kPlayerNotifications[] = {media::MediaPlayerLineStateDidChangeNotification,
                                            media::MediaPlayerPlaybackDidFinishNotification};

// The details' `is_live`: 1 live, 0 not, as a number or its text. Any other value, or none, says neither.
std::optional<bool> liveIn(const base::Value& isLive) {
    if (isLive.is_number()) {
        const double n = isLive.get<double>();
        if (n == 0 || n == 1) return n == 1;
    } else if (isLive.is_string()) {
        const auto& text = isLive.get_ref<const std::string&>();
        if (text == "0" || text == "1") return text == "1";
    }
    return std::nullopt;
}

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

std::optional<bool> LiveOnAirCheck::roomLive(const base::Value& reply, bool failed) {
    if (failed || base::intValue(base::member(reply, "status")) != 1 || !base::member(reply, "data").is_object())
        return std::nullopt;
    return liveIn(base::member(base::member(reply, "data"), "is_live"));
}

void LiveOnAirCheck::detailsArrived(const base::Value& reply, bool failed) {
    // Only a room the service says is off the air lets the end go unsent; an odd word is no answer.
    const auto live = roomLive(reply, failed);
    if (!live) return answer(Answer::Unknown);
    if (!*live) return answer(Answer::OffTheAir);
    auto details = QBModelOutPlayLive::parseJsonWithDictionary(reply);
    watch(details->viewerPlayUrl());
}

void LiveOnAirCheck::watch(const std::string& line) {
    // A line is watched without the whitespace at its ends, as the player opens it: the player, the play link and
    // the connects to its host all read the same address. A line the service wrote wrong says nothing of who
    // publishes: no end is sent for it.
    const std::string url(base::trimLineEnds(line));
    std::string why;
    if (RtmpPlayAnswer::handles(url) && !base::readRtmpAddress(url, &why)) {
        base::log("LiveOnAirCheck: the room's line is not an address (" + why + ")");
        return answer(Answer::Unknown);
    }
    auto options = media::MediaPlayerOptions::defaultOptions();
    // The check's own timers bound the line on the main loop's clock: a limit of the player's would take a slow
    // line for a failed one.
    options.openTimeout = 0;
    options.readTimeout = 0;
    options.convertToRGBA = false;
    player_ = media::MediaPlayer::create(url, options);
    // A line no player is made for says nothing of who publishes.
    if (!player_) return answer(Answer::Unknown);
    url_ = url;
    auto& center = base::NotificationCenter::defaultCenter();
    for (const char* name : kPlayerNotifications) {
        bool finished = std::string_view(name) == media::MediaPlayerPlaybackDidFinishNotification;
        center.addObserver(this, name, [this, finished](const base::Notification& n) {
            if (player_ && n.object == player_.get()) lineChanged(finished);
        });
    }
    answerIn(kAnswerSeconds, Answer::Unknown);
    if (RtmpPlayAnswer::handles(url))
        playAnswer_ = std::make_unique<RtmpPlayAnswer>(url, [this](RtmpPlayAnswer::Word word) {
            playTold_ = true;
            // The play or the link refused before any media: nobody is on the line.
            if (word == RtmpPlayAnswer::Word::Refused) return answer(Answer::NoMedia);
            // The player's line never answered: there is nothing it could watch.
            if (unanswered_) return answer(Answer::Unknown);
            if (word == RtmpPlayAnswer::Word::Accepted) lineAnswered();
        });
    // Only the line's data is wanted: nothing is played.
    player_->prepareToPlay();
}

void LiveOnAirCheck::lineChanged(bool finished) {
    auto state = player_->lineState();
    if (state == media::MediaLineState::CarriesMedia) return answer(Answer::Published);
    // A connect that ran out of time or never completed is a line that never answered; refused, failed, or answered
    // and then lost before any media shows nobody.
    if (finished) return player_->lineUnanswered() ? lineUnanswered() : answer(Answer::NoMedia);
    if (state == media::MediaLineState::Answered) lineAnswered();
}

void LiveOnAirCheck::lineUnanswered() {
    unanswered_ = true;
    // The player tells only how the last address of the line's host ended; an earlier one may have refused. An RTMP
    // line's play link tries the same addresses: its word decides, once told (a refusal told has answered already).
    if (playAnswer_) {
        if (playTold_) answer(Answer::Unknown);
        return;
    }
    if (HostRefusalProbe::handles(url_)) {
        probe_ = std::make_unique<HostRefusalProbe>(url_, [this](bool refused) {
            answer(refused ? Answer::NoMedia : Answer::Unknown);
        });
        return;
    }
    answer(Answer::Unknown);
}

void LiveOnAirCheck::lineAnswered() {
    if (answered_ || !player_) return;
    answered_ = true;
    answerIn(kWatchSeconds, Answer::NoMedia);
}

void LiveOnAirCheck::answerIn(double seconds, Answer a) {
    if (timer_) timer_->invalidate();
    // The check is gone before its timer could outlive it: the destructor invalidates it.
    timer_ = base::Timer::scheduled(seconds, false, [this, a](base::Timer&) { answer(a); });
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
    playAnswer_.reset();
    probe_.reset();
    if (!player_) return;
    // Removed first, so the player's own farewell is not taken for an answer.
    for (const char* name : kPlayerNotifications) base::NotificationCenter::defaultCenter().removeObserver(this, name);
    player_->shutdown();
    player_.reset();
}
