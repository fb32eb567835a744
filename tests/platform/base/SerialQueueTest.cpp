#include "platform/base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

using base::SerialQueue;

TEST(SerialQueueTest, RunsTasksOneAtATimeInOrderOffTheCallingThread) {
    std::vector<int> order;
    std::atomic<int> inside{0};
    bool overlapped = false;
    auto caller = std::this_thread::get_id();
    bool ranElsewhere = true;
    {
        SerialQueue q("test.serial");
        EXPECT_EQ(q.label(), "test.serial");
        for (int i = 0; i < 200; ++i)
            q.async([&, i] {
                if (inside.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                if (std::this_thread::get_id() == caller) ranElsewhere = false;
                inside.fetch_sub(1);
            });
    } // destruction drains the queue
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(ranElsewhere);
}

TEST(SerialQueueTest, SyncWaitsAndRunsInlineFromItsOwnThread) {
    SerialQueue q("test.sync");
    int value = 0;
    q.async([&] { value = 1; });
    q.sync([&] { value *= 10; });
    EXPECT_EQ(value, 10); // ran after the earlier async task, and the caller waited
    bool nested = false;
    q.sync([&] {
        EXPECT_TRUE(q.isCurrent());
        q.sync([&] { nested = true; }); // would deadlock if not run inline
    });
    EXPECT_TRUE(nested);
    EXPECT_FALSE(q.isCurrent());
}

TEST(SerialQueueTest, SyncPassesExceptionsToTheCaller) {
    SerialQueue q("test.throw");
    EXPECT_THROW(q.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    int after = 0;
    q.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
}

TEST(SerialQueueTest, AQueueDestroyedByItsOwnTaskFinishesSafely) {
    auto* q = new SerialQueue("test.self");
    std::promise<void> done;
    q->async([&] {
        delete q; // e.g. the last owner released from inside a callback
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
