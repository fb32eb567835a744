/*
 * Tests the user session store. Balances are formatted from their stored text with round-half-up,
 * and stored values survive a reload of the settings file. Login and user-info replies are stored
 * only when they carry a usable uid, and a login as another user clears the previous user's record
 * in the same write. Sign-out drops the account fields but keeps some device choices. Most tests
 * call resetStandard to drop the in-memory settings and read the file again as a new launch would.
 * The torn-write test re-runs the test binary as a child that writes in a loop until it is killed,
 * then checks that the file holds one consistent state.
 */
#include "service/UserManager.h"

#include "platform/base/AppFolders.h"
#include "platform/base/RunLoop.h"
#include "platform/base/StoredFile.h"
#include "platform/base/UserDefaults.h"
#include "service/QBModelUser.h"
#include "ServiceTestSupport.h"
#include "support/NoFreeDescriptors.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

using base::Value;

class UserManagerTest : public servicetest::ServiceTest {
protected:
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
};

TEST(UserManagerFormat, BalancesRoundHalfUpFromTheDecimalText) {
    struct Case {
        Value stored;
        std::string two;   // getMoney_one
        std::string zero;  // getMoney_two
    };
    // Halves round away from zero ("2.5" to "3", "-1.005" to "-1.01"), carries propagate ("9.995"
    // to "10.00"), and "-0.001" gives "0.00", not a negative zero. A leading space and trailing
    // text are tolerated, while text without a number, an exponent out of range, arrays and
    // booleans give zero. The double 12.345 also rounds to "12.35".
    const Case cases[] = {
        {Value(), "0.00", "0"},
        {"12.345", "12.35", "12"},
        {"12", "12.00", "12"},
        {"123456789", "123456789.00", "123456789"},
        {"0.005", "0.01", "0"},
        {"2.5", "2.50", "3"},
        {"9.995", "10.00", "10"},
        {"99999999999.999", "100000000000.00", "100000000000"},
        {"-1.005", "-1.01", "-1"},
        {"-0.001", "0.00", "0"},
        {" 7.1abc", "7.10", "7"},
        {"abc", "0.00", "0"},
        {"", "0.00", "0"},
        {"1e3", "1000.00", "1000"},
        {"1.5e-2", "0.02", "0"},
        {"1e999999", "0.00", "0"},
        {12.345, "12.35", "12"},
        {3000, "3000.00", "3000"},
        {Value::array({1}), "0.00", "0"},
        {true, "0.00", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserManager::formatDecimal(c.stored, 2), c.two) << c.stored.dump();
        EXPECT_EQ(UserManager::formatDecimal(c.stored, 0), c.zero) << c.stored.dump();
    }
}

TEST_F(UserManagerTest, BalancesAtTheEdgeOf64BitsSurviveTheFile) {
    struct Case {
        Value stored;
        std::string two, zero;
    } cases[] = {
        {"9223372036854775807", "9223372036854775807.00", "9223372036854775807"},
        {"9223372036854775808.995", "9223372036854775809.00", "9223372036854775809"},
        {"99999999999999999999999", "99999999999999999999999.00", "99999999999999999999999"},
        {9223372036854775807LL, "9223372036854775807.00", "9223372036854775807"},
        {-9223372036854775807LL - 1, "-9223372036854775808.00", "-9223372036854775808"},
        // Past the file's signed integers a number is kept as the nearest double: its digits, not a negative.
        {9223372036854775808ULL, "9223372036854776000.00", "9223372036854776000"},
        {18446744073709551615ULL, "18446744073709552000.00", "18446744073709552000"},
        {9.3e18, "9300000000000000000.00", "9300000000000000000"},
        {Value::parse("1e30"), "1000000000000000000000000000000.00", "1000000000000000000000000000000"},
    };
    for (const auto& c : cases) {
        UserManager::setMoney_one(c.stored);
        UserManager::setMoney_two(c.stored);
        // Every case is checked after a reload, so the values must round-trip through the file and
        // not only through memory.
        base::UserDefaults::resetStandard();  // the next start reads them from the file
        EXPECT_EQ(UserManager::getMoney_one(), c.two) << c.stored.dump();
        EXPECT_EQ(UserManager::getMoney_two(), c.zero) << c.stored.dump();
    }
}

