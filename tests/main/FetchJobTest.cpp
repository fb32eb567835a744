// `quibra fetch` against a service that answers what the table says: a reply without a usable user id
// is a failure (non-zero exit, nothing stored changes), and the publishing address is never printed whole.
// A home that cannot keep the sign-in fails the run too.
#include "main/FetchJob.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "service/UserManager.h"
#include "support/FolderState.h"
#include "support/QuibraBinary.h"
#include "support/TestHttpServer.h"
#include "JobRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <linux/capability.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using jobtest::JobRun;

JobRun runFetch() { return jobtest::runJob(runFetchJob, {"fetch", "--room", "3001"}); }

// What the process is refused besides what its home refuses. Writes: mode bits bind it even as root (it gives
// up the right to pass them), so a read-only home is one; Space: no file may grow, as on a full disk.
enum class Refusal { None, Writes, Space };

// `quibra fetch` as its own process over `home`. Its output comes through pipes, which no file size limit
// reaches.
JobRun runFetchProcess(const std::string& home, const std::string& service, Refusal refusal) {
    std::vector<std::string> env = testsupport::quibraEnvironment(home, service);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {testsupport::quibraPath(), "fetch", "--room", "3001"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        return {};
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        const int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        if (refusal == Refusal::Writes) ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        if (refusal == Refusal::Space) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGXFSZ, &ignore, nullptr);
            const rlimit nothing{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &nothing);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    JobRun run;
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[] = {&run.out, &run.err};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (int openPipes = 2; openPipes > 0 && std::chrono::steady_clock::now() < deadline;) {
        if (::poll(fds, 2, 1000) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                texts[i]->append(buf, size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    if (fds[0].fd >= 0 || fds[1].fd >= 0) ::kill(pid, SIGKILL);  // still talking after the deadline
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return run;
}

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

// A home that keeps nothing cannot keep the sign-in: the run says so and fails, rather than print the user as
// if signed in while the next launch is signed out; a sign-in stored before is still there. A home of its own
// keeps it and the run succeeds.
TEST_F(FetchJobTest, AHomeThatCannotKeepTheSignInFailsTheRun) {
    ASSERT_FALSE(testsupport::quibraPath().empty());
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "quibra-fetch-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    const fs::path root = tmpl;
    const auto storedUid = [](const fs::path& home) {
        auto v = base::PropertyList::readFile((home / "Library/Preferences/com.quibra.zeririro.plist").string());
        return v ? base::describe(base::member(*v, "kUserID")) : std::string("(nothing)");
    };

    // Read-only, with the sign-in of an earlier user in it.
    const fs::path readOnly = root / "read-only";
    fs::create_directories(readOnly / "Library/Preferences");
    ASSERT_TRUE(base::PropertyList::writeFile(base::Value{{"kUserID", "10001"}},
                                              (readOnly / "Library/Preferences/com.quibra.zeririro.plist").string(),
                                              base::PropertyList::Format::Xml));
    for (const fs::path& folder : {readOnly / "Library/Preferences", readOnly / "Library", readOnly})
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const fs::path file = root / "a-file";
    std::ofstream(file) << "not a folder";
    const fs::path dangling = root / "dangling";
    fs::create_symlink(root / "gone", dangling);
    std::string tooLong = root.string();
    while (tooLong.size() <= PATH_MAX) tooLong += "/" + std::string(200, 'd');

    struct Case {
        const char* what;
        std::string home;
        Refusal refusal;
        bool kept;
        const char* storedAfter;
    } cases[] = {
        {"read-only", readOnly.string(), Refusal::Writes, false, "10001"},
        {"full", (root / "full").string(), Refusal::Space, false, "(nothing)"},
        {"a dangling link", dangling.string(), Refusal::None, false, "(nothing)"},
        {"a regular file", file.string(), Refusal::None, false, "(nothing)"},
        {"a path too long", tooLong, Refusal::None, false, "(nothing)"},
        {"a folder of its own", (root / "own").string(), Refusal::None, true, "20002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JobRun run = runFetchProcess(c.home, server_.baseUrl(), c.refusal);
        EXPECT_EQ(run.exitCode == 0, c.kept) << run.exitCode << "\n" << run.out << run.err;
        EXPECT_EQ(run.err.find("the sign-in could not be kept") != std::string::npos, !c.kept) << run.err;
        if (c.kept) EXPECT_NE(run.out.find("新用户"), std::string::npos) << run.out;
        if (c.home.size() < PATH_MAX) EXPECT_EQ(storedUid(c.home), c.storedAfter);
    }

    for (const fs::path& folder : {readOnly, readOnly / "Library", readOnly / "Library/Preferences"})
        ::chmod(folder.c_str(), 0755);
    fs::remove_all(root);
}

// A home whose Library, or Library's Preferences, the user moved elsewhere and left a link of their own to keeps
// the sign-in there: the run succeeds and the next launch is signed in. A link another user made, or an own link
// to another user's folder, keeps nothing: the run fails naming the folder given and what is not kept there, and
// what the link leads to stays as it was.
TEST_F(FetchJobTest, AHomeFolderMovedBehindALinkKeepsTheSignInOnlyWhenLinkAndFolderAreTheUsers) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder or a link to another user needs root";
    ASSERT_FALSE(testsupport::quibraPath().empty());
    namespace fs = std::filesystem;
    const uid_t nobody = 65534;
    std::string tmpl = (fs::temp_directory_path() / "quibra-fetch-links-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    const fs::path root = tmpl;
    const struct Case {
        const char* what;
        const char* linked;  // the folder of the home that is a link
        bool linkTheirs, folderTheirs;
        const char* said;  // null: kept
    } cases[] = {
        {"Library, own link to own folder", "Library", false, false, nullptr},
        {"Preferences, own link to own folder", "Library/Preferences", false, false, nullptr},
        {"Library, link another user made", "Library", true, false, "is a link another user made"},
        {"Preferences, link another user made", "Library/Preferences", true, false, "is a link another user made"},
        {"Library, own link to another user's folder", "Library", false, true, "is a link to another user's folder"},
        {"Preferences, own link to another user's folder", "Library/Preferences", false, true,
         "is a link to another user's folder"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = root / std::to_string(++n) / "home", moved = root / std::to_string(n) / "disk";
        const fs::path link = home / c.linked;
        fs::create_directories(link.parent_path());
        fs::create_directories(moved);
        if (c.folderTheirs) ASSERT_EQ(::chown(moved.c_str(), nobody, nobody), 0);
        fs::create_symlink(moved, link);
        if (c.linkTheirs) ASSERT_EQ(::lchown(link.c_str(), nobody, nobody), 0);
        const std::string before = testsupport::folderState(moved);

        const JobRun run = runFetchProcess(home.string(), server_.baseUrl(), Refusal::None);

        // The next launch, as it reads the home.
        base::AppFolders::setHome(home.string());
        base::UserDefaults::resetStandard();
        const std::string signedIn = UserManager::getUid();
        base::AppFolders::setHome(home_.path());
        base::UserDefaults::resetStandard();

        EXPECT_TRUE(fs::is_symlink(link));
        if (!c.said) {
            EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
            EXPECT_NE(run.out.find("新用户"), std::string::npos) << run.out;
            EXPECT_EQ(signedIn, "20002");
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
            const std::string settings = (home / "Library/Preferences/com.quibra.zeririro.plist").string();
            EXPECT_NE(run.err.find("the sign-in could not be kept: " + link.string() + " " + c.said), std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find(settings + " are not kept there"), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("/dev/null"), std::string::npos) << run.err;
            EXPECT_EQ(signedIn, "");
            EXPECT_EQ(testsupport::folderState(moved), before);
        }
    }
    fs::remove_all(root);
}

} // namespace
