/*
 * Tests base::NotificationCenter through its shared default center. Observers register under a
 * name with an identity pointer and a callback, post calls the ones that match, and they can be
 * removed by observer alone or by observer and name. TearDown empties the shared center after each
 * test, so no registration carries over into the next test. The later tests cover changes to the
 * observer list made from inside a callback.
 */
#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <vector>

using base::Notification;
using base::NotificationCenter;

class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override { center.removeAllObservers(); }
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // a and b are used only for their addresses, which identify each registration.
    int a = 0, b = 0; // observer identities
};

TEST_F(NotificationCenterTest, DeliversNameObjectAndUserInfoInRegistrationOrder) {
    std::vector<std::string> seen;
    center.addObserver(&a, "login", [&](const Notification& n) {
        seen.push_back("a:" + n.name + ":" + base::describe(n.userInfo["uid"]));
        EXPECT_EQ(n.object, &b);
    });
    center.addObserver(&b, "login", [&](const Notification&) { seen.push_back("b"); });
    center.addObserver(&b, "logout", [&](const Notification&) { seen.push_back("wrong"); });
    // Only the two login observers run, in the order they were added, and the third argument
    // arrives as n.object.
    center.post("login", {{"uid", 7}}, &b);
    EXPECT_EQ(seen, (std::vector<std::string>{"a:login:7", "b"}));
}

TEST_F(NotificationCenterTest, RemoveByObserverAndByName) {
    int hits = 0;
    center.addObserver(&a, "x", [&](const Notification&) { ++hits; });
    center.addObserver(&a, "y", [&](const Notification&) { ++hits; });
    center.removeObserver(&a, "x");
    center.post("x");
    center.post("y");
    EXPECT_EQ(hits, 1);
    center.removeObserver(&a);
    center.post("y");
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(center.observerCount("y"), 0u);
}

TEST_F(NotificationCenterTest, ObserverRemovingItselfOrOthersDuringDelivery) {
    std::vector<std::string> seen;
    center.addObserver(&a, "n", [&](const Notification&) {
        seen.push_back("a");
        center.removeObserver(&a); // destroys the callable that is running
        center.removeObserver(&b); // b must not be called in this delivery
    });
    center.addObserver(&b, "n", [&](const Notification&) { seen.push_back("b"); });
    center.post("n");
    center.post("n");
    // The second post finds no observers left, so seen holds only one entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"a"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
    int late = 0;
    center.addObserver(&a, "n", [&](const Notification&) {
        // The observer added here does not run during this delivery. Removing a before the next
        // post stops it from adding another one, so late ends at exactly 1.
        center.addObserver(&b, "n", [&](const Notification&) { ++late; });
    });
    center.post("n");
    EXPECT_EQ(late, 0);
    center.removeObserver(&a);
    center.post("n");
    EXPECT_EQ(late, 1);
}
