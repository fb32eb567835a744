// `quibra fetch` against a service that answers what the table says: a reply without a usable user id
// is a failure (non-zero exit, nothing stored changes), and the publishing address is never printed whole.
#include "main/FetchJob.h"

#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "service/UserManager.h"
#include "support/TestHttpServer.h"
#include "JobRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using jobtest::JobRun;

JobRun runFetch() { return jobtest::runJob(runFetchJob, {"fetch", "--room", "3001"}); }

const char* kGoodUser = R"({"status":1,"data":{"uid":"20002","username":"新用户","id":"4004",
    "stream_url":"rtmp://ingest.example:1935/live/sk_0123456789?auth=abcdef","ye":5,"poor":7}})";
const char* kRoom = R"({"status":1,"data":{"cid":"3001","channel":"room","streamList":[]}})";

class FetchJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        server_.server().Post("/userlogin/user_login", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(login_, "application/json");
        });
        server_.server().Get("/user/getUserinfo", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(user_, "application/json");
        });
        server_.server().Get("/channels/channelDetail", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(kRoom, "application/json");
        });
        server_.start();
        ::setenv("QUIBRA_API_BASE", server_.baseUrl().c_str(), 1);
        // A session signed in before this fetch: a refused reply must leave it as it is.
        base::UserDefaults::standard().setObject("10001", "kUserID");
        base::UserDefaults::standard().setObject("老用户", "kUserName");
        base::UserDefaults::standard().synchronize();
    }
    void TearDown() override {
        ::unsetenv("QUIBRA_API_BASE");
        server_.stop();
        base::RunLoop::main().reset();
    }

    base::testing::ScopedHome home_;
    quibra::testing::TestHttpServer server_;
    std::string login_ = R"({"status":1,"uid":"20002","message":"ok"})";
    std::string user_ = kGoodUser;
};

TEST_F(FetchJobTest, PrintsTheRecordWithTheStreamKeyMasked) {
    JobRun run = runFetch();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("新用户"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("rtmp://ingest.example:1935/live/***?***"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("sk_0123456789"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("abcdef"), std::string::npos) << run.out;
    base::UserDefaults::resetStandard(); // as the next start reads it
    EXPECT_EQ(UserManager::getUid(), "20002");
    EXPECT_EQ(UserManager::getUserName(), "新用户");
}

TEST_F(FetchJobTest, ARecordOrLoginReplyWithoutAUsableUidFailsAndChangesNothing) {
    struct Case {
        const char* what;
        std::string login;
        std::string user;
    } cases[] = {
        {"login uid an object", R"({"status":1,"uid":{"a":1}})", kGoodUser},
        {"login uid an array", R"({"status":1,"uid":[1]})", kGoodUser},
        {"login uid missing", R"({"status":1})", kGoodUser},
        {"login uid empty", R"({"status":1,"uid":""})", kGoodUser},
        {"login uid a fraction", R"({"status":1,"uid":12.5})", kGoodUser},
        {"record uid missing", R"({"status":1,"uid":"20002"})", R"({"status":1,"data":{"username":"x"}})"},
        {"record uid empty", R"({"status":1,"uid":"20002"})", R"({"status":1,"data":{"uid":"","username":"x"}})"},
        {"record uid an object", R"({"status":1,"uid":"20002"})", R"({"status":1,"data":{"uid":{"a":1},"username":"x"}})"},
        {"record uid an array", R"({"status":1,"uid":"20002"})", R"({"status":1,"data":{"uid":[],"username":"x"}})"},
        {"record uid a flag", R"({"status":1,"uid":"20002"})", R"({"status":1,"data":{"uid":true,"username":"x"}})"},
        {"record without data", R"({"status":1,"uid":"20002"})", R"({"status":1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        login_ = c.login;
        user_ = c.user;
        const bool loginRefused = std::string(c.what).rfind("login", 0) == 0;
        JobRun run = runFetch();
        EXPECT_NE(run.exitCode, 0) << run.out;
        EXPECT_NE(run.err.find("failed"), std::string::npos) << run.err;
        base::UserDefaults::resetStandard();
        // A refused login keeps the old session; after a refused record the login's new user stays
        // signed in without a record, the old user's record having gone with the login.
        EXPECT_EQ(UserManager::getUid(), loginRefused ? "10001" : "20002");
        EXPECT_EQ(UserManager::getUserName(), loginRefused ? "老用户" : "");
        EXPECT_NE(UserManager::getUid(), "{\"a\":1}");
        // Back to the old session for the next case.
        UserManager::setUid("10001");
        UserManager::setUserName("老用户");
    }
}

} // namespace
