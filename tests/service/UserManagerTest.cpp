#include "service/UserManager.h"

#include "platform/base/UserDefaults.h"
#include "service/QBModelUser.h"
#include "ServiceTestSupport.h"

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

TEST_F(UserManagerTest, NothingStored) {
    EXPECT_EQ(UserManager::getMoney_one(), "0.00");
    EXPECT_EQ(UserManager::getMoney_two(), "0");
    EXPECT_EQ(UserManager::getUid(), "");
    EXPECT_FALSE(UserManager::isAnhor());
    EXPECT_FALSE(UserManager::isBindMobile());
}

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

TEST_F(UserManagerTest, AnEmptyRecordSignsOut) {
    UserManager::setUid("1");
    UserManager::setUserCid("2");
    UserManager::setUserModel(QBModelUser());
    EXPECT_EQ(UserManager::getUid(), "");
    EXPECT_EQ(UserManager::getUserCid(), "");
    EXPECT_EQ(UserManager::getMoney_two(), "0");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "0");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "0");
}

TEST_F(UserManagerTest, UserInfoRepliesWithoutARecordKeepTheSession) {
    UserManager::setUid("10001");
    UserManager::setMoney_one(Value("5"));
    const char* replies[] = {R"({"status":1})", R"({"status":1,"data":[]})", R"({"status":1,"data":"x"})",
                             R"({"status":0,"data":{"uid":"9"}})", R"([1])", "null"};
    for (const char* r : replies) {
        EXPECT_FALSE(UserManager::storeUserInfoReply(Value::parse(r))) << r;
        EXPECT_EQ(UserManager::getUid(), "10001") << r;
        EXPECT_EQ(UserManager::getMoney_one(), "5.00") << r;
    }
    EXPECT_TRUE(UserManager::storeUserInfoReply(Value::parse(R"({"status":"1","data":{"uid":"10002"}})")));
    EXPECT_EQ(UserManager::getUid(), "10002");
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
    for (const char* gone : {"kUserID", "kUserCid", "kUserName", "kAvatarUrl", "kMobileNumber", "kMoneyOne", "kMoneyTwo",
                             "kUserLiveRemind", "kUserOutLiveFPS", "kUserOutLiveBPS", "kOutLiveScreenType",
                             "kLivingRoomBoxTime"})
        EXPECT_TRUE(defaults().objectForKey(gone).is_null()) << gone;
    EXPECT_EQ(UserManager::getOutLiveStreamUrlType(), "国内");
    EXPECT_EQ(UserManager::getUsernextLVExp(), "9");
    EXPECT_EQ(UserManager::getUserLeftFreeBean(), "8");
}

} // namespace
