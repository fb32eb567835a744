// Room messages filled from pushes, and the emoji list.
#include "chat/QBPlayerLiveViewChatModel.h"
#include "chat/SocketMessageVO.h"

#include <gtest/gtest.h>

using base::Value;

// The same dictionary fills all three kinds. Chat keeps content as given, with numbers turned into
// text. A gift without content builds "送给主播仙豆[f:104]x" followed by amount × 10: 5 gives 50, "12"
// gives 120, and a missing amount gives 0. A new gift without content gets a single space.
TEST(RoomMessages, FillingPerKind) {
    struct Case {
        const char* name;
        Value content;
        long long type;
        std::string chat, gift, newGift;
    } cases[] = {
        {"no content", Value{{"uid", "1"}}, 0, "", "送给主播仙豆[f:104]x0", " "},
        {"amount 5", Value{{"amount", 5}}, 0, "", "送给主播仙豆[f:104]x50", " "},
        {"amount as text", Value{{"amount", "12"}}, 0, "", "送给主播仙豆[f:104]x120", " "},
        {"own content", Value{{"content", "hey"}, {"amount", 3}}, 0, "hey", "hey", "hey"},
        {"null content", Value{{"content", nullptr}}, 0, "", "送给主播仙豆[f:104]x0", " "},
        {"number content", Value{{"content", 42}}, 0, "42", "42", "42"},
        {"pushed kind ignored", Value{{"messageType", 3}, {"content", "x"}}, 0, "x", "x", "x"},
        // Counts at the ends of 64 bits show the nearest end, never a wrapped number.
        {"largest that fits", Value{{"amount", 922337203685477580LL}}, 0, "", "送给主播仙豆[f:104]x9223372036854775800", " "},
        {"one past", Value{{"amount", 922337203685477581LL}}, 0, "", "送给主播仙豆[f:104]x9223372036854775807", " "},
        {"text past", Value{{"amount", "922337203685477581"}}, 0, "", "送给主播仙豆[f:104]x9223372036854775807", " "},
        {"above 2^63", Value{{"amount", 18446744073709551615ULL}}, 0, "", "送给主播仙豆[f:104]x9223372036854775807", " "},
        {"huge double", Value{{"amount", 1e300}}, 0, "", "送给主播仙豆[f:104]x9223372036854775807", " "},
        {"negative past", Value{{"amount", "-922337203685477581"}}, 0, "", "送给主播仙豆[f:104]x-9223372036854775808", " "},
    };
    // Gift amounts are multiplied by 10 and held to the 64-bit range. 922337203685477580 × 10 =
    // 9223372036854775800 fits. 922337203685477581 × 10 does not, so it shows INT64_MAX; text,
    // unsigned and double inputs behave the same. The negative case shows INT64_MIN.
    for (const auto& c : cases) {
        // Three separate objects, because each kind fills content in its own way.
        ChatMsgVO chat;
        chat.setValuesForKeysWithDictionary(c.content);
        GiftMsgVO gift;
        gift.setValuesForKeysWithDictionary(c.content);
        NewGifMsgVO newGift;
        newGift.setValuesForKeysWithDictionary(c.content);
        EXPECT_EQ(chat.content, c.chat) << c.name;
        EXPECT_EQ(gift.content, c.gift) << c.name;
        EXPECT_EQ(newGift.content, c.newGift) << c.name;
        // The kind comes from the class (1, 2, 3), never from a pushed messageType.
        EXPECT_EQ(chat.messageType, 1) << c.name;
        EXPECT_EQ(gift.messageType, 2) << c.name;
        EXPECT_EQ(newGift.messageType, 3) << c.name;
    }
}

// Field conversions: the number 37333 becomes the text "37333", and "12abc" keeps its leading
// digits as 12. true and "1" become 1, and 2.9 is cut to 2. null and an array leave text fields
// empty. A "rect" value is not applied and the default rect stays.
TEST(RoomMessages, FieldsAndWrongShapes) {
    NewGifMsgVO m;
    m.setValuesForKeysWithDictionary(Value{{"uid", 37333}, {"level", "12abc"}, {"is_zb", true}, {"medal", "1"},
                                           {"send_gift_now_num", 4}, {"gift_url", "/g/1.png"}, {"is_vip", 2.9},
                                           {"fan_lv", nullptr}, {"lv", Value::array()}, {"rect", "ignored"}});
    EXPECT_EQ(m.uid, "37333");
    EXPECT_EQ(m.level, 12);
    EXPECT_EQ(m.is_zb, 1);
    EXPECT_EQ(m.medal, 1);
    EXPECT_EQ(m.send_gift_now_num, "4");
    EXPECT_EQ(m.gift_url, "/g/1.png");
    EXPECT_EQ(m.is_vip, 2);
    EXPECT_EQ(m.fan_lv, "");
    EXPECT_EQ(m.lv, "");
    EXPECT_EQ(m.rect, ui::Rect());

    // Not an object: nothing is set, the kind stays 0.
    for (const Value& v : {Value("text"), Value(), Value::array({1}), Value(5)}) {
        ChatMsgVO chat;
        chat.setValuesForKeysWithDictionary(v);
        GiftMsgVO gift;
        gift.setValuesForKeysWithDictionary(v);
        EXPECT_EQ(chat.messageType, 0);
        EXPECT_EQ(gift.messageType, 0);
        EXPECT_EQ(gift.content, "");
    }
}

TEST(RoomMessages, SourceHelpers) {
    ChatMsgVO m;
    // The text is reduced to its leading "房管".
    m.setOtherSource("房管张三说");
    EXPECT_EQ(m.messageString, "房管");
    // The font tag is stripped, leaving only the text inside it.
    m.setSource("<font color=red>hello</font>");
    EXPECT_EQ(m.messageString, "hello");
}

// Exactly 104 entries, each "[f:n]" mapping to the image name "a" followed by n.
TEST(EmojiList, CodesOneTo104MapToTheirImages) {
    auto map = QBPlayerLiveViewChatModel::setChatEmojDicitonary();
    ASSERT_EQ(map.size(), 104u);
    for (int n = 1; n <= 104; ++n) EXPECT_EQ(map["[f:" + std::to_string(n) + "]"], "a" + std::to_string(n));
}
