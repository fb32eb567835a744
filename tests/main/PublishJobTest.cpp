// `quibra publish` into a real ingest that goes away while the publish runs: the run says the connection was lost
// and whether it came back, and exits non-zero; only a publish that kept its ingest the whole time succeeds.
#include "main/PublishJob.h"

#include "platform/base/RunLoop.h"
#include "support/ChildProcess.h"
#include "support/CountingFileServer.h"
#include "support/HangGuard.h"
#include "support/HeldLookup.h"
#include "support/FullListener.h"
#include "support/IngestDouble.h"
#include "support/LateListener.h"
#include "support/ListedAddresses.h"
#include "support/NginxRtmp.h"
#include "support/QuibraBinary.h"
#include "JobRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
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

// `quibra publish URL SECONDS` run as the executable to its end, and what it printed.
struct Published {
    int exitCode = -1;
    std::string output;
};
Published publish(const std::string& quibra, const std::string& folder, const std::string& url, const char* seconds) {
    const std::string log = folder + "/publish.log";
    testsupport::StreamProcess process({quibra, "publish", url, seconds}, log);
    if (!process.wait(120)) {
        ADD_FAILURE() << "quibra publish did not end";
        process.stop();
    }
    const int status = process.exitStatus();
    Published run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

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

// `quibra publish` run as the executable, against ingest doubles that answer the connect with deep values or with
// messages begun and never ended: each run ends "not published" with exit 1, no sanitizer report, and a peak no
// higher than against an ingest that answers nothing by more than what the client keeps for unfinished messages.
TEST_F(PublishJobTest, AHostileIngestIsNotPublishedAndHoldsABoundedAmount) {
    const std::string quibra = testsupport::quibraPath();
    ASSERT_FALSE(quibra.empty()) << "quibra is not built";
    testsupport::TempHome dir;
    ASSERT_FALSE(dir.path.empty());
    struct Run {
        int exitCode = -1;
        long peakKb = 0;
        std::string output;
    };
    auto publish = [&](const testsupport::Answer& answer) {
        testsupport::IngestDouble ingest(answer);
        const std::string log = dir.path + "/publish.log";
        testsupport::StreamProcess process({quibra, "publish", ingest.url(), "3"}, log);
        rusage usage{};
        Run run;
        if (!process.wait(120, &usage)) {
            ADD_FAILURE() << "quibra publish did not end";
            process.stop(&usage);
        }
        const int status = process.exitStatus();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKb = usage.ru_maxrss;
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        run.output = text.str();
        EXPECT_GE(ingest.handshakes(), 1) << run.output;
        return run;
    };
    const Run quiet = publish(testsupport::answerWith(""));
    ASSERT_EQ(quiet.exitCode, 1) << quiet.output;
    for (const auto& a : testsupport::hostileAnswers()) {
        SCOPED_TRACE(a.what);
        const Run run = publish(a.answer);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(hasLine(run.output, "not published")) << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
        // What unfinished messages may hold, and three times as much for what one run's peak differs from another's
        // by (some 60 MB seen). Before the bound the first flood took some 500 MB more, the second a GB.
        constexpr long kAllowanceKb = 4 * 64 * 1024;
        EXPECT_LE(run.peakKb, quiet.peakKb + kAllowanceKb) << "against " << quiet.peakKb << " kB";
    }
}

// `quibra publish` against ingests that keep the connect going and never say the stream is published: each run
// ends "not published", within its time, the wait for the connect and the publish deadline, where it never did.
TEST_F(PublishJobTest, AConnectKeptGoingEndsNotPublished) {
    const std::string quibra = testsupport::quibraPath();
    ASSERT_FALSE(quibra.empty()) << "quibra is not built";
    testsupport::TempHome dir;
    ASSERT_FALSE(dir.path.empty());
    for (const auto& [what, answer] : testsupport::stallingAnswers()) {
        SCOPED_TRACE(what);
        testsupport::IngestDouble ingest(answer);
        const std::string log = dir.path + "/publish.log";
        const auto start = std::chrono::steady_clock::now();
        testsupport::StreamProcess process({quibra, "publish", ingest.url(), "3"}, log);
        const bool ended = process.wait(90);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ended) {
            ADD_FAILURE() << "quibra publish has not ended in " << took << " s";
            process.stop();
        }
        std::printf("[ measured ] %s: a publish of 3 s ended after %.1f s\n", what, took);
        std::fflush(stdout);
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        const int status = process.exitStatus();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text.str();
        EXPECT_TRUE(hasLine(text.str(), "not published")) << text.str();
        EXPECT_GE(ingest.handshakes(), 1);
    }
}

// Push addresses with what librtmp reads as its own options after them (a file it fetches and hashes, a proxy): the
// publish is refused before anything is connected or fetched, where librtmp fetched the file (and crashed in its
// hash when the file came slowly).
TEST_F(PublishJobTest, OptionsAfterThePushAddressReachNoLibrary) {
    const std::string quibra = testsupport::quibraPath();
    ASSERT_FALSE(quibra.empty()) << "quibra is not built";
    testsupport::TempHome dir;
    ASSERT_FALSE(dir.path.empty());
    testsupport::CountingFileServer files;
    testsupport::IngestDouble ingest(testsupport::answerWith(testsupport::rtmpwire::publishAnswer()));
    const std::string swf = files.url("/player.swf");
    // Whitespace at the ends is cut off; what is left still holds the options.
    const std::string tails[] = {" swfUrl=" + swf + " swfVfy=1", " socks=127.0.0.1:" + std::to_string(files.port()),
                                 " swfUrl=" + swf + " swfVfy=1\n"};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        const Published run = publish(quibra, dir.path, ingest.url() + tail, "1");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_TRUE(hasLine(run.output, "not published")) << run.output;
        // Refused once, not tried again and again.
        const auto refused = run.output.find("the push address is not an address");
        EXPECT_NE(refused, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("the push address is not an address", refused + 1), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
        EXPECT_EQ(files.requests(), 0);
        EXPECT_EQ(ingest.handshakes(), 0);
    }
}

