// The live-reminder screen: the device-wide switch, the per-streamer switches and what the service keeps.
#include "DiscoveryTestSupport.h"

#include "discovery/LiveRemindController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace {

// Adds helpers that open the reminder screen, fetch one of its rows and read what the sandbox
// service stored for a room.
class LiveRemindScreenTest : public DiscoveryTest {
protected:
    // Lays the table out after loading so that row() can find real cells by index.
    std::shared_ptr<LiveRemindController> open() {
        auto s = show(std::make_shared<LiveRemindController>());
        EXPECT_TRUE(loaded(*s->tableView()));
        s->tableView()->layoutIfNeeded();
        return s;
    }
    // Yields null when the row at that index is not a LiveRemindCell.
    std::shared_ptr<LiveRemindCell> row(LiveRemindController& s, int i) {
        return std::dynamic_pointer_cast<LiveRemindCell>(s.tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(i, 0)));
    }
    // Reads the sandbox state under its mutex, looking up user "10001" and then the room id, and
    // returns the stored value as text.
    std::string stored(const std::string& cid) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        return base::describe(base::member(base::member(sandbox_->state().reminders, "10001"), cid));
    }
};

// With the device-wide setting at "0", rows still show their own state but cannot be toggled.
TEST_F(LiveRemindScreenTest, GlobalSwitchStoresAndEnablesRows) {
    signIn();
    UserManager::setUserLiveRemind("0");
    auto s = open();
    EXPECT_EQ(s->navTitle()->text(), "开播提醒");
    ASSERT_GE(s->messages().size(), 3u);
    EXPECT_FALSE(s->switchTotleOpen()->isOn());
    auto first = row(*s, 0);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->switchOpen->isEnabled());
    EXPECT_TRUE(first->switchOpen->isOn());
    s->switchTotleOpen()->setOn(true);
    s->switchTotleOpen()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(UserManager::getUserLiveRemind(), "1");
    // Row switches pick up the device-wide state only after another layout pass.
    s->tableView()->layoutIfNeeded();
    EXPECT_TRUE(row(*s, 0)->switchOpen->isEnabled());
    s->switchTotleOpen()->setOn(false);
    s->switchTotleOpen()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(UserManager::getUserLiveRemind(), "0");
    s->tableView()->layoutIfNeeded();
    EXPECT_FALSE(row(*s, 0)->switchOpen->isEnabled());
}

TEST_F(LiveRemindScreenTest, RowSwitchKeepsWhatTheServiceTook) {
    signIn();
    UserManager::setUserLiveRemind("1");
    auto s = open();
    auto first = row(*s, 0);
    // The room id is turned into text so it matches the key the service stores under.
    std::string cid = base::describe(s->messages()[0]->roomID);
    first->switchOpen->setOn(false);
    first->switchOpen->sendActionsForControlEvents(ui::ControlEventValueChanged);
    ASSERT_TRUE(waitFor([&] { return stored(cid) == "0"; }));
    // The service took it before the phone heard the reply.
    EXPECT_TRUE(waitFor([] { return onScreen("已关闭开播提醒"); }));
    // A reload shows what the service took.
    s->tableView()->reloadData();
    // reloadData redraws from the list the screen already holds; the pull below fetches it again
    // from the service.
    s->tableView()->layoutIfNeeded();
    EXPECT_FALSE(row(*s, 0)->switchOpen->isOn());
    kits::RefreshHeader::of(*s->tableView())->pull();
    ASSERT_TRUE(loaded(*s->tableView()));
    s->tableView()->layoutIfNeeded();
    EXPECT_FALSE(row(*s, 0)->switchOpen->isOn());
}

TEST_F(LiveRemindScreenTest, RefusedChangePutsTheSwitchBackAndZeroRoomSendsNothing) {
    signIn();
    UserManager::setUserLiveRemind("1");
    auto s = open();
    auto first = row(*s, 0);
    // Signed out meanwhile: the service refuses.
    UserManager::setUid("");
    first->switchOpen->setOn(false);
    first->switchOpen->sendActionsForControlEvents(ui::ControlEventValueChanged);
    // A refused change turns the switch back on.
    ASSERT_TRUE(waitFor([&] { return first->switchOpen->isOn(); }));
    // Clears earlier requests so that only those sent after the tag change are checked.
    sandbox_->clearRequests();
    // Tag 0 is the zero room from the test name; the loop below expects no /user/setGuanzhu
    // request for it.
    first->switchOpen->setTag(0);
    first->switchOpen->sendActionsForControlEvents(ui::ControlEventValueChanged);
    settle();
    // Pictures may still be fetched; the service is asked nothing.
    for (const auto& r : sandbox_->requests()) EXPECT_NE(r.path, "/user/setGuanzhu");
}

} // namespace
