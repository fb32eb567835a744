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
#include "service/UserManager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// The stored ends; nullopt when the file is there but could not be read, and must not be written over.
std::optional<std::vector<LiveEndReporter::End>> load() {
    std::vector<LiveEndReporter::End> ends;
    auto state = base::loadStoredFile(LiveEndReporter::path(), [&](const std::string& bytes) {
        auto root = base::PropertyList::parse(bytes);
        if (!root || !root->is_array()) return false;
        for (const auto& item : *root) {
            std::string uid = base::stringValue(base::member(item, "uid"));
            std::string cid = base::stringValue(base::member(item, "cid"));
            if (!uid.empty() && !cid.empty()) ends.emplace_back(uid, cid);
        }
        return true;
    });
    if (state == base::StoredFileLoad::Stuck) return std::nullopt;
    return ends;
}

bool store(const std::vector<LiveEndReporter::End>& ends) {
    if (ends.empty()) return std::remove(LiveEndReporter::path().c_str()) == 0 || errno == ENOENT;
    base::Value list = base::Value::array();
    for (const auto& [uid, cid] : ends) list.push_back(base::Value{{"uid", uid}, {"cid", cid}});
    return base::PropertyList::writeFile(list, LiveEndReporter::path());
}

} // namespace

LiveEndReporter& LiveEndReporter::shared() {
    // Never destroyed: its timer and the replies it waits for may still be about when statics go.
    static auto* instance = new LiveEndReporter();
    return *instance;
}

std::string LiveEndReporter::path() { return base::AppFolders::library() + "/QBOutLiveEnds.plist"; }

std::vector<LiveEndReporter::End> LiveEndReporter::remembered() { return load().value_or(std::vector<End>{}); }

std::optional<LiveEndReporter::End> LiveEndReporter::signedIn() {
    std::string uid = UserManager::getUid(), cid = UserManager::getUserCid();
    if (uid.empty() || cid.empty()) return std::nullopt;
    return End{uid, cid};
}

void LiveEndReporter::remember(const End& end) {
    auto ends = load();
    if (ends && std::find(ends->begin(), ends->end(), end) != ends->end()) return;
    if (ends) ends->push_back(end);
    if (!ends || !store(*ends)) base::log("直播结束记录保存失败");
}

void LiveEndReporter::forget(const End& end) {
    auto ends = load();
    if (!ends) return;
    auto kept = ends->size();
    ends->erase(std::remove(ends->begin(), ends->end(), end), ends->end());
    if (ends->size() != kept && !store(*ends)) base::log("直播结束记录删除失败");
}

void LiveEndReporter::liveEnded() { endLive(signedIn(), false); }

void LiveEndReporter::liveEndedEarlier() { endLive(signedIn(), true); }

void LiveEndReporter::endLive(const std::optional<End>& end, bool checked) {
    if (!end) {
        QBHttpManager::getUpdateOutdoorLiveWithScreenType(0, [](const base::Value&, const auto&) {});
        return;
    }
    remember(*end);
    start(*end, checked);
}

unsigned long long LiveEndReporter::liveStarting() {
    startEnd_ = signedIn();
    owedBefore_ = false;
    if (startEnd_) {
        auto ends = remembered();
        owedBefore_ = current_ == startEnd_ || std::find(ends.begin(), ends.end(), *startEnd_) != ends.end();
        remember(*startEnd_);
    }
    held_ = true;
    return ++starts_;
}

