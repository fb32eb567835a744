/*
 * Simulates network reachability with one file-level status that every Reachability object shares.
 * startNotifier registers the object in a list of weak pointers and queues a zero-delay first
 * report. setSimulatedStatus changes the status and posts the change notification, with the status
 * as an int, once for each started notifier that is still alive. stopNotifier and reset cancel
 * pending first reports and drop registrations.
 */
#include "platform/kits/Reachability.h"

#include <algorithm>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

namespace kits {

const char* const kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

namespace {
// Starts as Wi-Fi, and reset() returns it there.
NetworkStatus current = NetworkStatus::ReachableViaWiFi;
std::vector<std::weak_ptr<Reachability>>& notifiers() {
    static std::vector<std::weak_ptr<Reachability>> n;
    return n;
}
void report(const std::shared_ptr<Reachability>& r) {
    // The notifier is the notification's object, so an observer can listen to one instance.
    base::NotificationCenter::defaultCenter().post(kReachabilityChangedNotification,
                                                   base::Value{{"status", static_cast<int>(current)}}, r.get());
}
} // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& host) {
    return std::make_shared<Reachability>(host);
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return std::make_shared<Reachability>("");
}

Reachability::Reachability(std::string host) : host_(std::move(host)) {}

Reachability::~Reachability() { base::RunLoop::main().cancelAllPerforms(this); }

bool Reachability::startNotifier() {
    // A repeated start returns true without registering twice or queuing a second first report.
    if (notifying_) return true;
    notifying_ = true;
    notifiers().push_back(weak_from_this());
    // The first report comes after start-up has finished, as the platform's does.
    std::weak_ptr<Reachability> weak = weak_from_this();
    // The zero delay defers the report to the run loop. The lambda checks notifying_ again and
    // locks a weak pointer, so a stopped or destroyed notifier posts nothing.
    base::RunLoop::main().performAfterDelay(this, "firstReport", 0, [weak] {
        if (auto r = weak.lock(); r && r->notifying_) report(r);
    });
    return true;
}

void Reachability::stopNotifier() {
    notifying_ = false;
    base::RunLoop::main().cancelAllPerforms(this);
    // Besides this notifier, also drops entries whose objects have already been destroyed.
    std::erase_if(notifiers(), [this](const std::weak_ptr<Reachability>& w) {
        auto s = w.lock();
        return !s || s.get() == this;
    });
}

NetworkStatus Reachability::currentReachabilityStatus() const { return current; }

void Reachability::setSimulatedStatus(NetworkStatus s) {
    // Setting the same status again posts nothing.
    if (s == current) return;
    current = s;
    // Works on a copy, so observers that start or stop notifiers while being notified do not
    // change the list being walked.
    auto list = notifiers();
    for (auto& w : list)
        if (auto r = w.lock(); r && r->notifying_) report(r);
}

NetworkStatus Reachability::simulatedStatus() { return current; }

void Reachability::reset() {
    current = NetworkStatus::ReachableViaWiFi;
    // Stops every live notifier and cancels its pending first report, without posting anything.
    for (auto& w : notifiers())
        if (auto r = w.lock()) {
            r->notifying_ = false;
            base::RunLoop::main().cancelAllPerforms(r.get());
        }
    notifiers().clear();
}

} // namespace kits