TEST_F(UserManagerTest, NothingStored) {
    EXPECT_EQ(UserManager::getMoney_one(), "0.00");
    EXPECT_EQ(UserManager::getMoney_two(), "0");
    EXPECT_EQ(UserManager::getUid(), "");
    EXPECT_FALSE(UserManager::isAnhor());
    EXPECT_FALSE(UserManager::isBindMobile());
}

// A double stored as balance two reads back as "12"; storing an empty uid removes the key rather
// than keeping an empty string.
TEST_F(UserManagerTest, SettersStoreAndFlush) {
    UserManager::setUid("42");
    UserManager::setMoney_one(Value("12.345"));
    UserManager::setMoney_two(Value(12.345));
    base::UserDefaults::resetStandard();  // read back from the file
    EXPECT_EQ(UserManager::getUid(), "42");
    EXPECT_EQ(UserManager::getMoney_one(), "12.35");
    EXPECT_EQ(UserManager::getMoney_two(), "12");
    UserManager::setUid("");
    EXPECT_TRUE(defaults().objectForKey("kUserID").is_null());
}

TEST_F(UserManagerTest, SetNessOfRoomAndMobile) {
    struct Case {
        Value stored;
        bool set;
    };
    // "(null)", "null", "" and a missing value all count as unset for both the room id and the
    // mobile; "0" and the number 3001 count as set.
    const Case cases[] = {{"(null)", false}, {"null", false}, {"", false}, {Value(), false}, {"3001", true},
                          {"0", true}, {3001, true}};
    for (const auto& c : cases) {
        defaults().setObject(c.stored, "kUserCid");
        defaults().setObject(c.stored, "kMobileNumber");
        EXPECT_EQ(UserManager::isAnhor(), c.set) << c.stored.dump();
        EXPECT_EQ(UserManager::isBindMobile(), c.set) << c.stored.dump();
    }
}

TEST_F(UserManagerTest, StoringARecord) {
    UserManager::setUserLiveRemind("0");
    UserManager::setMobile("13900000000");
    defaults().setObject(Value{{"next_key", "2"}, {"next_times", "50"}}, "kLivingRoomBoxTime");
    auto user = QBModelUser::parseJsonWithDictionary(Value::parse(
        R"({"data":{"uid":"10001","id":"3001","username":"z","avatar":"/a.png","money_two_get":"3000","ye":150,"poor":"50"}})"));
    // Storing the record clears kLivingRoomBoxTime and drops the old mobile because the record has
    // none. It writes "0" for balance one since money_one_get is absent, and sets live remind to
    // "1" over the stored "0". It maps ye 150 and poor "50" to the free-bean and next-level
    // values.
    UserManager::setUserModel(*user);
    EXPECT_TRUE(defaults().objectForKey("kLivingRoomBoxTime").is_null());
    base::UserDefaults::resetStandard();
    EXPECT_EQ(UserManager::getUid(), "10001");
    EXPECT_EQ(UserManager::getUserCid(), "3001");
    EXPECT_TRUE(UserManager::isAnhor());
    EXPECT_EQ(UserManager::getMobile(), "");  // no bound phone: the old number goes
    EXPECT_FALSE(UserManager::isBindMobile());
    EXPECT_EQ(UserManager::getUserName(), "z");
    EXPECT_EQ(UserManager::getAvatarUrl(), "/a.png");
    EXPECT_EQ(defaults().objectForKey("kMoneyOne"), Value("0"));
    EXPECT_EQ(UserManager::getMoney_one(), "0.00");
    EXPECT_EQ(UserManager::getMoney_two(), "3000");
    EXPECT_EQ(UserManager::getUserLiveRemind(), "1");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "150");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "50");
}

