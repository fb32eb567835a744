/*
 * Tests reachability notifiers against a simulated status. A started notifier posts its first
 * status once the run loop drains, then one post per actual change, and nothing once stopped or
 * destroyed.
 */
#include "KitsFixture.h"

#include "platform/kits/Reachability.h"

using kits::NetworkStatus;
using kits::Reachability;

TEST_F(KitsTest, StartedNotifiersReportTheFirstStatusAfterLaunchAndEveryChange) {
    auto r = Reachability::reachabilityWithHostName("www.example.com");
    std::vector<int> seen;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kits::kReachabilityChangedNotification, [&](const base::Notification& n) {
            EXPECT_EQ(n.object, r.get());
            seen.push_back(static_cast<int>(static_cast<const Reachability*>(n.object)->currentReachabilityStatus()));
        });
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);  // not started: silent
    EXPECT_TRUE(seen.empty());
    r->startNotifier();
    EXPECT_TRUE(seen.empty());
    // The first status goes through the run loop rather than being posted inside startNotifier.
    base::RunLoop::main().drain();
    // Statuses are compared as ints: WWAN gives 1, NotReachable 0 and WiFi 2, as the sequence
    // below shows.
    EXPECT_EQ(seen, (std::vector<int>{1}));
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    // A repeated status is not a change, so only three values are seen.
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);  // no change
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 2}));
    r->stopNotifier();
    Reachability::setSimulatedStatus(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(seen.size(), 3u);
    // Stopping silences the notifications, but the status query still reads the current simulated
    // value.
    EXPECT_EQ(r->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
    // The simulated status is static, so it is reset for later tests.
    Reachability::reset();
}

TEST_F(KitsTest, AGoneNotifierIsForgotten) {
    {
        // This notifier is destroyed at the closing brace while still started.
        auto r = Reachability::reachabilityForInternetConnection();
        r->startNotifier();
    }
    int seen = 0;
    base::NotificationCenter::defaultCenter().addObserver(this, kits::kReachabilityChangedNotification,
                                                          [&](const base::Notification&) { ++seen; });
    base::RunLoop::main().drain();
    Reachability::setSimulatedStatus(NetworkStatus::NotReachable);
    // The later change reaches no observer, so the destroyed notifier left nothing registered.
    EXPECT_EQ(seen, 0);
    Reachability::reset();
}
