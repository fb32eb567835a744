// The local room table and the two-button settings row.
#include "app/KeltoSettingItem.h"
#include "discovery/DBManager.h"
#include "discovery/SubscribleCell.h"
#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "roompanels/SubscribleModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::shared_ptr<SubscribleModel> room(const std::string& id, const std::string& name = "主播", const std::string& count = "3")
{
    auto m = std::make_shared<SubscribleModel>();
    m->roomID = id;
    m->anchorName = name;
    m->subscribeCount = count;
    return m;
}

// Fixture for the room table tests; it holds a base::testing::ScopedHome for the whole test, and
// the paths below are all taken from base::AppFolders::documents().
class LocalRoomTableTest : public ::testing::Test {
protected:
    base::testing::ScopedHome home;
};

TEST_F(LocalRoomTableTest, TableTextAndFile) {
    // The schema is pinned word for word: roomid is an integer primary key, which is what makes a
    // second insert of the same id fail.
    EXPECT_STREQ(DBManager::kCreateTable,
                 "create table if not exists room(roomid integer primary key,anchorName varchar(60),subscribeCount integer)");
    EXPECT_STREQ(DBManager::kInsert, "insert into room(roomid,anchorName,subscribeCount) values(?,?,?)");
    // The database file is always user.db directly inside the documents folder.
    EXPECT_EQ(DBManager::databasePath(), base::AppFolders::documents() + "/user.db");
}

TEST_F(LocalRoomTableTest, SelectsTheRoomItIsGiven) {
    DBManager db;
    ASSERT_TRUE(db.database().isOpen());
    // insertIntoValue reports success as a bool, so each insert can be checked.
    EXPECT_TRUE(db.insertIntoValue(*room("1", "一号", "12")));
    EXPECT_TRUE(db.insertIntoValue(*room("7", "七号", "70")));
    // selectRoom returns a vector of models built from the stored row, with the integer columns
    // read back as text ("12" in, "12" out).
    auto one = db.selectRoom("1");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->roomID, "1");
    EXPECT_EQ(one[0]->anchorName, "一号");
    EXPECT_EQ(one[0]->subscribeCount, "12");
    auto seven = db.selectRoom("7");
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_EQ(seven[0]->anchorName, "七号");
    // An id with no row gives an empty vector, not an error.
    EXPECT_TRUE(db.selectRoom("3").empty());
    // Text that looks like SQL is only a (non-numeric) room id.
    EXPECT_TRUE(db.selectRoom("1 or 1=1").size() <= 1u);
    // Text with a statement separator matches no row, and the query for 7 after it shows the table
    // and its rows are still there.
    EXPECT_TRUE(db.selectRoom("0; drop table room").empty());
    EXPECT_EQ(db.selectRoom("7").size(), 1u);
}

TEST_F(LocalRoomTableTest, StoredRoomsInGivenOrderAndDuplicatesRefused) {
    {
        DBManager db;
        db.insertIntoValue(*room("1"));
        db.insertIntoValue(*room("7"));
        // Refused because id 7 is already stored; the first row keeps its anchor name "主播", as the
        // last check of this test reads back.
        EXPECT_FALSE(db.insertIntoValue(*room("7", "again")));
    }
    // Opening again keeps the table and its rows.
    DBManager db;
    auto seven = room("7"), three = room("3"), one = room("1");
    // selectRoomID returns the very pointers it was given, in the order given, leaving out those
    // with no row: 7 and 1 come back, 3 does not.
    auto found = db.selectRoomID({seven, three, one});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], seven);
    EXPECT_EQ(found[1], one);
    EXPECT_TRUE(db.selectRoomID({}).empty());
    EXPECT_EQ(db.selectRoom("7")[0]->anchorName, "主播");
}

TEST_F(LocalRoomTableTest, UnopenedDatabaseAnswersNothing) {
    // The folder in this path does not exist, so opening fails; every call then answers false or
    // empty instead of throwing.
    DBManager db(base::AppFolders::documents() + "/missing/dir/user.db");
    EXPECT_FALSE(db.database().isOpen());
    EXPECT_FALSE(db.insertIntoValue(*room("1")));
    EXPECT_TRUE(db.selectRoom("1").empty());
    EXPECT_TRUE(db.selectRoomID({room("1")}).empty());
}

// A room table that is not a database: kept aside and said once, and the screens' table works again from empty.
TEST_F(LocalRoomTableTest, ADamagedTableFileIsKeptAsideAndANewTableTakesItsPlace) {
    std::filesystem::create_directories(base::AppFolders::documents());
    // Plain text is written where user.db goes, so the next DBManager finds a file that is not a
    // database.
    std::ofstream(DBManager::databasePath(), std::ios::binary) << "rooms, but not a database";
    base::LogCapture log;
    DBManager db;
    // If the insert fails, the database's last error is printed with the failure.
    EXPECT_TRUE(db.insertIntoValue(*room("7", "七号", "70"))) << db.database().lastError();
    ASSERT_EQ(db.selectRoom("7").size(), 1u);
    std::string aside;
    for (auto& e : std::filesystem::directory_iterator(base::AppFolders::documents()))
        if (e.path().filename().string().rfind("user.db.unreadable-", 0) == 0) aside = e.path().string();
    ASSERT_FALSE(aside.empty());
    std::ifstream in(aside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "rooms, but not a database");
    EXPECT_TRUE(log.contains("cannot be read; moved to " + aside)) << log.joined();
}

TEST(SubscribleCellTest, TitlesForTypeTwoAndButtonsRunTheirBlocks) {
    auto cell = std::make_shared<SubscribleCell>();
    cell->setFrame(ui::Rect(0, 0, 375, 40));
    int left = 0, right = 0;
    // The item is made with a type other than 2, and with that type the left button gets no title.
    auto item = KeltoSettingItem::itemWithIcon("", "我的订阅", "最近观看", 0, 3, 0);
    item->operation = [&] { ++left; };
    item->recentlyOperation = [&] { ++right; };
    cell->setItem(item);
    EXPECT_EQ(cell->subscribleButton->titleLabel()->text(), "");
    item->type = 2;
    cell->setItem(item);
    EXPECT_EQ(cell->subscribleButton->titleLabel()->text(), "我的订阅");
    EXPECT_EQ(cell->recentlyButton->titleLabel()->text(), "最近观看");
    // Sending touch-up-inside runs each button's block once per event: left once, right twice.
    cell->subscribleButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    cell->recentlyButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    cell->recentlyButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 2);
    // The divider is centred: x = (375 − 1) / 2 = 187, 5 from the top, 1 wide and 30 high in a
    // 40-high cell, which leaves 5 above and 5 below.
    EXPECT_EQ(cell->line->frame(), (ui::Rect((375 - 1) / 2.0, 5, 1, 30)));
    // Each button takes half the width: 375 / 2 = 187.5.
    EXPECT_EQ(cell->subscribleButton->frame().width(), 375 / 2.0);
}

} // namespace
