#include "room/PlayManager.h"

#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

class PlayManagerTest : public ::testing::Test {
protected:
    base::testing::ScopedHome home_;
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    Value ids(std::initializer_list<const char*> list) {
        Value v = Value::array();
        for (const char* s : list) v.push_back(s);
        return v;
    }
};

TEST_F(PlayManagerTest, NothingStored) {
    EXPECT_FALSE(PlayManager::getSoftDecoding());
    EXPECT_FALSE(PlayManager::getSwitch());
    EXPECT_EQ(PlayManager::getRegularSleep(), 0);
    EXPECT_TRUE(PlayManager::getLiveStreamType().is_null());
    EXPECT_TRUE(PlayManager::getWatchingLivingRoomCids().is_null());
    EXPECT_TRUE(PlayManager::getLivingRoomBoxKey().is_null());
    EXPECT_TRUE(PlayManager::getBarrageType().is_null());
    EXPECT_TRUE(PlayManager::getRefreshStreamView().is_null());
    PlayManager::removeRefreshStreamView();
    PlayManager::removeSwitch();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
}

TEST_F(PlayManagerTest, SettersStoreAndFlush) {
    PlayManager::setSoftDecoding(true);
    PlayManager::setSwitch(true);
    PlayManager::setRegularSleep(1800);
    PlayManager::setLiveStreamType("HD");
    PlayManager::setBarrageType("1");
    PlayManager::setRefreshStreamView("2");
    PlayManager::setLivingRoomBoxKey(Value{{"next_key", "2"}, {"next_times", "50"}});
    base::UserDefaults::resetStandard();  // read back from the file
    EXPECT_TRUE(PlayManager::getSoftDecoding());
    EXPECT_TRUE(PlayManager::getSwitch());
    EXPECT_EQ(PlayManager::getRegularSleep(), 1800);
    EXPECT_EQ(PlayManager::getLiveStreamType(), "HD");
    EXPECT_EQ(PlayManager::getBarrageType(), "1");
    EXPECT_EQ(PlayManager::getRefreshStreamView(), "2");
    EXPECT_EQ(PlayManager::getLivingRoomBoxKey()["next_times"], "50");
    PlayManager::setSoftDecoding(false);
    EXPECT_FALSE(PlayManager::getSoftDecoding());
}

TEST_F(PlayManagerTest, RemoversDropTheirKeys) {
    PlayManager::setLiveStreamType("SD");
    PlayManager::setSwitch(false);
    PlayManager::setRefreshStreamView("0");
    PlayManager::setLivingRoomBoxKey(Value{{"next_key", "1"}});
    PlayManager::removeLiveStreamType();
    PlayManager::removeSwitch();
    PlayManager::removeRefreshStreamView();
    PlayManager::removeLivingRoomBoxKey();
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
}

TEST_F(PlayManagerTest, WatchHistoryIsNewestFirstWithoutDuplicates) {
    struct Case {
        Value stored;
        Value added;
        Value expected;
    };
    Value twenty = Value::array();
    Value expectedTwenty = ids({"new"});
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(std::to_string(i));
        if (i < 19) expectedTwenty.push_back(std::to_string(i));
    }
    const Case cases[] = {
        {ids({"1", "5", "9"}), "5", ids({"5", "1", "9"})},
        {Value(), "7", ids({"7"})},
        {ids({"1", "1", "2"}), "1", ids({"1", "2"})},
        {twenty, "new", expectedTwenty},
        {ids({"1"}), Value(), ids({"1"})},
        {Value("not a list"), "3", ids({"3"})},
    };
    for (const auto& c : cases) {
        defaults().setObject(c.stored, "kLivingRoomCids");
        PlayManager::addWatchingLivingRoomCid(c.added);
        EXPECT_EQ(PlayManager::getWatchingLivingRoomCids(), c.expected) << c.stored.dump() << " + " << c.added.dump();
    }
}

} // namespace
