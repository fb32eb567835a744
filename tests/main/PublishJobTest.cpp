// `quibra publish` into a real ingest that goes away while the publish runs: the run says the connection was lost
// and whether it came back, and exits non-zero; only a publish that kept its ingest the whole time succeeds.
#include "main/PublishJob.h"

#include "platform/base/RunLoop.h"
#include "support/NginxRtmp.h"
#include "JobRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using jobtest::JobRun;

bool hasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

class PublishJobTest : public ::testing::Test {
protected:
    void SetUp() override { base::RunLoop::main().reset(); }
    void TearDown() override { base::RunLoop::main().reset(); }
};

TEST_F(PublishJobTest, AnIngestLostMidPublishIsSaidAndFailsTheRun) {
    enum class Ingest { Kept, Stopped, Restarted };
    struct Case {
        const char* what;
        Ingest ingest;
        int exitCode;
        const char* last;    // the closing line
        const char* lostTo;  // how the line on the lost connection ends, or nullptr for none
    };
    const Case cases[] = {
        {"kept", Ingest::Kept, 0, "published", nullptr},
        {"stopped", Ingest::Stopped, 1, "publish interrupted", "; still down at the end"},
        {"stopped and started again", Ingest::Restarted, 1, "publish interrupted", "; connected again at "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::NginxRtmp nginx;
        ASSERT_TRUE(nginx.start()) << nginx.errorLog();
        const std::string stream = "job" + std::to_string(++n);
        // The ingest goes once it has recorded a picture of this publish, while the job still has seconds to run:
        // a starved address-checked build can take most of a publish to mix its first pictures.
        std::atomic<bool> jobDone{false}, stopped{false}, restarted{false};
        std::thread ingest([&] {
            if (c.ingest == Ingest::Kept) return;
            while (!jobDone.load() && nginx.recordedVideoFrames(stream) < 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (jobDone.load()) return;
            nginx.stop();
            stopped = true;
            if (c.ingest == Ingest::Restarted) restarted = nginx.start();
        });
        const JobRun run = jobtest::runJob(runPublishJob, {"publish", nginx.url("live", stream), "10"});
        jobDone = true;
        ingest.join();
        if (c.ingest != Ingest::Kept) {
            ASSERT_TRUE(stopped.load()) << "the ingest was never stopped\n" << run.out;
        }
        if (c.ingest == Ingest::Restarted) {
            ASSERT_TRUE(restarted.load()) << nginx.errorLog();
        }

        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        EXPECT_NE(run.out.find("states heard: 1 (preview ready) 3 (publishing)"), std::string::npos) << run.out;
        EXPECT_TRUE(hasLine(run.out, c.last)) << run.out;
        const size_t lost = run.out.find("\nconnection to the ingest lost ");
        if (!c.lostTo) {
            EXPECT_EQ(lost, std::string::npos) << run.out;
            continue;
        }
        ASSERT_NE(lost, std::string::npos) << run.out;
        const std::string line = run.out.substr(lost + 1, run.out.find('\n', lost + 1) - lost - 1);
        EXPECT_NE(line.find(" s into the publish of 10.0 s" + std::string(c.lostTo)), std::string::npos) << line;
        EXPECT_FALSE(hasLine(run.out, "published")) << run.out;
    }
}

} // namespace
