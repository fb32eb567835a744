/*
 * Tests QBModelLive parsing a server reply of the form {status, data}, built by reply(). The
 * stream URL is picked from the streamList line at cdn_key, using the stored quality, the cellular
 * flag and defaultBitRate, and the chosen quality is written back through PlayManager. The tests
 * also check the plain fields copied from data, and the treasure-box state seeded into
 * PlayManager's box key while a user is signed in. Each case sets the stored settings, the global
 * isCellularNetwork and the user id before parsing. TearDown resets isCellularNetwork to false so
 * later tests run as if on Wi-Fi.
 */
#include "room/QBModelLive.h"

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "platform/base/testing/ScopedHome.h"
#include "room/PlayManager.h"
#include "service/UserManager.h"

using base::Value;

namespace {

class QBModelLiveTest : public ::testing::Test {
protected:
    void TearDown() override { isCellularNetwork = false; }
    base::testing::ScopedHome home;

    static Value reply(Value data) { return Value{{"status", 1}, {"data", std::move(data)}}; }
};

// One line offering BD and HD, reused as the first entry of several streamLists.
const Value kLine0 = Value{{"BD", "rtmp://h/bd0"}, {"HD", "rtmp://h/hd0"}};

} // namespace

TEST_F(QBModelLiveTest, StreamChoice) {
    // A null storedAfter means the key is absent after parsing. A stored quality is used when the
    // line offers it. On cellular, the line's BD replaces it; without BD, defaultBitRate is used.
    // With nothing stored, the default is used. If the line lacks the default, the URL is empty
    // but the default is still stored.
    struct Case {
        const char* name;
        Value stored;  // kLiveStreamType before, null: none
        bool cellular;
        Value data;
        std::string url;
        Value storedAfter;
    } cases[] = {
        {"stored quality offered", "HD", false,
         {{"cdn_key", 0}, {"defaultBitRate", "SD"}, {"streamList", Value::array({kLine0})}}, "rtmp://h/hd0", "HD"},
        {"cellular falls back to BD", "HD", true,
         {{"cdn_key", 0}, {"defaultBitRate", "SD"},
          {"streamList", Value::array({{{"BD", "u/bd"}, {"SD", "u/sd"}}})}}, "u/bd", "BD"},
        {"cellular without BD uses the default", "HD", true,
         {{"cdn_key", 0}, {"defaultBitRate", "SD"}, {"streamList", Value::array({{{"SD", "u/sd"}}})}}, "u/sd", "SD"},
        {"nothing stored on Wi-Fi: default", nullptr, false,
         {{"cdn_key", 0}, {"defaultBitRate", "SD"}, {"streamList", Value::array({{{"BD", "u/bd"}, {"SD", "u/sd"}}})}},
         "u/sd", "SD"},
        {"default the line lacks: no URL, key stored", nullptr, false,
         {{"cdn_key", 0}, {"defaultBitRate", "HD"}, {"streamList", Value::array({{{"SD", "u/sd"}}})}}, "", "HD"},
        {"second line by cdn_key as text", nullptr, false,
         {{"cdn_key", "1"}, {"defaultBitRate", "BD"}, {"streamList", Value::array({kLine0, {{"BD", "u/line1"}}})}},
         "u/line1", "BD"},
        {"no streamList: nothing chosen or stored", "SD", false, {{"cdn_key", 0}, {"defaultBitRate", "HD"}}, "", "SD"},
        {"no default and no match: nothing stored", nullptr, false,
         {{"cdn_key", 0}, {"streamList", Value::array({{{"SD", "u/sd"}}})}}, "", nullptr},
        // Broken replies never index out of range and never store a quality.
        {"cdn_key past the end", nullptr, false,
         {{"cdn_key", 5}, {"defaultBitRate", "BD"}, {"streamList", Value::array({kLine0})}}, "", nullptr},
        {"negative cdn_key", nullptr, false,
         {{"cdn_key", -1}, {"defaultBitRate", "BD"}, {"streamList", Value::array({kLine0})}}, "", nullptr},
        {"empty streamList", nullptr, false, {{"cdn_key", 0}, {"defaultBitRate", "BD"}, {"streamList", Value::array()}},
         "", nullptr},
        {"line is not an object", nullptr, false,
         {{"cdn_key", 0}, {"defaultBitRate", "BD"}, {"streamList", Value::array({"rtmp://x"})}}, "", nullptr},
        {"streamList is not an array", nullptr, false,
         {{"cdn_key", 0}, {"defaultBitRate", "BD"}, {"streamList", {{"BD", "u"}}}}, "", nullptr},
        {"URL that is not text", "BD", false,
         {{"cdn_key", 0}, {"defaultBitRate", "SD"}, {"streamList", Value::array({{{"BD", 42}, {"SD", "u/sd"}}})}},
         "u/sd", "SD"},
    };
    // cdn_key may be text ("1" picks the second line). With no streamList, the stored key stays
    // untouched. A missing default with no match stores nothing. A cdn_key out of range or
    // negative, an empty list, a line that is not an object or a list that is not an array yields
    // no URL and no stored quality. A URL that is not text is skipped in favour of the default.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored.is_null())
            PlayManager::removeLiveStreamType();
        else
            PlayManager::setLiveStreamType(c.stored);
        // isCellularNetwork is a global that is read while parsing.
        isCellularNetwork = c.cellular;
        QBModelLive model;
        model.parseJsonWithDictionary(reply(c.data));
        EXPECT_EQ(model.streamUrl, c.url);
        EXPECT_EQ(PlayManager::getLiveStreamType(), c.storedAfter);
    }
}

