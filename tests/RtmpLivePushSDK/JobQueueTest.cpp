/*
 * Tests the named serial job queue: order on its own thread, that thread's OS name, priority
 * indexes, skipping async jobs once exiting, teardown that waits for the running job, and sync
 * calls from the queue's own thread. It also checks the type tags the metadata records answer
 * with.
 */
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "RtmpLivePushSDK/livecore/Metadata.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

using livecore::JobQueue;

TEST(JobQueue, RunsJobsInOrderOnItsOwnNamedThread) {
    JobQueue q("com.livecore.librtmp.send", 0);
    std::vector<int> order;
    std::string label, osName;
    for (int i = 0; i < 50; ++i) q.enqueue([&order, i] { order.push_back(i); });
    // enqueueSync returns only after its job runs, and jobs run in order, so all 50 have run by
    // then.
    q.enqueueSync([&] {
        label = JobQueue::currentLabel();
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        osName = name;
    });
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(label, "com.livecore.librtmp.send");
    EXPECT_EQ(q.name(), "com.livecore.librtmp.send");
    EXPECT_EQ(osName, "com.livecore.li");  // the OS keeps 15 bytes
}

TEST(JobQueue, PriorityIndexOutsideTheTableIsDefault) {
    EXPECT_EQ(JobQueue("a", 1).priority(), 1);
    EXPECT_EQ(JobQueue("b", 2).priority(), 2);
    // Index 7 is outside the table and falls back to priority 0.
    EXPECT_EQ(JobQueue("c", 7).priority(), 0);
}

TEST(JobQueue, AfterMarkExitingAsyncJobsAreSkippedSyncJobsRun) {
    JobQueue q("exiting");
    std::atomic<int> ran{0};
    q.markExiting();
    q.enqueue([&] { ran += 1; });
    // Sync jobs still run after markExiting, while the async one before was dropped.
    q.enqueueSync([&] { ran += 10; });
    EXPECT_EQ(ran.load(), 10);
}

TEST(JobQueue, DestructionWaitsForTheRunningJobAndSkipsQueuedOnes) {
    std::atomic<int> finished{0}, skipped{0};
    std::promise<void> started, release;
    auto releaseFuture = release.get_future().share();
    auto q = std::make_unique<JobQueue>("teardown");
    q->enqueue([&] {
        started.set_value();
        releaseFuture.wait();
        finished = 1;
    });
    for (int i = 0; i < 5; ++i) q->enqueue([&] { skipped += 1; });
    started.get_future().wait();
    JobQueue* raw = q.get();
    // Destruction blocks, so it runs on another thread while this one releases the job.
    std::thread destroyer([&] { q.reset(); });
    // The queue cannot go away before the running job ends, which waits for release.
    while (!raw->exiting()) std::this_thread::yield();
    release.set_value();
    destroyer.join();
    EXPECT_EQ(finished.load(), 1);
    EXPECT_EQ(skipped.load(), 0);
}

TEST(JobQueue, SyncFromItsOwnThreadRunsInline) {
    JobQueue q("reentrant");
    int v = 0;
    // The nested call runs inline; waiting in the queue instead would block on the thread running
    // the outer job.
    q.enqueueSync([&] { q.enqueueSync([&] { v = 1; }); });
    EXPECT_EQ(v, 1);
}

TEST(Metadata, RecordsAnswerTheirTags) {
    EXPECT_EQ(livecore::VideoLayerMetadata().type(), 0x76696465);  // 'vide'
    EXPECT_EQ(livecore::VideoFrameMetadata().type(), 0x76696465);
    EXPECT_EQ(livecore::AudioFormatMetadata().type(), 0x736f756e);  // 'soun'
    EXPECT_EQ(livecore::RtmpPacketMetadata().type(), 0x72746d70);   // 'rtmp'
    EXPECT_EQ(livecore::RtmpSessionParams().type(), 0x72746d70);
    // Same tag, different kinds: a cast to the wrong one fails.
    livecore::RtmpPacketMetadata packet;
    livecore::IMetadata& md = packet;
    // Both records share the 'rtmp' tag, so the tag alone cannot tell them apart.
    EXPECT_EQ(dynamic_cast<livecore::RtmpSessionParams*>(&md), nullptr);
}
