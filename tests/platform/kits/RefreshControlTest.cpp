#include "KitsFixture.h"

#include "platform/kits/RefreshControl.h"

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