TEST_F(UserManagerTest, ARecordWithoutAUserIdIsRefusedAndChangesNothing) {
    UserManager::setUid("1");
    UserManager::setUserCid("2");
    UserManager::setMoney_two(Value("7"));
    // A default QBModelUser has no uid, so setUserModel returns false and leaves every stored
    // field as it was.
    EXPECT_FALSE(UserManager::setUserModel(QBModelUser()));
    EXPECT_EQ(UserManager::getUid(), "1");
    EXPECT_EQ(UserManager::getUserCid(), "2");
    EXPECT_EQ(UserManager::getMoney_two(), "7");
}

TEST_F(UserManagerTest, UserInfoRepliesWithoutAUsableRecordKeepTheSession) {
    UserManager::setUid("10001");
    UserManager::setUserName("old");
    UserManager::setMoney_one(Value("5"));
    // Refused: no data or non-object data, status 0, a reply that is not an object or is null, and
    // a uid that is missing, empty, blank, null, an object, an array, fractional or boolean.
    const char* replies[] = {R"({"status":1})", R"({"status":1,"data":[]})", R"({"status":1,"data":"x"})",
                             R"({"status":0,"data":{"uid":"9"}})", R"([1])", "null",
                             R"({"status":1,"data":{"username":"x"}})", R"({"status":1,"data":{"uid":"","username":"x"}})",
                             R"({"status":1,"data":{"uid":{"a":1},"username":"x"}})",
                             R"({"status":1,"data":{"uid":[7],"username":"x"}})",
                             R"({"status":1,"data":{"uid":null,"username":"x"}})",
                             R"({"status":1,"data":{"uid":2.5,"username":"x"}})",
                             R"({"status":1,"data":{"uid":false,"username":"x"}})",
                             R"({"status":1,"data":{"uid":" ","username":"x"}})"};
    for (const char* r : replies) {
        EXPECT_FALSE(UserManager::storeUserInfoReply(Value::parse(r))) << r;
        EXPECT_EQ(UserManager::getUid(), "10001") << r;
        EXPECT_EQ(UserManager::getUserName(), "old") << r;
        EXPECT_EQ(UserManager::getMoney_one(), "5.00") << r;
    }
    // Accepted: status given as the string "1", and a numeric uid stored as its digits.
    EXPECT_TRUE(UserManager::storeUserInfoReply(Value::parse(R"({"status":"1","data":{"uid":"10002"}})")));
    EXPECT_EQ(UserManager::getUid(), "10002");
    EXPECT_TRUE(UserManager::storeUserInfoReply(Value::parse(R"({"status":1,"data":{"uid":10003}})")));
    EXPECT_EQ(UserManager::getUid(), "10003");
}

TEST_F(UserManagerTest, LoginRepliesStoreOnlyAUsableUid) {
    struct Case {
        const char* reply;
        const char* stored;  // nullptr: refused
    } cases[] = {
        {R"({"status":1,"uid":"20002"})", "20002"}, {R"({"status":1,"uid":20003})", "20003"},
        {R"({"status":1,"uid":20004.0})", "20004"}, {R"({"status":1,"uid":{"a":1}})", nullptr},
        {R"({"status":1,"uid":[1]})", nullptr},     {R"({"status":1,"uid":""})", nullptr},
        {R"({"status":1})", nullptr},               {R"({"status":1,"uid":true})", nullptr},
        {R"({"status":1,"uid":1.5})", nullptr},     {"[]", nullptr},
        {R"({"status":1,"uid":" "})", nullptr},     {R"({"status":1,"uid":"\u3000"})", nullptr},
    };
    for (const auto& c : cases) {
        // Each case starts from uid 10001, so a refused reply must leave exactly that value.
        UserManager::setUid("10001");
        EXPECT_EQ(UserManager::storeLoginReply(Value::parse(c.reply)), c.stored != nullptr) << c.reply;
        EXPECT_EQ(UserManager::getUid(), c.stored ? c.stored : "10001") << c.reply;
    }
}

