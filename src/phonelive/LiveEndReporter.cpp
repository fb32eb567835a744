#include "phonelive/LiveEndReporter.h"

#include "app/AppRegistry.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/PropertyList.h"
#include "platform/base/StoredFile.h"
#include "platform/ui/Application.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"
#include "service/UserManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// One stored end, and whether this phone published in its live.
struct Stored {
    LiveEndReporter::End end;
    bool published;
};

// The stored ends; nullopt when the file is there but could not be read, and must not be written over.
std::optional<std::vector<Stored>> load() {
    std::vector<Stored> ends;
    auto state = base::loadStoredFile(LiveEndReporter::path(), [&](const std::string& bytes) {
        auto root = base::PropertyList::parse(bytes);
        if (!root || !root->is_array()) return false;
        for (const auto& item : *root) {
            std::string uid = base::stringValue(base::member(item, "uid"));
            std::string cid = base::stringValue(base::member(item, "cid"));
            // Written before the key was kept: its live may have published, so the stale line of its own last
            // seconds is looked past as for one that did.
            bool published = !base::hasMember(item, "published") || base::boolValue(base::member(item, "published"));
            if (!uid.empty() && !cid.empty()) ends.push_back({{uid, cid}, published});
        }
        return true;
    });
    if (state == base::StoredFileLoad::Stuck) return std::nullopt;
    return ends;
}

bool store(const std::vector<Stored>& ends) {
    if (ends.empty()) return std::remove(LiveEndReporter::path().c_str()) == 0 || errno == ENOENT;
    base::Value list = base::Value::array();
    for (const auto& [end, published] : ends)
        list.push_back(base::Value{{"uid", end.first}, {"cid", end.second}, {"published", published}});
    return base::PropertyList::writeFile(list, LiveEndReporter::path());
}

std::vector<Stored>::iterator find(std::vector<Stored>& ends, const LiveEndReporter::End& end) {
    return std::find_if(ends.begin(), ends.end(), [&](const Stored& s) { return s.end == end; });
}

// A failed update that may still reach the service: only one that never left (no connection, no address) cannot.
bool mayStillLand(const std::optional<QBNetError>& error) {
    if (!error) return false;
    if (error->domain != kQBNetErrorDomainTransport) return true;
    switch (error->code) {
    case net::ErrorCode::CannotConnectToHost:
    case net::ErrorCode::CannotFindHost:
    case net::ErrorCode::BadURL:
    case net::ErrorCode::UnsupportedURL:
        return false;
    default:
        return true;
    }
}

bool confirmedBy(const base::Value& reply, const std::optional<QBNetError>& error) {
    return !error && base::intValue(base::member(reply, "status")) == 1;
}

// The pause after `last`: the first, then twice the last, at most the longest.
double nextPause(double last) {
    return last == 0 ? LiveEndReporter::kFirstPause : std::min(last * 2, LiveEndReporter::kLongestPause);
}

} // namespace

LiveEndReporter& LiveEndReporter::shared() {
    // Never destroyed: its timer and the replies it waits for may still be about when statics go.
    static auto* instance = new LiveEndReporter();
    return *instance;
}

std::string LiveEndReporter::path() { return base::AppFolders::library() + "/QBOutLiveEnds.plist"; }

std::vector<LiveEndReporter::End> LiveEndReporter::remembered() {
    std::vector<End> ends;
    for (const auto& stored : load().value_or(std::vector<Stored>{})) ends.push_back(stored.end);
    return ends;
}

std::optional<LiveEndReporter::End> LiveEndReporter::signedIn() {
    std::string uid = UserManager::getUid(), cid = UserManager::getUserCid();
    if (uid.empty() || cid.empty()) return std::nullopt;
    return End{uid, cid};
}

void LiveEndReporter::remember(const End& end, std::optional<bool> published, bool add) {
    auto ends = load();
    if (ends) {
        auto it = find(*ends, end);
        if (it == ends->end()) {
            if (!add) return;
            ends->push_back({end, published.value_or(false)});
        } else if (!published || it->published == *published) {
            return;
        } else {
            it->published = *published;
        }
    }
    if (!ends || !store(*ends)) base::log("直播结束记录保存失败");
}

void LiveEndReporter::forget(const End& end) {
    auto ends = load();
    if (!ends) return;
    auto kept = ends->size();
    ends->erase(std::remove_if(ends->begin(), ends->end(), [&](const Stored& s) { return s.end == end; }),
                ends->end());
    if (ends->size() != kept && !store(*ends)) base::log("直播结束记录删除失败");
}

