#include "KitsFixture.h"

#include "platform/kits/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

TEST_F(KitsTest, PullDownRunsTheActionOnceUntilEnded) {
    auto list = ui::View::make<ui::View>(ui::Rect(0, 0, 375, 600));
    int loads = 0;
    auto header = kits::RefreshHeader::attach(*list, [&] { ++loads; });
    EXPECT_EQ(kits::RefreshHeader::of(*list), header);
    header->setLastUpdatedTimeLabelHidden(true);
    EXPECT_TRUE(header->lastUpdatedTimeLabel().isHidden());
    header->beginRefreshing();
    EXPECT_EQ(loads, 0);  // the action follows on the run loop
    base::RunLoop::main().drain();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_FALSE(header->pull());  // already refreshing
    header->endRefreshing();
    EXPECT_TRUE(header->pull());
    base::RunLoop::main().drain();
    EXPECT_EQ(loads, 2);
    header->endRefreshing();
    header->beginRefreshing();
    header->endRefreshing();  // ended before it ran: no action
    base::RunLoop::main().drain();
    EXPECT_EQ(loads, 2);
}

TEST_F(KitsTest, LoadMoreHonoursHiddenAndNoMoreData) {
    auto list = ui::View::make<ui::View>(ui::Rect(0, 0, 375, 600));
    int pages = 0;
    auto footer = kits::RefreshFooter::attach(*list, [&] { ++pages; });
    footer->setHidden(true);
    EXPECT_FALSE(footer->pull());
    footer->setHidden(false);
    EXPECT_TRUE(footer->pull());
    base::RunLoop::main().drain();
    EXPECT_EQ(pages, 1);
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->state(), kits::RefreshState::NoMoreData);
    EXPECT_EQ(footer->stateLabel().text(), "已经全部加载完毕");
    EXPECT_FALSE(footer->pull());
    footer->resetNoMoreData();
    EXPECT_TRUE(footer->pull());
    base::RunLoop::main().drain();
    EXPECT_EQ(pages, 2);
}

// A finger that drags a list down past its header's height and lifts there refreshes it, on a list left empty as
// on a full one at its top; while it is past, the header says to let go. A shorter pull, a drag up, and a pull
// while the list is still refreshing run nothing.
TEST_F(KitsTest, DraggingTheListDownPastTheHeaderRefreshesIt) {
    namespace t = ui::testing;
    auto window = std::make_shared<ui::Window>(ui::Rect(0, 0, 375, 667));
    window->makeKeyAndVisible();
    struct Case {
        const char* what;
        double contentHeight, drag;
        bool refreshes;
    } cases[] = {
        {"an empty list pulled past the header", 0, 120, true},
        {"a full list pulled at its top", 2000, 120, true},
        {"an empty list pulled less than the header", 0, 40, false},
        {"an empty list dragged up", 0, -120, false},
        {"a full list dragged up", 2000, -120, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = std::make_shared<ui::ScrollView>(ui::Rect(0, 64, 375, 500));
        list->setContentSize({375, c.contentHeight});
        window->addSubview(list);
        int loads = 0;
        auto header = kits::RefreshHeader::attach(*list, [&] { ++loads; });
        const ui::Point from{187, 300}, to{187, 300 + c.drag};
        t::beginPan(from);
        t::movePan({187, 300 + c.drag / 2});
        t::movePan(to);
        EXPECT_EQ(header->state(), c.refreshes ? kits::RefreshState::Pulling : kits::RefreshState::Idle);
        EXPECT_EQ(header->stateLabel().text(), c.refreshes ? "松开立即刷新" : "下拉可以刷新");
        t::endPan(to);
        base::RunLoop::main().drain();
        EXPECT_EQ(loads, c.refreshes ? 1 : 0);
        EXPECT_EQ(header->isRefreshing(), c.refreshes);
        t::pan(from, to);
        base::RunLoop::main().drain();
        EXPECT_EQ(loads, c.refreshes ? 1 : 0);
        list->removeFromSuperview();
    }
}