TEST(UserManagerUid, UsableUids) {
    struct Case {
        Value uid;
        std::optional<std::string> usable;
    } cases[] = {
        {"20002", "20002"},     {20003, "20003"},          {20004.0, "20004"},  {"a b", "a b"},
        {"", std::nullopt},     {" ", std::nullopt},       {"  \t", std::nullopt}, {"\n\r", std::nullopt},
        {"\u3000", std::nullopt}, {"\u00a0 ", std::nullopt}, {1.5, std::nullopt},  {true, std::nullopt},
        {Value(), std::nullopt}, {Value::array({1}), std::nullopt}, {Value::object(), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(UserManager::usableUid(c.uid), c.usable) << c.uid.dump();
}

TEST_F(UserManagerTest, ALoginOverAnotherUserDropsItsRecordInTheSameWrite) {
    auto a = QBModelUser::parseJsonWithDictionary(Value::parse(
        R"({"data":{"uid":"1001","id":"3001","username":"userA","avatar":"/a.png","mobile":"13900000001",
            "money_one_get":"7","money_two_get":"8","ye":5,"poor":6}})"));
    UserManager::setUserModel(*a);
    UserManager::setOutLiveFrameRate("25");
    UserManager::setOutLiveStreamUrlType("国内");

    // The same user again keeps the record.
    EXPECT_TRUE(UserManager::storeLoginReply(Value{{"status", 1}, {"uid", 1001}}));
    base::UserDefaults::resetStandard();
    EXPECT_EQ(UserManager::getUserName(), "userA");
    EXPECT_EQ(UserManager::getMoney_one(), "7.00");

    // Another user: what the file holds right after, as a process ended now would find it.
    EXPECT_TRUE(UserManager::storeLoginReply(Value{{"status", 1}, {"uid", "2002"}}));
    base::UserDefaults::resetStandard();
    EXPECT_EQ(UserManager::getUid(), "2002");
    // Logging in as 2002 removes the previous user's room, name, avatar, mobile, balances, live
    // remind, frame rate, free beans and next-level value.
    for (const char* gone : {"kUserCid", "kUserName", "kAvatarUrl", "kMobileNumber", "kMoneyOne", "kMoneyTwo",
                             "kUserLiveRemind", "kUserOutLiveFPS", "userLeftFreeBean", "nextLVExp"})
        EXPECT_TRUE(defaults().objectForKey(gone).is_null()) << gone;
    EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");  // the device's choice, as at sign-out

    // A refused reply changes nothing.
    EXPECT_FALSE(UserManager::storeLoginReply(Value{{"status", 1}, {"uid", " "}}));
    EXPECT_EQ(UserManager::getUid(), "2002");
}

// A login reply that lands while the settings cannot be opened (no descriptor left) is weighed against the
// user the file holds once it reads: the same user keeps the session, another one replaces it.
TEST_F(UserManagerTest, ALoginWhileTheSettingsCannotBeOpenedIsWeighedAgainstTheStoredUser) {
    struct Case {
        Value uid;
        const char* stored;       // getUid afterwards
        const char* name;         // getUserName afterwards
        const char* frameRate;    // getOutLiveFrameRate afterwards
    } cases[] = {
        {1001, "1001", "userA", "25"},
        {"1001", "1001", "userA", "25"},
        {"2002", "2002", "", ""},
    };
    auto a = QBModelUser::parseJsonWithDictionary(Value::parse(
        R"({"data":{"uid":"1001","id":"3001","username":"userA","money_one_get":"7","ye":5}})"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid.dump());
        UserManager::setUserModel(*a);
        UserManager::setOutLiveFrameRate("25");
        UserManager::setOutLiveStreamUrlType("国内");
        // The file's bytes before the attempt, compared after it to show nothing was written while
        // descriptors were exhausted.
        const auto bytes = base::readFileBytes(base::UserDefaults::filePath());
        base::UserDefaults::resetStandard();  // the next launch
        {
            // While this object is in scope no descriptor is free, so the store cannot open its
            // file; the assert confirms the state was reached.
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.exhausted());
            // The login is accepted even though the stored user could not yet be read.
            EXPECT_TRUE(UserManager::storeLoginReply(Value{{"status", 1}, {"uid", c.uid}}));
        }
        EXPECT_EQ(base::readFileBytes(base::UserDefaults::filePath()), bytes);
        // Once descriptors are back, the pending change must write out, and the reload below shows
        // how the stored 1001 was weighed against the reply.
        ASSERT_TRUE(defaults().writePendingChanges());
        base::UserDefaults::resetStandard();
        EXPECT_EQ(UserManager::getUid(), c.stored);
        EXPECT_EQ(UserManager::getUserName(), c.name);
        EXPECT_EQ(UserManager::getOutLiveFrameRate(), c.frameRate);
        // Balance and free beans follow the record: kept for 1001 in either form, cleared for
        // 2002.
        EXPECT_EQ(UserManager::getMoney_one(), *c.name ? "7.00" : "0.00");
        EXPECT_EQ(UserManager::getUserLeftFreeBean(), *c.name ? "5" : "");
        EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");
    }
}