void LiveEndReporter::liveEnded() {
    stopLooking();
    endLive(signedIn(), false, true);
}

void LiveEndReporter::liveEndedEarlier(bool published) {
    stopLooking();
    endLive(signedIn(), true, published);
}

void LiveEndReporter::livePublishing() {
    auto end = signedIn();
    if (!end) return;
    remember(*end, true, false);
    // Its start went after an end of the room given up on: should that end land now, it takes this live off the air.
    if (lateEndBefore_ && startEnd_ == end && !onAir_) {
        onAir_ = end;
        looksUntil_ = *lateEndBefore_ + kLateEndSeconds;
        lookLater();
    }
}

void LiveEndReporter::endLive(const std::optional<End>& end, bool checked, bool published) {
    if (!end) {
        QBHttpManager::getUpdateOutdoorLiveWithScreenType(0, [](const base::Value&, const auto&) {});
        return;
    }
    remember(*end, published);
    start(*end, published, checked);
}

unsigned long long LiveEndReporter::liveStarting(int screenType, std::function<void(unsigned long long)> send) {
    stopLooking();
    restarting_ = false;  // this start decides for the room
    startType_ = screenType;
    startEnd_ = signedIn();
    owedBefore_ = false;
    foundPublished_ = false;
    if (startEnd_) {
        auto ends = load().value_or(std::vector<Stored>{});
        auto it = find(ends, *startEnd_);
        owedBefore_ = current_ == startEnd_ || it != ends.end();
        foundPublished_ = it != ends.end() ? it->published : current_ == startEnd_ && published_;
        // An end owed before keeps what it says until this start's answer.
        remember(*startEnd_, std::nullopt);
    }
    held_ = true;
    const auto start = ++starts_;
    startWaiting_ = [this, send = std::move(send), start] {
        ++startsSent_;
        lateEndBefore_ = startEnd_ ? lateEnd(*startEnd_) : std::nullopt;
        send(start);
    };
    if (endsOnTheirWay_ == 0) std::exchange(startWaiting_, nullptr)();
    return start;
}

bool LiveEndReporter::liveStartAnswered(unsigned long long start, StartAnswer answer) {
    // A later start decides for the room, and takes itself back if need be.
    if (start != starts_) return false;
    // Not held any more: the client ended while it was on its way and it was taken back then; an answer that says
    // it was applied may have come after that end, so it is taken back again.
    bool wasHeld = std::exchange(held_, false);
    bool owed = std::exchange(owed_, false);
    startWaiting_ = nullptr;
    // Answered: an end from now on reaches the service after the start.
    unanswered_ = false;
    if (answer == StartAnswer::Refused || answer == StartAnswer::NotSent) {
        // Nothing to take back: the room owes what it owed before the start.
        if (current_ && owed) sendAgain();
        else if (startEnd_ && !owedBefore_) {
            if (current_ == startEnd_) stop();
            forget(*startEnd_);
        }
        return false;
    }
    if (answer == StartAnswer::FollowedByLive && wasHeld) {
        // The live's own end replaces an earlier one, which would end this live; nothing of it is published yet.
        if (current_ && current_ == startEnd_) stop();
        else if (owed) sendAgain();
        if (startEnd_) remember(*startEnd_, false);
        return true;
    }
    // The live owed before, if its end is still owed, may be one this phone published.
    endLive(startEnd_, true, owedBefore_ && foundPublished_);
    return false;
}

void LiveEndReporter::clientEnding() {
    stopLooking();
    if (!held_) return;
    if (restarting_) {
        // The live's start sent again may land after its end: the room stays remembered for the next launch.
        restarting_ = false;
        held_ = false;
        unanswered_ = true;
        if (std::exchange(owed_, false) && current_) sendAgain();
        return;
    }
    // A start still waiting for an end's answer never reached the service.
    if (startWaiting_) {
        liveStartAnswered(starts_, StartAnswer::NotSent);
        return;
    }
    held_ = false;
    owed_ = false;
    base::log("开播请求未得到答复,撤回开播");
    // The start may still reach the service after this end: the room stays remembered, for the next launch's
    // check, even once this end is confirmed.
    unanswered_ = true;
    endLive(startEnd_, true, owedBefore_ && foundPublished_);
}

