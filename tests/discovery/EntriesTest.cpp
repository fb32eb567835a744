// Room-list entries: which reply array each parser reads, the room-id rules, and the fields kept as given.
#include "discovery/HomeRecommendModels.h"
#include "discovery/LiveRemindController.h"
#include "discovery/RoomListEntries.h"
#include "discovery/TouchViewModel.h"

#include <gtest/gtest.h>

namespace {

using V = base::Value;

// inList nests the items under data.list and inData puts them straight under data; each parser
// reads one of these two shapes, never both, and both wrappers set status 1.
V inList(V items) { return V{{"status", 1}, {"data", V{{"list", std::move(items)}}}}; }
V inData(V items) { return V{{"status", 1}, {"data", std::move(items)}}; }

// Holds the room id expected from each of the five parsers for one item; nullopt means that
// parser's entry has no room id.
struct IdCase {
    const char* name;
    V item;
    std::optional<std::string> channelPage, roomList, search, subscribe, recently;
};

// The parsers differ in where the room id comes from. The channel page, search and subscribe
// readers take id and fall back to cid. The room list and recently-watched readers take cid only.
// For example, id 123 with cid "9" gives "123" from the first group and "9" from the second. A
// null id counts as absent, so cid "5" is used.
TEST(RoomListEntries, RoomIdRulesByParser) {
    const IdCase cases[] = {
        {"id number and cid", V{{"id", 123}, {"cid", "9"}}, "123", "9", "123", "123", "9"},
        {"cid only", V{{"cid", "9"}}, "9", "9", "9", "9", "9"},
        {"id only", V{{"id", "77"}}, "77", std::nullopt, "77", "77", std::nullopt},
        {"neither", V{{"channel", "x"}}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"null id keeps cid", V{{"id", nullptr}, {"cid", "5"}}, "5", "5", "5", "5", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same one-item array goes to all five parsers. Three read it under data.list and two
        // read it under data.
        V list = V::array({c.item});
        auto page = QBModelChannelPage::parseJsonWithDictionary(inList(list));
        auto rooms = NewRoomListModel::parsingJSonWithData(inList(list));
        auto found = QBModelSearch::parseJsonWithDictionary(inList(list));
        auto subs = NewSubscribeListModel::parseJsonWithDictionary(inData(list));
        auto watched = NewRecentlyWatchModel::parseJsonWithDictionary(inData(list));
        ASSERT_EQ(page.size(), 1u);
        EXPECT_EQ(page[0]->roomId(), c.channelPage);
        EXPECT_EQ(rooms[0]->roomId(), c.roomList);
        EXPECT_EQ(found[0]->roomId(), c.search);
        EXPECT_EQ(subs[0]->roomId(), c.subscribe);
        EXPECT_EQ(watched[0]->roomId(), c.recently);
    }
}

TEST(RoomListEntries, SourceArraysAndSkippedItems) {
    // Only the two objects become entries; the number, null and string are skipped, and the
    // survivors keep their reply order.
    V mixed = V::array({V{{"cid", "1"}}, 5, nullptr, "text", V{{"cid", "2"}}});
    EXPECT_EQ(NewRoomListModel::parsingJSonWithData(inList(mixed)).size(), 2u);
    EXPECT_EQ(NewRecentlyWatchModel::parseJsonWithDictionary(inData(mixed)).size(), 2u);
    EXPECT_EQ(QBModelGamelist::parseJsonWithDictionary(inData(mixed)).size(), 2u);
    // Order is the reply's.
    auto two = NewRoomListModel::parsingJSonWithData(inList(mixed));
    EXPECT_EQ(*two[0]->roomId(), "1");
    EXPECT_EQ(*two[1]->roomId(), "2");

    // Covers a null value, an empty array, a bare string, a reply with no data, a null data, a
    // list that is an object instead of an array, and an empty list; none of them gives any
    // entries.
    const V wrong[] = {V(), V::array(), V("data"), V{{"status", 1}}, V{{"data", nullptr}},
                       V{{"data", V{{"list", V{{"cid", "1"}}}}}}, V{{"data", V{{"list", V::array()}}}}};
    for (const auto& reply : wrong) {
        SCOPED_TRACE(reply.dump());
        EXPECT_TRUE(QBModelChannelPage::parseJsonWithDictionary(reply).empty());
        EXPECT_TRUE(NewRoomListModel::parsingJSonWithData(reply).empty());
        EXPECT_TRUE(QBModelSearch::parseJsonWithDictionary(reply).empty());
        EXPECT_TRUE(QBModelRoomlist::parseJsonWithDictionary(reply).empty());
    }
    // A list reader never takes `data` itself, and a data reader never takes `list`.
    EXPECT_TRUE(NewRoomListModel::parsingJSonWithData(inData(V::array({V{{"cid", "1"}}}))).empty());
    // The subscribe reader looks only at data, so items nested under data.list give nothing.
    EXPECT_TRUE(NewSubscribeListModel::parseJsonWithDictionary(inList(V::array({V{{"cid", "1"}}}))).empty());
}

// screenType accepts a number or a numeric string ("2" gives 2). Other numbers such as 0 and 3
// pass through unchanged, and a missing key gives 0.
TEST(RoomListEntries, ScreenTypeAndShownFieldsAsGiven) {
    struct Case {
        V value;
        long long type;
    } types[] = {{V(1), 1}, {V(2), 2}, {V("2"), 2}, {V(0), 0}, {V(3), 3}, {V(), 0}};
    for (const auto& c : types) {
        V item{{"cid", "1"}};
        // The null case stands for an item with no screenType key at all.
        if (!c.value.is_null()) item["screenType"] = c.value;
        auto e = NewRoomListModel::parsingJSonWithData(inList(V::array({item})));
        EXPECT_EQ(e[0]->screenType, c.type) << c.value.dump();
    }
    // views stays a raw JSON number, img is copied as text, and a missing username stays null.
    auto e = NewRoomListModel::parsingJSonWithData(inList(V::array({V{{"cid", "1"}, {"views", 1280}, {"img", "a.png"}}})));
    EXPECT_TRUE(e[0]->views.is_number());
    EXPECT_EQ(e[0]->img, "a.png");
    EXPECT_TRUE(e[0]->username.is_null());
    // The live tab's entries carry no room kind.
    EXPECT_FALSE(QBModelChannelPage().hasScreenType());
    EXPECT_TRUE(NewRoomListModel().hasScreenType());
    // The live reader turns the string "640" into the number 640.
    auto live = QBLiveModel::parsingJSonWithData(inData(V::array({V{{"width", "640"}, {"total_page", 3}, {"id", 4}}})));
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->width, 640);
    EXPECT_EQ(live[0]->total_page, 3);
}

// The non-object "skip" is dropped. The section whose data is a string is kept with no rooms.
// Inside the first section, 7 is dropped, a numeric id becomes "3101", and a cid-only item gives
// "x".
TEST(HomeRecommendModels, SectionsBannersAndHotLives) {
    V reply = inData(V::array({V{{"gid", "23"}, {"cname", "DOTA2"}, {"icon", "i.png"},
                                 {"data", V::array({V{{"id", 3101}, {"channel", "a"}}, 7, V{{"cid", "x"}}})}},
                               "skip", V{{"gid", "17"}, {"data", "none"}}}));
    auto sections = MainPageModel::parsingJSonWithData(reply);
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(sections[0]->data.size(), 2u);
    EXPECT_EQ(*sections[0]->data[0]->roomId(), "3101");
    EXPECT_EQ(*sections[0]->data[1]->roomId(), "x");
    EXPECT_TRUE(sections[1]->data.empty());

    // The number 1 is skipped, so one banner remains, and its screenType "2" is read as 2.
    auto banners = ModelBanner::parseJsonWithDictionary(inData(V::array({V{{"img_url", "3130"}, {"screenType", "2"}}, 1})));
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->screenType, 2);
    // A data object instead of an array gives no banners and no recommend entries.
    EXPECT_TRUE(ModelBanner::parseJsonWithDictionary(inData(V::object())).empty());
    EXPECT_TRUE(QBModelHomeRecommend::parseJsonWithDictionary(inData(V{{"cid", "1"}})).empty());
    EXPECT_EQ(ModelHotLive::parseJsonWithDictionary(inData(V::array({V{{"id", "1"}}}))).size(), 1u);
}

TEST(ChannelModels, GamesOfTheChannelReply) {
    // This reader takes the array itself, with no status/data wrapper; the null item is skipped.
    auto games = ModelSubscribeInfo::parsingJSonWithData(V::array({V{{"cname", "DOTA2"}, {"gid", 23}}, nullptr}));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0]->gid, 23);
    for (const V& v : {V(), V::array(), V::object(), V("x")}) EXPECT_TRUE(ModelSubscribeInfo::parsingJSonWithData(v).empty());
    // Live-remind rows are read from data, and roomID is kept as the string given.
    auto rows = ModelLiveRemind::parseJsonWithDictionary(inData(V::array({V{{"roomID", "3101"}, {"is_send", "1"}}})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->roomID, "3101");
}

} // namespace