TEST_F(UserManagerTest, SignOutSurvivesARestart) {
    // On the virtual clock the store's autosave fires only when time is advanced; twice
    // kAutosaveDelay lets it write the sign-out without an explicit writePendingChanges.
    base::RunLoop::main().useVirtualClock(true);
    UserManager::setUid("10001");
    UserManager::setUserName("n");
    UserManager::removeUserInfoMation();
    base::RunLoop::main().advance(base::UserDefaults::kAutosaveDelay * 2);  // the store's own write
    base::UserDefaults::resetStandard();                                     // the next start
    EXPECT_EQ(UserManager::getUid(), "");
    EXPECT_EQ(UserManager::getUserName(), "");
}

TEST_F(UserManagerTest, SignOutKeepsTheGoLiveLineAndBeanCounts) {
    UserManager::setUid("1");
    UserManager::setUserCid("2");
    UserManager::setUserName("n");
    UserManager::setAvatarUrl("a");
    UserManager::setMobile("m");
    UserManager::setMoney_one(Value("1"));
    UserManager::setMoney_two(Value("2"));
    UserManager::setUserLiveRemind("1");
    UserManager::setOutLiveStreamUrlType("国内");
    UserManager::setOutLiveFrameRate("25");
    UserManager::setOutLiveBiteRate("高清");
    UserManager::setOutLiveScreenType("横屏");
    UserManager::setUsernextLVExp("9");
    UserManager::setUserLeftFreeBean("8");
    defaults().setObject(Value{{"next_key", "1"}}, "kLivingRoomBoxTime");
    UserManager::removeUserInfoMation();
    // Sign-out removes the id, room, profile, balances and live settings, and the box-time entry,
    // but keeps the stream line type, the next-level value and the free beans.
    for (const char* gone : {"kUserID", "kUserCid", "kUserName", "kAvatarUrl", "kMobileNumber", "kMoneyOne", "kMoneyTwo",
                             "kUserLiveRemind", "kUserOutLiveFPS", "kUserOutLiveBPS", "kOutLiveScreenType",
                             "kLivingRoomBoxTime"})
        EXPECT_TRUE(defaults().objectForKey(gone).is_null()) << gone;
    EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "9");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "8");
}

// Storing a record, a login over another user and signing out are one write each: a process killed at any
// moment leaves one whole record (or a user id alone, or nothing), never the id of one user with the name,
// mobile, balance and room of another.
constexpr const char* kTornWriteHome = "QUIBRA_TEST_TORN_WRITE_HOME";
// The child reports progress by writing one byte to this descriptor, which the parent maps onto
// the write end of a pipe.
constexpr int kProgressFd = 3;

