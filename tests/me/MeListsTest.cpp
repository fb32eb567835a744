// Messages, feedback, me-and-streamers, account records and the month picker.
#include "WalletTestSupport.h"

#include "me/AccountDetailController.h"
#include "me/MeAndZbController.h"
#include "me/MessageShowController.h"
#include "me/MessageViewController.h"
#include "me/PickerDateView.h"
#include "me/UserFeedbookController.h"
#include "platform/base/DateFormat.h"
#include "platform/ui/NavigationController.h"

namespace {

// Shows each screen under test as the root of a fresh navigation controller, and keeps that
// controller so pushes and pops can be checked.
class MeListsTest : public WalletTest {
protected:
    // Clears any clock a test gave PickerDateView, so tests that run later see real time.
    ~MeListsTest() override { PickerDateView::setClock(nullptr); }
    template <class T>
    std::shared_ptr<T> show() {
        auto vc = std::make_shared<T>();
        nav = std::make_shared<ui::NavigationController>(vc);
        window = ui::testing::showInKeyWindow(nav);
        // The pointer to the controller is returned, so tests can drive the screen directly as
        // well as through taps.
        return vc;
    }
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(MeListsTest, MessagesLoadTenAPageUntilTheLastOne)
{
    signInAs("10001");
    auto messages = show<MessageViewController>();
    ASSERT_TRUE(waitFor([&] { return messages->messageArray().size() == 10; }));
    EXPECT_FALSE(messages->footer()->isHidden());
    // The first page holds 10 messages and reports 3 pages in all.
    EXPECT_EQ(messages->messageArray()[0]->total_page, 3);
    ASSERT_TRUE(messages->footer()->pull());
    ASSERT_TRUE(waitFor([&] { return messages->messageArray().size() == 20; }));
    EXPECT_NE(messages->footer()->state(), kits::RefreshState::NoMoreData);
    ASSERT_TRUE(messages->footer()->pull());
    // The third page adds only 3 messages (23 in total), and the footer then stops offering more.
    ASSERT_TRUE(waitFor([&] { return messages->messageArray().size() == 23; }));
    EXPECT_EQ(messages->footer()->state(), kits::RefreshState::NoMoreData);
    // A pull-down starts again from page 1.
    ASSERT_TRUE(messages->header()->pull());
    ASSERT_TRUE(waitFor([&] { return messages->messageArray().size() == 10 && messages->currentPage() == 1; }));

    // Tapping the first row pushes a detail screen for that same message.
    messages->messageTable()->tapRowAtIndexPath({0, 0});
    auto detail = std::dynamic_pointer_cast<MessageShowController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_TRUE(onScreen("消息内容"));
    EXPECT_EQ(detail->model->title, messages->messageArray()[0]->title);
}

TEST_F(MeListsTest, AFailedPageStopsTheFooterAndAnEmptyFirstPageSaysSo)
{
    signInAs("10001");
    auto messages = show<MessageViewController>();
    ASSERT_TRUE(waitFor([&] { return messages->messageArray().size() == 10; }));
    // Only the next footer pull fails. The list keeps the first page's 10 messages, yet
    // currentPage reads 2 afterwards.
    sandbox::scriptFault(sandbox_->state(), "/user/getMessageList", "fail");
    ASSERT_TRUE(messages->footer()->pull());
    ASSERT_TRUE(waitFor([&] { return !messages->footer()->isRefreshing(); }));
    EXPECT_EQ(messages->messageArray().size(), 10u);
    EXPECT_EQ(messages->currentPage(), 2);

    // A fresh user has no messages, so the empty text shows and the footer stays hidden.
    reopen();
    signInFreshUser();
    auto empty = show<MessageViewController>();
    EXPECT_TRUE(waitFor([] { return onScreen("无消息"); }));
    EXPECT_TRUE(empty->footer()->isHidden());
}

TEST(NewMessageModelTest, OnlyObjectsOfTheMessageListBecomeMessages)
{
    base::Value reply = base::Value::parse(
        R"({"status":1,"data":{"total_page":4,"messageList":[{"title":"a","message":"m"},5,null,{"title":"b"}]}})");
    // Of the four list entries, only the two objects become models: 5 and null are dropped.
    auto list = NewMessageModel::parsingJSonWithData(reply);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->title, "b");
    // total_page is taken from data and copied into each model.
    EXPECT_EQ(list[0]->total_page, 4);
    // An array root, a null messageList and a non-object data each give an empty list.
    for (const char* bad : {R"([])", R"({"data":{"messageList":null}})", R"({"data":5})"})
        EXPECT_TRUE(NewMessageModel::parsingJSonWithData(base::Value::parse(bad)).empty()) << bad;
}

TEST_F(MeListsTest, FeedbackChecksItsFieldsInOrder)
{
    signInAs("10001");
    show<ui::ViewController>();
    auto feedback = std::make_shared<UserFeedbookController>();
    nav->pushViewController(feedback, false);
    struct Case {
        const char* content;
        const char* way;
        const char* hint;
    };
    // The cases follow the order of the checks. Empty content is reported before anything about
    // the contact. The contact must be non-empty and all digits, so spaces, a letter and a decimal
    // point are each refused.
    const Case cases[] = {{"", "123", "输入内容不能为空"},
                          {"卡顿", "", "联系方式不能为空"},
                          {"卡顿", "   ", "联系方式只支持纯数字"},
                          {"卡顿", "12a", "联系方式只支持纯数字"},
                          {"卡顿", "1.5", "联系方式只支持纯数字"}};
    for (const auto& c : cases) {
        // Clears earlier hints, so hinted() matches only the hint from this case.
        kits::HintView::resetHistory();
        feedback->textView->setText(c.content);
        feedback->textfield->setText(c.way);
        feedback->onClickButtonFeedbookCommit();
        EXPECT_TRUE(hinted(c.hint)) << c.content << "|" << c.way;
    }
    settle();
    // None of the refused cases reached the service.
    EXPECT_EQ(requestsTo("/user/submitFeedback"), 0);
    // Content made only of two spaces is accepted, so the empty check does not trim whitespace.
    feedback->textView->setText("  ");
    feedback->textfield->setText("13800000001");
    feedback->onClickButtonFeedbookCommit();
    ASSERT_TRUE(waitFor([] { return hinted("感谢您对ZeririRO的支持"); }));
    // After the thanks hint, the feedback screen leaves the navigation stack within 3.
    EXPECT_TRUE(waitFor([&] { return nav->topViewController() != feedback; }, 3));
}

TEST_F(MeListsTest, WearingAMedalMovesTheSwitchAndARefusalPutsItBack)
{
    signInAs("10001");
    auto zb = show<MeAndZbController>();
    ASSERT_TRUE(waitFor([&] { return zb->datas.size() == 3; }));
    auto cellAt = [&](int row) { return std::dynamic_pointer_cast<MeAndZBCell>(zb->tableView->cellForRowAtIndexPath({0, row})); };
    // Row 0's medal is worn at the start and row 2's is not.
    ASSERT_TRUE(cellAt(0)->switchFan->isOn());
    EXPECT_FALSE(cellAt(2)->switchFan->isOn());
    EXPECT_EQ(cellAt(1)->fanLevel->imgFan->image().name, "icon_fense__level1");
    EXPECT_EQ(cellAt(2)->fanLevel->imgFan->image().name, "icon_fense__level6");
    ASSERT_TRUE(ui::testing::tap(cellAt(2)->switchFan.get()));
    ASSERT_TRUE(waitFor([&] { return zb->datas.size() == 3 && zb->datas[2]->is_sel == "1"; }));
    EXPECT_TRUE(onScreen("佩戴成功"));
    EXPECT_FALSE(cellAt(0)->switchFan->isOn());
    // Only one medal is worn at a time: wearing row 2's switches row 0 off.
    EXPECT_TRUE(cellAt(2)->switchFan->isOn());

    waitForHintsToGo();
    sandbox::scriptFault(sandbox_->state(), "/user/delFanMedal", "refuse");
    ASSERT_TRUE(ui::testing::tap(cellAt(2)->switchFan.get()));
    // The switch flips at once, before the reply arrives. The scripted refusal then turns it back
    // on and shows the busy hint.
    EXPECT_FALSE(cellAt(2)->switchFan->isOn());
    ASSERT_TRUE(waitFor([&] { return cellAt(2)->switchFan->isOn(); }));
    EXPECT_TRUE(waitFor([] { return onScreen("服务器繁忙，请稍后再试"); }));
}

TEST_F(MeListsTest, AccountRecordsFoldByDayAndIgnoreStaleReplies)
{
    signInAs("10001");
    auto records = show<AccountDetailController>();
    ASSERT_TRUE(ui::testing::tapImage("accountFind"));
    EXPECT_TRUE(onScreen("请选择查询日期"));
    waitForHintsToGo();
    // Calls the delegate method directly with a throwaway picker. "2016年" and "3月" become the
    // title "2016年3月" and the plain values "2016" and "3".
    records->pickerDateViewDidSelectedYear(*std::make_shared<PickerDateView>(ui::Rect{}), "2016年", "3月");
    EXPECT_EQ(records->pickButton->currentTitle(), "2016年3月");
    EXPECT_EQ(records->selectedYear, "2016");
    EXPECT_EQ(records->selectedMonth, "3");
    records->onClickQuery();
    // The March 2016 records fall into three day groups. Only the first group shows rows at first.
    ASSERT_TRUE(waitFor([&] { return records->recharge.groups.size() == 3; }));
    auto& table = *records->tableView;
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);
    EXPECT_TRUE(onScreen("2016-03-25"));
    EXPECT_TRUE(onScreen("充值成功"));
    // First header folds, again unfolds; the third folds all; again unfolds the third.
    const std::pair<int, std::vector<int>> taps[] = {{0, {0, 0, 0}}, {0, {1, 0, 0}}, {2, {0, 0, 0}}, {2, {0, 0, 1}}};
    for (const auto& [section, rows] : taps) {
        auto* head = dynamic_cast<AccountHeadView*>(table.headerViewForSection(section));
        ASSERT_TRUE(head);
        records->accountHeadViewDidSelected(*head, *head->btn);
        for (int s = 0; s < 3; ++s) EXPECT_EQ(table.numberOfRowsInSection(s) > 0, rows[s] == 1) << section << "/" << s;
    }

