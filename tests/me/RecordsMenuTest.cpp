// The account records screen's currency menu, by taps: what a choice shows, keeps and sends, and every
// touch that closes the menu without a choice.
#include "WalletTestSupport.h"

#include "app/JMenuView.h"
#include "me/AccountDetailController.h"
#include "me/PickerDateView.h"
#include "platform/base/DateFormat.h"
#include "platform/ui/NavigationController.h"

namespace {

namespace t = ui::testing;

class RecordsMenuTest : public WalletTest {
protected:
    RecordsMenuTest()
    {
        // A fixed clock makes the picker always open on the same month, so the title checked after
        // confirming it never changes with the real date.
        double march = *base::parseDate("2016-03-15 12:00", "yyyy-MM-dd HH:mm", "Asia/Shanghai");
        PickerDateView::setClock([march] { return march; }, "Asia/Shanghai");
        signInAs("10001");
        records = std::make_shared<AccountDetailController>();
        window = t::showInKeyWindow(std::make_shared<ui::NavigationController>(records));
    }
    ~RecordsMenuTest() override { PickerDateView::setClock(nullptr); }

    // The menu is the view with tag 100 on the screen's view; when it is closed there is none and
    // this returns null.
    JMenuView* menu() { return dynamic_cast<JMenuView*>(records->view()->viewWithTag(100)); }
    void openMenu()
    {
        ASSERT_TRUE(t::tap(records->btnPayType.get()));
        ASSERT_TRUE(menu());
    }
    // The month the picker opens on, confirmed.
    void pickTheCurrentMonth()
    {
        // The waits let the picker finish appearing before its confirm button is tapped, and let
        // the screen update after it closes.
        ASSERT_TRUE(t::tap(records->pickButton.get()));
        settle(0.35);
        ASSERT_TRUE(t::tapText("确认"));
        settle(0.5);
    }
    // Gives the last bizhong value sent to the pay-record path, or an empty string when no such
    // request was made.
    std::string sentPayType()
    {
        std::string last;
        for (const auto& r : sandbox_->requests())
            if (r.path == "/user/showMemberpayRecord")
                for (const auto& [k, v] : r.query)
                    if (k == "bizhong") last = v;
        return last;
    }

    std::shared_ptr<AccountDetailController> records;
};

TEST_F(RecordsMenuTest, AChoiceIsShownKeptAcrossKindsAndSent)
{
    // The recharge kind has no currency button; the consumption kind shows it with coins as the
    // default.
    EXPECT_FALSE(t::isOnScreen(*records->btnPayType)) << "no currency for recharges";
    ASSERT_TRUE(t::tapText("消费记录"));
    ASSERT_TRUE(t::isOnScreen(*records->btnPayType));
    EXPECT_EQ(records->btnPayType->currentTitle(), "晶币");

    openMenu();
    auto* m = menu();
    // The menu opens over the button at its origin, 57.6 by 48, fully visible at once, while the
    // button itself is hidden.
    EXPECT_EQ(m->frame(), ui::Rect(records->btnPayType->frame().origin.x, records->btnPayType->frame().origin.y, 57.6, 48));
    EXPECT_EQ(m->alpha(), 1) << "shown at once";
    EXPECT_EQ(records->btnPayType->alpha(), 0);
    std::vector<std::string> items;
    for (const auto& v : m->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) items.push_back(b->currentTitle());
    EXPECT_EQ(items, (std::vector<std::string>{"晶币", "晶豆"}));

    ASSERT_TRUE(t::tapText("晶豆", m));
    settle();
    EXPECT_FALSE(menu());
    EXPECT_EQ(records->btnPayType->currentTitle(), "晶豆");
    EXPECT_EQ(records->btnPayType->alpha(), 1);
    // Choosing beans closes the menu, shows the button again with the beans title and stores "2"
    // as the pay type.
    EXPECT_EQ(records->selectedPayType, "2");

    ASSERT_TRUE(t::tapText("充值记录"));
    EXPECT_FALSE(t::isOnScreen(*records->btnPayType));
    ASSERT_TRUE(t::tapText("消费记录"));
    // Switching to recharges and back keeps the choice.
    EXPECT_EQ(records->btnPayType->currentTitle(), "晶豆");

    pickTheCurrentMonth();
    EXPECT_EQ(records->pickButton->currentTitle(), "2016年3月");
    ASSERT_TRUE(t::tapImage("accountFind"));
    ASSERT_TRUE(waitFor([&] { return !records->consume.groups.empty(); }));
    // The query sends the stored pay type, and the rows show bean amounts.
    EXPECT_EQ(sentPayType(), "2");
    EXPECT_FALSE(t::findContainingText("晶豆*100").empty());

    // Back to coins: the next query asks for coins.
    openMenu();
    ASSERT_TRUE(t::tapText("晶币", menu()));
    settle();
    EXPECT_EQ(records->selectedPayType, "1");
    // Clearing the recorded requests lets sentPayType see only the next query.
    sandbox_->clearRequests();
    ASSERT_TRUE(t::tapImage("accountFind"));
    ASSERT_TRUE(waitFor([&] { return !sentPayType().empty(); }));
    EXPECT_EQ(sentPayType(), "1");
}

TEST_F(RecordsMenuTest, TouchesElsewhereCloseTheMenuWithoutAChoice)
{
    ASSERT_TRUE(t::tapText("消费记录"));
    pickTheCurrentMonth();
    ASSERT_TRUE(t::tapImage("accountFind"));
    // Two groups must load so section 1 has a header to tap.
    ASSERT_TRUE(waitFor([&] { return records->consume.groups.size() == 2; }));
    settle();

    // A spot of the screen's own view, between the date button and the currency button.
    auto pay = records->btnPayType->frame();
    // The point is 12 points left of the currency button at its vertical middle, turned into
    // window coordinates, and must hit the screen's own view.
    ui::Point bare = records->view()->convertPointTo({pay.x() - 12, pay.midY()}, nullptr);
    struct Closer {
        const char* name;
        std::function<void()> touch;
    };
    const Closer closers[] = {
        {"the screen", [&] { EXPECT_EQ(t::tapPoint(bare), records->view().get()); }},
        {"a section header",
         [&] {
             auto* head = dynamic_cast<AccountHeadView*>(records->tableView->headerViewForSection(1));
             ASSERT_TRUE(head);
             ASSERT_TRUE(t::tap(head->btn.get()));
         }},
        {"the query button", [&] { ASSERT_TRUE(t::tapImage("accountFind")); }},
        {"the date button",
         [&] {
             ASSERT_TRUE(t::tap(records->pickButton.get()));
             settle(0.35);
             ASSERT_TRUE(t::tapText("取消"));
         }},
    };
    // Each touch must close the menu, show the button again and leave coins chosen; the wait for
    // hints keeps one touch's hint from covering the next.
    for (const Closer& c : closers) {
        openMenu();
        c.touch();
        settle(0.5);
        EXPECT_FALSE(menu()) << c.name;
        EXPECT_EQ(records->btnPayType->alpha(), 1) << c.name;
        EXPECT_EQ(records->btnPayType->currentTitle(), "晶币") << c.name;
        EXPECT_EQ(records->selectedPayType, "1") << c.name;
        waitForHintsToGo();
    }
}

} // namespace