// Builds a user record from the fields the torn-write check reads back.
std::shared_ptr<QBModelUser> tornWriteUser(const char* uid, const char* name, const char* cid, const char* mobile,
                                           const char* money) {
    return QBModelUser::parseJsonWithDictionary(Value{
        {"data", {{"uid", uid}, {"username", name}, {"id", cid}, {"mobile", mobile}, {"money_one_get", money}}}});
}

// Runs only as the child, with its home taken from the environment; each cycle of five steps logs
// in and stores A, logs in and stores B, then signs out and writes.
TEST(UserManagerTornWrite, ChildWritesUntilKilled) {
    const char* home = std::getenv(kTornWriteHome);
    if (!home) GTEST_SKIP() << "runs as the child of AKilledWriteLeavesOneWholeRecord";
    base::AppFolders::setHome(home);
    base::UserDefaults::resetStandard();
    auto a = tornWriteUser("1001", "userA", "3001", "13900000001", "7");
    auto b = tornWriteUser("2002", "userB", "", "", "9");
    // Sign-ins as the login screen does them: the login reply, then the user record.
    for (unsigned i = 0;; ++i) {
        switch (i % 5) {
        case 0: UserManager::storeLoginReply(Value{{"status", 1}, {"uid", "1001"}}); break;
        case 1: UserManager::setUserModel(*a); break;
        case 2: UserManager::storeLoginReply(Value{{"status", 1}, {"uid", 2002}}); break;
        case 3: UserManager::setUserModel(*b); break;
        default:
            UserManager::removeUserInfoMation();
            base::UserDefaults::standard().writePendingChanges();
        }
        // Every seventh step the child reports progress; if the write fails because the pipe is
        // gone, it exits instead of looping forever.
        if (i % 7 == 0 && ::write(kProgressFd, "x", 1) != 1) ::_exit(0);
    }
}

TEST_F(UserManagerTest, AKilledWriteLeavesOneWholeRecord) {
    const std::string prefs = base::AppFolders::preferences();
    // Twenty-five rounds, each forking and re-running this binary filtered to the child test, with
    // the home passed through the environment and standard output sent to /dev/null.
    for (int round = 0; round < 25; ++round) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(progress[1], kProgressFd);
            ::setenv(kTornWriteHome, home_->path().c_str(), 1);
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::execl("/proc/self/exe", "test_service", "--gtest_filter=UserManagerTornWrite.ChildWritesUntilKilled",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(progress[1]);
        // Let the child get a varying number of writes done, then kill it wherever it is.
        char c;
        // Waits for between one and five progress bytes (round % 5 + 1) so the kill lands after
        // varying amounts of work; an end of file on the pipe stops the wait early.
        for (int seen = 0; seen <= round % 5 && ::read(progress[0], &c, 1) == 1; ++seen) {}
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        // A child that ended by itself would prove nothing about a kill in mid-write.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

        base::UserDefaults::resetStandard();  // the next start
        const std::string seen = UserManager::getUid() + "/" + UserManager::getUserName() + "/" +
                                 UserManager::getUserCid() + "/" + UserManager::getMobile() + "/" +
                                 UserManager::getMoney_one();
        // The only allowed states are all of A, all of B (which has no room or mobile), a uid
        // alone with no record, or signed out; any mix of two users fails.
        EXPECT_TRUE(seen == "1001/userA/3001/13900000001/7.00" || seen == "2002/userB///9.00" ||
                    seen == "1001////0.00" || seen == "2002////0.00" || seen == "////0.00")
            << "round " << round << ": " << seen;
        // The preferences folder must also hold no file whose name contains ".tmp-".
        for (auto& entry : std::filesystem::directory_iterator(prefs))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

} // namespace
