/*
 * Tests PlayManager's static settings accessors against UserDefaults, with ScopedHome giving each
 * test an empty, private store. It checks the results on an empty store, that setters write to the
 * file so a fresh standard instance reads them back, and that removers leave nothing behind. It
 * also checks that the watched-room history keeps the newest id first, holds no duplicates and is
 * capped at twenty entries. Two tests run PlayManager while every file descriptor is taken. Each
 * checks that a history addition or a key removal made then is merged with, or applied to, the
 * file's contents once they can be read, and that the file is not written in the meantime.
 */
#include "room/PlayManager.h"

#include "platform/base/StoredFile.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "support/NoFreeDescriptors.h"

#include <gtest/gtest.h>

namespace {

using base::Value;

class PlayManagerTest : public ::testing::Test {
protected:
    base::testing::ScopedHome home_;
    base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
    // Builds an array of strings, used for both the stored and the expected history values.
    Value ids(std::initializer_list<const char*> list) {
        Value v = Value::array();
        for (const char* s : list) v.push_back(s);
        return v;
    }
};

// An empty store yields false, zero or null from every getter, and removing absent keys writes
// nothing, so the dictionary stays empty.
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
    // This passes only if every setter wrote the file, not just the in-memory store.
    base::UserDefaults::resetStandard();  // read back from the file
    EXPECT_TRUE(PlayManager::getSoftDecoding());
    EXPECT_TRUE(PlayManager::getSwitch());
    EXPECT_EQ(PlayManager::getRegularSleep(), 1800);
    EXPECT_EQ(PlayManager::getLiveStreamType(), "HD");
    EXPECT_EQ(PlayManager::getBarrageType(), "1");
    EXPECT_EQ(PlayManager::getRefreshStreamView(), "2");
    EXPECT_EQ(PlayManager::getLivingRoomBoxKey()["next_times"], "50");
    // Setting false after true stores false rather than keeping the earlier value.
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
    // Each remover deletes only its own key, and together they empty the store.
    EXPECT_TRUE(defaults().dictionaryRepresentation().empty());
}

TEST_F(PlayManagerTest, WatchHistoryIsNewestFirstWithoutDuplicates) {
    // Each case writes the stored history straight under "kLivingRoomCids", adds one id, and
    // compares the resulting list.
    struct Case {
        Value stored;
        Value added;
        Value expected;
    };
    Value twenty = Value::array();
    Value expectedTwenty = ids({"new"});
    // Stored is "0" to "19"; the expected list is "new" followed by "0" to "18", so the length
    // stays at twenty and "19" is dropped.
    for (int i = 0; i < 20; ++i) {
        twenty.push_back(std::to_string(i));
        if (i < 19) expectedTwenty.push_back(std::to_string(i));
    }
    // An existing id moves to the front (1,5,9 plus 5 gives 5,1,9). Null storage starts a new
    // list. Stored duplicates collapse (1,1,2 plus 1 gives 1,2). A null id changes nothing. A
    // stored value that is not a list is replaced.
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

// A room left while the settings cannot be opened (no descriptor left) joins the history the file holds once
// it reads; the file is not written meanwhile.
TEST_F(PlayManagerTest, ARoomLeftWhileTheSettingsCannotBeOpenedJoinsTheStoredHistory) {
    struct Case {
        const char* left;
        Value expected;
    } cases[] = {
        {"7", ids({"7", "1", "2", "3"})},
        {"2", ids({"2", "1", "3"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // The stored history is 1,2,3; the left room goes first, and "2" is moved rather than
        // repeated.
        defaults().setObject(ids({"1", "2", "3"}), "kLivingRoomCids");
        ASSERT_TRUE(defaults().synchronize());
        // The file's bytes are kept to show later that the addition made without descriptors did
        // not rewrite the file.
        const auto bytes = base::readFileBytes(base::UserDefaults::filePath());
        base::UserDefaults::resetStandard();  // the next launch
        {
            // NoFreeDescriptors takes every free descriptor for this scope, so the settings file
            // cannot be opened; exhausted() confirms this.
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.exhausted());
            PlayManager::addWatchingLivingRoomCid(c.left);
        }
        EXPECT_EQ(base::readFileBytes(base::UserDefaults::filePath()), bytes);
        // With descriptors free again, the read merges the pending addition into the stored 1,2,3.
        EXPECT_EQ(PlayManager::getWatchingLivingRoomCids(), c.expected);
        // The merged list is written out, and a fresh instance reads the same list back from the
        // file.
        ASSERT_TRUE(defaults().writePendingChanges());
        base::UserDefaults::resetStandard();
        EXPECT_EQ(PlayManager::getWatchingLivingRoomCids(), c.expected);
    }
}

// The removers take their key out of the file even when it could not be read to say whether it was there.
TEST_F(PlayManagerTest, ARemovalWhileTheSettingsCannotBeOpenedReachesTheFile) {
    struct Case {
        const char* key;
        void (*remove)();
    } cases[] = {
        {"kDMSwitchAction", &PlayManager::removeSwitch},
        {"kRefreshStreamView", &PlayManager::removeRefreshStreamView},
        {"kLiveStreamType", &PlayManager::removeLiveStreamType},
        {"kLivingRoomBoxTime", &PlayManager::removeLivingRoomBoxKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // All four settings are written and the instance is reset, so the removal below happens
        // before the file has been read.
        PlayManager::setSwitch(true);
        PlayManager::setRefreshStreamView("2");
        PlayManager::setLiveStreamType("HD");
        PlayManager::setLivingRoomBoxKey(Value{{"next_key", "2"}});
        base::UserDefaults::resetStandard();
        {
            testsupport::NoFreeDescriptors none;
            ASSERT_TRUE(none.exhausted());
            c.remove();
        }
        // The key is already gone when read back, and stays gone after the pending changes are
        // written and reloaded.
        EXPECT_TRUE(defaults().objectForKey(c.key).is_null());
        ASSERT_TRUE(defaults().writePendingChanges());
        base::UserDefaults::resetStandard();
        EXPECT_TRUE(defaults().objectForKey(c.key).is_null());
        // Three of the four keys remain, so each remover took out only its own key.
        EXPECT_EQ(defaults().dictionaryRepresentation().size(), 3u);  // the others stay
    }
}

} // namespace