    // The spending kind: beans, and a later month queried before the earlier reply lands.
    waitForHintsToGo();
    ASSERT_TRUE(ui::testing::tapText("消费记录"));
    EXPECT_FALSE(records->btnPayType->isHidden());
    // selectedPayType "2" is sent as bizhong=2, which the request scan below checks.
    records->selectedPayType = "2";
    records->onClickQuery();
    records->pickerDateViewDidSelectedYear(*std::make_shared<PickerDateView>(ui::Rect{}), "2099年", "12月");
    // The later month (December 2099) is queried before the March 2016 reply lands. The screen
    // must end with the later, empty result.
    records->onClickQuery();
    ASSERT_TRUE(waitFor([] { return onScreen("无消费纪录"); }));
    // Waits so a late reply to the first query would have landed before consume.groups is checked.
    settle(0.5);
    EXPECT_TRUE(records->consume.groups.empty());
    bool beans = false;
    for (const auto& r : sandbox_->requests())
        if (r.path == "/user/showMemberpayRecord")
            for (auto& [k, v] : r.query) beans |= k == "bizhong" && v == "2";
    EXPECT_TRUE(beans);
}

TEST_F(MeListsTest, TheYearListRunsFrom2016ToTwoYearsAhead)
{
    struct Case {
        const char* date;
        std::vector<std::string> first, last;
        size_t count;
    };
    // The list runs from the earlier of 2016 and the current year up to two years ahead. 2016
    // gives 2016–2018 (3 years), 2015 gives 2015–2017 (3), and 2025 gives 2016–2027 (12).
    const Case cases[] = {{"2016-06-01", {"2016年"}, {"2018年"}, 3},
                          {"2015-06-01", {"2015年"}, {"2017年"}, 3},
                          {"2025-05-20", {"2016年"}, {"2027年"}, 12}};
    for (const auto& c : cases) {
        // Noon in Asia/Shanghai keeps the date the same in the zone the picker is given.
        double t = *base::parseDate(std::string(c.date) + " 12:00", "yyyy-MM-dd HH:mm", "Asia/Shanghai");
        PickerDateView::setClock([t] { return t; }, "Asia/Shanghai");
        PickerDateView picker({0, 0, 375, 667});
        EXPECT_EQ(picker.arrayYear.size(), c.count) << c.date;
        EXPECT_EQ(picker.arrayYear.front(), c.first[0]);
        EXPECT_EQ(picker.arrayYear.back(), c.last[0]);
    }
    // Opened in May 2025 and confirmed at once; a year change resets the month to January.
    struct Delegate : PickerDateViewDelegate {
        std::string year, month;
        bool respondsToDidSelectedYearMonth() const override { return true; }
        void pickerDateViewDidSelectedYear(PickerDateView&, const std::string& y, const std::string& m) override {
            year = y;
            month = m;
        }
    } d;
    // The clock is still fixed at the last case, 2025-05-20, so the picker starts on May 2025.
    auto picker = std::make_shared<PickerDateView>(ui::Rect{0, 0, 375, 667});
    picker->delegate = &d;
    EXPECT_EQ(picker->selectedDateString, "2025年5月");
    picker->doneButton();
    EXPECT_EQ(d.year, "2025年");
    EXPECT_EQ(d.month, "5月");
    // Each selectRow is paired with an explicit didSelectRow call, so the picker reacts to the
    // change.
    picker->pickerView->selectRow(7, 1);
    picker->didSelectRow(*picker->pickerView, 7, 1);
    picker->pickerView->selectRow(0, 0);
    // Choosing year row 0 (2016) after month row 7 resets the month to January. Done then reports
    // "1月", not the month from row 7.
    picker->didSelectRow(*picker->pickerView, 0, 0);
    picker->doneButton();
    EXPECT_EQ(d.year, "2016年");
    EXPECT_EQ(d.month, "1月");
}

} // namespace