TEST_F(QBModelLiveTest, FieldsFromTheReply) {
    QBModelLive model;
    Value data = {{"uid", "123"},       {"channel", "标题"}, {"views", 88},         {"is_live", "1"},
                  {"next_key", "3"},    {"cdn_key", 0},      {"cdn_count", 2},      {"unknown", "x"},
                  {"streamUrl", "u/x"}, {"gname", "游戏"},   {"activity_url", "a"}};
    // The parser returns the model itself.
    EXPECT_EQ(&model.parseJsonWithDictionary(reply(data)), &model);
    EXPECT_EQ(model.channel_uid, "123");
    // The data has a uid but no id, so cid stays empty and the uid goes to channel_uid.
    EXPECT_EQ(model.cid, "");
    EXPECT_EQ(model.channel, "标题");
    // Numbers become text for views and cdn_count, while next_key's text "3" becomes the int 3.
    EXPECT_EQ(model.views, "88");
    EXPECT_EQ(model.cdn_count, "2");
    EXPECT_EQ(model.next_key, 3);
    EXPECT_EQ(model.gname, "游戏");
    EXPECT_EQ(model.activity_url, "a");
    // The stream URL only ever comes from the stream choice.
    EXPECT_EQ(model.streamUrl, "");

    // Null, text or array data, and an object without data, each leave cid, cdn_key and streamUrl
    // at their defaults. Values that are not objects are wrapped under "data"; the object is
    // passed as it is.
    for (const Value& bad : {Value(nullptr), Value("text"), Value::array({1}), Value{{"status", 1}}}) {
        QBModelLive empty;
        empty.parseJsonWithDictionary(bad.is_object() ? bad : Value{{"data", bad}});
        EXPECT_EQ(empty.cid, "");
        EXPECT_EQ(empty.cdn_key, 0);
        EXPECT_EQ(empty.streamUrl, "");
    }
}

TEST_F(QBModelLiveTest, TreasureBoxSeeding) {
    // Only a signed-in user with a nonzero next_key and next_times gets stored state, written as
    // text. A stored smaller key (2 against an incoming 3) keeps its countdown. For box 1 the
    // shorter wait wins: 500 against 100 gives 100, and 80 against 100 keeps 80. Stored state
    // without next_times is replaced.
    struct Case {
        const char* name;
        bool signedIn;
        Value stored;  // null: none
        int nextKey, nextTimes;
        Value expected;
    } cases[] = {
        {"nothing stored yet", true, nullptr, 3, 200, {{"next_key", "3"}, {"next_times", "200"}}},
        {"later box keeps the countdown", true, {{"next_key", "2"}, {"next_times", "50"}}, 3, 200,
         {{"next_key", "2"}, {"next_times", "50"}}},
        {"box 1 with a shorter wait replaces", true, {{"next_key", "1"}, {"next_times", "500"}}, 1, 100,
         {{"next_key", "1"}, {"next_times", "100"}}},
        {"box 1 with a longer wait keeps", true, {{"next_key", "1"}, {"next_times", "80"}}, 1, 100,
         {{"next_key", "1"}, {"next_times", "80"}}},
        {"stored state without next_times", true, {{"next_key", "4"}}, 2, 30, {{"next_key", "2"}, {"next_times", "30"}}},
        {"signed out", false, nullptr, 3, 200, nullptr},
        {"next_key 0", true, nullptr, 0, 200, nullptr},
        {"next_times 0", true, nullptr, 3, 0, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty uid means signed out.
        UserManager::setUid(c.signedIn ? "42" : "");
        if (c.stored.is_null())
            PlayManager::removeLivingRoomBoxKey();
        else
            PlayManager::setLivingRoomBoxKey(c.stored);
        QBModelLive model;
        model.parseJsonWithDictionary(reply({{"next_key", c.nextKey}, {"next_times", c.nextTimes}}));
        EXPECT_EQ(PlayManager::getLivingRoomBoxKey(), c.expected);
    }
}