void LiveEndReporter::sendRemembered() {
    auto end = signedIn();
    if (!end || current_ == end) return;
    auto ends = load().value_or(std::vector<Stored>{});
    auto it = find(ends, *end);
    if (it == ends.end()) return;
    // The last run may have gone with an end of it on its way (a quit, a kill): sent at the latest now, it may land.
    mayLandLate(*end, base::RunLoop::main().now());
    start(*end, it->published, true);
}

void LiveEndReporter::start(const End& end, bool published, bool again) {
    stop();
    current_ = end;
    published_ = published;
    takenOn_ = base::RunLoop::main().now();
    again ? sendAgain() : send();
}

void LiveEndReporter::send() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!current_) return;
    if (held_) {
        owed_ = true;
        return;
    }
    // Signed out, or another user since: the end stays remembered for its own user's next launch.
    if (signedIn() != current_) {
        stop();
        return;
    }
    auto attempt = ++attempt_;
    ++endsOnTheirWay_;
    QBHttpManager::getUpdateOutdoorLiveWithScreenType(
        0, [this, attempt, end = *current_, sentAt = base::RunLoop::main().now(), startsBefore = startsSent_,
            epoch = epoch_](const base::Value& reply, const auto& error) {
            // Given up on, it may still land: a start that goes after it looks at its live while on the air.
            if (epoch == epoch_ && mayStillLand(error)) mayLandLate(end, sentAt);
            replied(attempt, startsBefore, confirmedBy(reply, error));
            endAnswered(epoch);
        });
}

void LiveEndReporter::endAnswered(unsigned long long epoch) {
    if (epoch != epoch_ || --endsOnTheirWay_ > 0 || !startWaiting_) return;
    std::exchange(startWaiting_, nullptr)();
}

void LiveEndReporter::sendAgain() {
    if (!current_ || held_ || signedIn() != current_) return send();
    End end = *current_;
    check_ = LiveOnAirCheck::start(end.second, [this, end](LiveOnAirCheck::Answer answer) { checked(end, answer); });
}

void LiveEndReporter::checked(const End& end, LiveOnAirCheck::Answer answer) {
    check_.reset();
    // Ended, or another user since: the answer belongs to nothing any more.
    if (current_ != end) return;
    if (signedIn() != current_) return stop();
    using Answer = LiveOnAirCheck::Answer;
    // A start on its way owes the room an end of its own: the answer waits for it, as a sending does.
    if (held_ || answer == Answer::NoMedia) return send();
    if (answer == Answer::Unknown) {
        // The service or the line did not answer: nothing learnt could cost another live, and a room left listed
        // live is only mended by this end, so it is looked at again for as long as the client runs.
        base::log(base::format("房间%@的直播状态未能查明，上一场的结束稍后再查", end.second));
        return later();
    }
    if (answer == Answer::Published) {
        // Media on the line of a live this phone published may be its own last seconds, still served; for one it
        // never published it is another phone's live, and a look in a gap of that live would end it. Either way the
        // end stays remembered, and the next launch looks once more.
        const bool again = published_ && base::RunLoop::main().now() - takenOn_ < kLookingSeconds;
        base::log(base::format(again ? "房间%@有直播在推流，上一场的结束稍后再查"
                                     : "房间%@有直播在推流，上一场的结束下次启动再查",
                               end.second));
        return again ? later() : stop();
    }
    // A start taken back before its answer may still reach the service: the next launch checks again.
    if (!unanswered_) forget(end);
    owedBefore_ = false;
    stop();
}

void LiveEndReporter::replied(unsigned long long attempt, unsigned long long startsBefore, bool confirmed) {
    if (attempt != attempt_ || !current_) return;
    if (confirmed) {
        base::log("直播状态修改成功");
        // A start sent after this end, or waiting to go, owes an end of its own.
        if (startsBefore == startsSent_ && !held_ && !unanswered_) forget(*current_);
        else owedBefore_ = false;
        stop();
        return;
    }
    later();
}

void LiveEndReporter::later() {
    pause_ = nextPause(pause_);
    // The reporter is never destroyed, so `this` is alive whenever the timer fires.
    timer_ = base::Timer::scheduled(pause_, false, [this](base::Timer&) { sendAgain(); });
}

bool LiveEndReporter::waiting() const { return timer_ && timer_->isValid(); }