bool LiveEndReporter::liveStartAnswered(unsigned long long start, StartAnswer answer) {
    // A later start decides for the room, and takes itself back if need be.
    if (start != starts_) return false;
    // Not held any more: the client ended while it was on its way and it was taken back then; an answer that says
    // it was applied may have come after that end, so it is taken back again.
    bool wasHeld = std::exchange(held_, false);
    bool owed = std::exchange(owed_, false);
    // Answered: an end from now on reaches the service after the start.
    unanswered_ = false;
    if (answer == StartAnswer::Refused) {
        // Nothing to take back: the room owes what it owed before the start.
        if (current_ && owed) sendAgain();
        else if (startEnd_ && !owedBefore_) {
            if (current_ == startEnd_) stop();
            forget(*startEnd_);
        }
        return false;
    }
    if (answer == StartAnswer::FollowedByLive && wasHeld) {
        // The live's own end replaces an earlier one, which would end this live.
        if (current_ && current_ == startEnd_) stop();
        else if (owed) sendAgain();
        return true;
    }
    endLive(startEnd_, true);
    return false;
}

void LiveEndReporter::clientEnding() {
    if (!held_) return;
    held_ = false;
    owed_ = false;
    base::log("开播请求未得到答复,撤回开播");
    // The start may still reach the service after this end: the room stays remembered, for the next launch's
    // check, even once this end is confirmed.
    unanswered_ = true;
    endLive(startEnd_, true);
}

void LiveEndReporter::sendRemembered() {
    auto end = signedIn();
    if (!end || current_ == end) return;
    auto ends = remembered();
    if (std::find(ends.begin(), ends.end(), *end) != ends.end()) start(*end, true);
}

void LiveEndReporter::start(const End& end, bool again) {
    stop();
    current_ = end;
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
    QBHttpManager::getUpdateOutdoorLiveWithScreenType(0, [this, attempt, startsBefore = starts_](const base::Value& reply,
                                                                                               const auto& error) {
        replied(attempt, startsBefore, !error && base::intValue(base::member(reply, "status")) == 1);
    });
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
    if (answer != Answer::OffTheAir) {
        // Someone on the line may be a live started since, or one that stopped with the line still serving its
        // last seconds; no answer tells nothing. The end stays owed, and the room is looked at again later.
        base::log(base::format(answer == Answer::Published ? "房间%@有直播在推流，上一场的结束稍后再查"
                                                           : "房间%@的直播状态未能查明，上一场的结束稍后再查",
                               end.second));
        return later();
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
        // A start sent after this end owes an end of its own.
        if (startsBefore == starts_ && !unanswered_) forget(*current_);
        else owedBefore_ = false;
        stop();
        return;
    }
    later();
}

void LiveEndReporter::later() {
    pause_ = pause_ == 0 ? kFirstPause : std::min(pause_ * 2, kLongestPause);
    // The reporter is never destroyed, so `this` is alive whenever the timer fires.
    timer_ = base::Timer::scheduled(pause_, false, [this](base::Timer&) { sendAgain(); });
}

bool LiveEndReporter::waiting() const { return timer_ && timer_->isValid(); }

bool LiveEndReporter::waitForConfirmation(double seconds) {
    bool confirmed = base::RunLoop::main().runUntil([this] { return !unconfirmed(); }, seconds);
    // The check's player must not outlive the process.
    if (check_) stop();
    return confirmed;
}

void LiveEndReporter::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    check_.reset();
    current_.reset();
    pause_ = 0;
    ++attempt_;  // a reply still on its way changes nothing
}

void LiveEndReporter::reset() {
    stop();
    held_ = false;
    owed_ = false;
    startEnd_.reset();
    unanswered_ = false;
    owedBefore_ = false;
    ++starts_;  // answers to this process's starts change nothing
}

void registerLiveEndReporter() {
    AppRegistry::setHook(AppHook::LaunchLiveEnds, [](const base::Value&) { LiveEndReporter::shared().sendRemembered(); });
    auto* reporter = &LiveEndReporter::shared();
    auto& center = base::NotificationCenter::defaultCenter();
    center.removeObserver(reporter, ui::ApplicationWillTerminateNotification);
    center.addObserver(reporter, ui::ApplicationWillTerminateNotification,
                       [reporter](const base::Notification&) { reporter->clientEnding(); });
}