// `quibra publish` with whitespace at the ends of the push address, as a line of the service may carry it: the address
// alone is published, under its own stream name, where it was refused as no address. Only the address has to fit in
// the output's 256 bytes: one of 255 publishes with a newline after it, one of 256 stays refused.
TEST_F(PublishJobTest, WhitespaceAtTheEndsOfThePushAddressIsCutOff) {
    const std::string quibra = testsupport::quibraPath();
    ASSERT_FALSE(quibra.empty()) << "quibra is not built";
    testsupport::TempHome dir;
    ASSERT_FALSE(dir.path.empty());
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    const std::string base = nginx.url("live", "");
    struct Case {
        const char* what;
        std::string before, stream, after;
        bool published;
    };
    const Case cases[] = {
        {"a space after it", "", "space", " ", true},
        {"a newline after it", "", "newline", "\n", true},
        {"CR LF after it", "", "crlf", "\r\n", true},
        {"whitespace at both ends", " \t", "both", "\t \n", true},
        {"an address of 255 bytes and a newline", "", std::string(255 - base.size(), 'k'), "\n", true},
        {"an address of 256 bytes and a newline", "", std::string(256 - base.size(), 'l'), "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Published run = publish(quibra, dir.path, c.before + base + c.stream + c.after, "1");
        EXPECT_EQ(run.exitCode, c.published ? 0 : 1) << run.output;
        EXPECT_TRUE(hasLine(run.output, c.published ? "published" : "not published")) << run.output;
        EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
        const std::string published = "publish: name='" + c.stream + "'";
        EXPECT_EQ(nginx.errorLog().find(published) != std::string::npos, c.published) << nginx.errorLog();
        if (!c.published) EXPECT_NE(run.output.find("does not fit in 256 bytes"), std::string::npos) << run.output;
    }
}

// `quibra publish URL 10` into an ingest that says the stream is published and drops each link at once: its links
// come after growing pauses, where they came 18 a second.
TEST_F(PublishJobTest, AnIngestThatDropsEachLinkAtOnceIsNotStormed) {
    const std::string quibra = testsupport::quibraPath();
    ASSERT_FALSE(quibra.empty()) << "quibra is not built";
    testsupport::TempHome dir;
    ASSERT_FALSE(dir.path.empty());
    testsupport::IngestDouble ingest(testsupport::publishesThenCloses());
    const Published run = publish(quibra, dir.path, ingest.url(), "10");
    std::printf("[ measured ] %d links in a publish of 10 s\n", ingest.handshakes());
    std::fflush(stdout);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_GE(ingest.handshakes(), 2) << run.output;
    EXPECT_LE(ingest.handshakes(), 15) << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
}

// `quibra publish` to an ingest named by a host name its resolver does not answer: at its time-up the publish ends
// at once, "not published", without waiting for the lookup. The job runs in this process, with the resolver held
// here.
TEST_F(PublishJobTest, ALookupNeverAnsweredDoesNotHoldTheTimeUp) {
    testsupport::HeldLookup resolver;
    testsupport::IngestDouble ingest(testsupport::answerWith(testsupport::rtmpwire::publishAnswer()));
    JobRun run;
    testsupport::secondsTaken("the publish job", 120, [&] {
        run = jobtest::runJob(runPublishJob,
                              {"publish", "rtmp://localhost:" + std::to_string(ingest.port()) + "/live/held", "3"});
    });
    EXPECT_GE(resolver.entered(), 1);
    EXPECT_EQ(resolver.returned(), 0) << "the publish's end waited for the lookup\n" << run.out;
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(hasLine(run.out, "not published")) << run.out;
    EXPECT_EQ(ingest.handshakes(), 0);
}

// `quibra publish` to an ingest named by a host whose first address never takes a connect (a broken IPv6 address,
// which lookups often list first) and whose second takes it a second late, as a distant host does: the second gets
// a connect time of its own and the publish goes through, where it was left no time at every try and never was. The
// job runs in this process, with the name's addresses listed here.
TEST_F(PublishJobTest, AFirstAddressNeverAnsweredLeavesTheNextItsOwnTime) {
    testsupport::NginxRtmp nginx;
    ASSERT_TRUE(nginx.start()) << nginx.errorLog();
    testsupport::FullListener broken;
    testsupport::LateListener far(nginx.port());
    ASSERT_GT(far.port(), 0);
    testsupport::ListedAddresses resolver({{"127.0.0.1", broken.port()}, {"127.0.0.1", far.port()}});
    const JobRun run = jobtest::runJob(runPublishJob, {"publish", "rtmp://ingest.invalid/live/far", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(hasLine(run.out, "published")) << run.out;
    EXPECT_GE(far.connections(), 1);
    EXPECT_GT(nginx.recordedVideoFrames("far"), 0) << nginx.errorLog();
}

} // namespace