bool LiveEndReporter::waitForConfirmation(double seconds) {
    base::RunLoop::main().runUntil(
        [this] { return !unconfirmed() || (waiting() && !check_ && endsOnTheirWay_ == 0); }, seconds);
    // The check's player must not outlive the process.
    if (check_) stop();
    return !unconfirmed();
}

void LiveEndReporter::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    check_.reset();
    current_.reset();
    published_ = false;
    pause_ = 0;
    ++attempt_;  // a reply still on its way changes nothing
}

void LiveEndReporter::reset() {
    stop();
    held_ = false;
    startWaiting_ = nullptr;
    endsOnTheirWay_ = 0;
    ++epoch_;
    owed_ = false;
    startEnd_.reset();
    unanswered_ = false;
    owedBefore_ = false;
    ++starts_;  // answers to this process's starts change nothing
    stopLooking();
    restarting_ = false;
    unansweredEnds_.clear();
    lateEndBefore_.reset();
}

void LiveEndReporter::mayLandLate(const End& end, double sentAt) {
    auto& latest = unansweredEnds_[end];
    latest = std::max(latest, sentAt);
}

std::optional<double> LiveEndReporter::lateEnd(const End& end) {
    auto it = unansweredEnds_.find(end);
    if (it == unansweredEnds_.end()) return std::nullopt;
    if (base::RunLoop::main().now() - it->second < kLateEndSeconds) return it->second;
    unansweredEnds_.erase(it);
    return std::nullopt;
}

void LiveEndReporter::lookLater() {
    lookPause_ = nextPause(lookPause_);
    lookTimer_ = base::Timer::scheduled(lookPause_, false, [this](base::Timer&) { lookOnTheAir(); });
}

void LiveEndReporter::lookOnTheAir() {
    lookTimer_.reset();
    if (!onAir_ || signedIn() != onAir_) return stopLooking();
    const auto look = ++looks_;
    QBHttpManager::getChannelDetailWithCid(base::Value(onAir_->second), [this, look](const base::Value& reply,
                                                                                     const auto& error) {
        if (look == looks_ && onAir_) lookedOnTheAir(LiveOnAirCheck::roomLive(reply, error.has_value()));
    });
}

void LiveEndReporter::lookedOnTheAir(std::optional<bool> live) {
    // Signed out, or another user since: the start would go for their room.
    if (signedIn() != onAir_) return stopLooking();
    if (live && !*live && !restarting_ && !held_) startAgain();
    // Past its time the end given up on has landed, or will be too late to matter.
    if (base::RunLoop::main().now() < looksUntil_) return lookLater();
    stopLooking();
}

void LiveEndReporter::stopLooking() {
    if (lookTimer_) lookTimer_->invalidate();
    lookTimer_.reset();
    onAir_.reset();
    lookPause_ = 0;
    ++looks_;  // a look's answer still on its way changes nothing
}

void LiveEndReporter::startAgain() {
    base::log(base::format("房间%@在直播中被置为未开播，重新发送开播", onAir_->second));
    // As any start: no end goes before its answer, so none is overtaken by it.
    held_ = true;
    restarting_ = true;
    ++startsSent_;
    QBHttpManager::getUpdateOutdoorLiveWithScreenType(
        startType_, [this, start = starts_, epoch = epoch_](const base::Value& reply, const auto& error) {
            if (epoch == epoch_ && start == starts_ && restarting_)
                startedAgain(confirmedBy(reply, error), mayStillLand(error));
        });
}

void LiveEndReporter::startedAgain(bool confirmed, bool mayLand) {
    restarting_ = false;
    held_ = false;
    // Given up on, it may land after the live's end and leave the room on the air: the next launch looks.
    if (!confirmed && mayLand) unanswered_ = true;
    // The live ended while it was on its way.
    if (std::exchange(owed_, false) && current_) sendAgain();
}

void registerLiveEndReporter() {
    AppRegistry::setHook(AppHook::LaunchLiveEnds, [](const base::Value&) { LiveEndReporter::shared().sendRemembered(); });
    auto* reporter = &LiveEndReporter::shared();
    auto& center = base::NotificationCenter::defaultCenter();
    center.removeObserver(reporter, ui::ApplicationWillTerminateNotification);
    center.addObserver(reporter, ui::ApplicationWillTerminateNotification,
                       [reporter](const base::Notification&) { reporter->clientEnding(); });
}
