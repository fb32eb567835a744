// The chat list: rows with badges, names and emoji, both display types, the row cap and scrolling.
#include "chat/QBPlayerLiveBottomChatCellView.h"
#include "chat/QBPlayerLiveBottomChatTableView.h"
#include "chat/QBPlayerLiveBottomChatTableViewCell.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/testing/Controllers.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Kind = QBPlayerLiveBottomChatCellView::Kind;
// kOrange marks own, system and administrator names and the header; kBlue is other senders' name
// links; kGrey is the container's colour for text with none of its own.
const ui::Color kOrange{255, 53, 28, 1};
const ui::Color kBlue{0, 122, 255, 1};
const ui::Color kGrey{51, 51, 51, 1};

class ChatListTest : public ::testing::Test {
protected:
    // Resets the main run loop onto a virtual clock and clears controllers before building a 375
    // by 260 list, so no timers or presented screens carry over from another test.
    ChatListTest() {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        ui::testing::resetControllers();
        list = std::make_shared<QBPlayerLiveBottomChatTableView>(ui::Rect{0, 0, 375, 260}, ui::TableViewStyle::Plain);
    }
    // Clears the shared image cache and the controllers after the list and its rows have used
    // them.
    ~ChatListTest() override {
        kits::ImageCache::shared().reset();
        ui::testing::resetControllers();
        base::RunLoop::main().reset();
    }
    template <class T = ChatMsgVO>
    static std::shared_ptr<T> message(const base::Value& fields) {
        auto m = std::make_shared<T>();
        m->setValuesForKeysWithDictionary(fields);
        return m;
    }
    std::shared_ptr<ui::RichTextContainer> row(const std::shared_ptr<SocketMessageVO>& m, int type = 0) {
        // Builds a row the way the list does, without adding it to the list; type picks the
        // display type, 1 being the bold white bean line.
        return list->creatTextContainerWithModel(*m, type);
    }
    static std::vector<Kind> badges(const ui::RichTextContainer& row) {
        // Keeps only badge views, in the row's order, so other attachments such as gift pictures
        // are skipped.
        std::vector<Kind> kinds;
        for (const auto& v : row.views())
            if (auto b = std::dynamic_pointer_cast<QBPlayerLiveBottomChatCellView>(v)) kinds.push_back(b->kind());
        return kinds;
    }
    // Colour of the first character of `part` in the row's text.
    static ui::Color colourOf(const ui::RichTextContainer& row, const std::string& part) {
        // Searches in UTF-16 units, the same units the row's text and colorAt positions count in.
        auto r = base::utf16Find(row.text(), part);
        EXPECT_TRUE(r.found()) << part;
        return r.found() ? row.colorAt(r.location) : ui::Color{};
    }

    base::testing::ScopedHome home;
    std::shared_ptr<QBPlayerLiveBottomChatTableView> list;
};

TEST_F(ChatListTest, BadgesFollowTheSendersRoles) {
    using V = base::Value;
    // Each case gives the sender's fields, whether the message is a gift, and the badges expected
    // in order. Uid 37333 gets only GM in chat, even as a host with a fan club, and Level before
    // GM in a gift. A host gets Host, not a fan badge, and a host who is also a room administrator
    // gets RoomGM. A VIP needs a note, and fan level 0 shows nothing. A level badge appears only
    // on gifts.
    struct Case {
        const char* name;
        V fields;
        bool gift;
        std::vector<Kind> kinds;
    } cases[] = {
        {"super administrator", {{"uid", "37333"}, {"is_zb", 1}, {"fan_lv", "3"}, {"fan_name", "团"}, {"level", 9}}, false, {Kind::GM}},
        {"super administrator's gift", {{"uid", 37333}, {"is_zb", 1}, {"level", 9}}, true, {Kind::Level, Kind::GM}},
        {"host with a fan club", {{"uid", "5"}, {"is_zb", 1}, {"fan_lv", "3"}, {"fan_name", "团"}}, false, {Kind::Host}},
        {"administrator and host", {{"uid", "5"}, {"is_zb", 1}, {"is_fg", 1}}, false, {Kind::RoomGM}},
        {"VIP without note", {{"uid", "5"}, {"medal", 1}, {"medal_lv", "2"}}, false, {}},
        {"VIP with note", {{"uid", "5"}, {"medal", 1}, {"medal_lv", "2"}, {"note", "贵"}}, false, {Kind::Vip}},
        {"VIP level from lv", {{"uid", "5"}, {"medal", 1}, {"fan_lv", "4"}, {"lv", "3"}, {"note", "贵"}}, false, {Kind::Vip}},
        {"fan", {{"uid", "5"}, {"fan_lv", "5"}, {"fan_name", "团"}}, false, {Kind::Fan}},
        {"fan level 0", {{"uid", "5"}, {"fan_lv", "0"}, {"fan_name", "团"}}, false, {}},
        {"chat line of level 5", {{"uid", "5"}, {"level", 5}}, false, {}},
        {"bean gift of level 5", {{"uid", "5"}, {"level", 5}, {"fan_lv", "5"}, {"fan_name", "团"}}, true, {Kind::Level, Kind::Fan}},
        {"administrator's gift", {{"uid", "5"}, {"level", 5}, {"is_fg", 1}}, true, {Kind::RoomGM}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gift cases use GiftMsgVO, the only type here that gets a Level badge.
        std::shared_ptr<SocketMessageVO> m = c.gift ? std::shared_ptr<SocketMessageVO>(message<GiftMsgVO>(c.fields))
                                                    : message(c.fields);
        EXPECT_EQ(badges(*row(m)), c.kinds);
    }
    // medal_lv 2 picks the vip2 image, and the note becomes the label text.
    auto vip = row(message({{"uid", "5"}, {"medal", 1}, {"medal_lv", "2"}, {"note", "贵"}}));
    auto badge = std::dynamic_pointer_cast<QBPlayerLiveBottomChatCellView>(vip->views().front());
    EXPECT_EQ(badge->imageView()->image().name, "vip2");
    EXPECT_EQ(badge->label()->text(), "贵");
    auto level = std::dynamic_pointer_cast<QBPlayerLiveBottomChatCellView>(
        row(message<GiftMsgVO>({{"uid", "5"}, {"level", 12}}))->views().front());
    EXPECT_EQ(level->imageView()->image().name, "12");
    // A level badge's image is named by the level itself, and it sits 3 points in at 21 by 16.
    EXPECT_EQ(level->frame(), (ui::Rect{3, 0, 21, 16}));
}

TEST_F(ChatListTest, NameAndTextColours) {
    // With the current uid 42, the sender's own name is orange and is not a link.
    UserManager::setUid("42");
    auto own = row(message({{"uid", "42"}, {"username", "我"}, {"content", "你好"}}));
    EXPECT_EQ(colourOf(*own, " 我: "), kOrange);
    EXPECT_TRUE(own->links().empty());
    EXPECT_EQ(colourOf(*own, "你好"), kGrey);  // no colour of its own: the container's

    // Another sender's name becomes one blue link without underline; is_vip 2 colours the text
    // 255,192,41 and is_vip 1 colours it 207,89,221.
    auto other = row(message({{"uid", "7"}, {"username", "他"}, {"content", "嗨"}, {"is_vip", 2}}));
    ASSERT_EQ(other->links().size(), 1u);
    EXPECT_EQ(other->links()[0].color, kBlue);
    EXPECT_EQ(other->links()[0].underlineStyle, 0);
    EXPECT_EQ(colourOf(*other, "嗨"), (ui::Color{255, 192, 41, 1}));
    EXPECT_EQ(colourOf(*row(message({{"uid", "7"}, {"content", "紫"}, {"is_vip", 1}})), "紫"), (ui::Color{207, 89, 221, 1}));

    // The name 系统广播 and uid 37333 make both name and text orange, ahead of any is_vip colour.
    auto system = row(message({{"username", "系统广播"}, {"content", "恭喜升级"}, {"is_vip", 1}}));
    EXPECT_EQ(colourOf(*system, " 系统广播: "), kOrange);
    EXPECT_EQ(colourOf(*system, "恭喜升级"), kOrange);
    auto admin = row(message({{"uid", "37333"}, {"username", "超管"}, {"content", "注意"}}));
    EXPECT_EQ(colourOf(*admin, " 超管: "), kOrange);
    EXPECT_EQ(colourOf(*admin, "注意"), kOrange);

    UserManager::setUid("");
    // An empty sender uid with an empty current uid is not taken as one's own name: it still gets
    // a link.
    EXPECT_EQ(row(message({{"uid", ""}, {"username", "匿名"}}))->links().size(), 1u);
}

TEST_F(ChatListTest, EmojiCodesBecomeImagesOnlyWithANumberAndAPicture) {
    // The code [f:3] becomes the picture a3.
    auto r = row(message({{"uid", "5"}, {"username", "a"}, {"fan_lv", "5"}, {"fan_name", "团"}, {"content", "好[f:3]"}}));
    EXPECT_EQ(r->imageNames(), std::vector<std::string>{"a3"});
    // Other kinds of digit match the code's pattern, but no picture has such a code.
    for (const char* text : {"[f:]", "[f:x]", "[f:999]", "[f:１]", "[f:1١]"}) {
        SCOPED_TRACE(text);
        auto plain = row(message({{"username", "a"}, {"content", text}}));
        EXPECT_TRUE(plain->imageNames().empty());
        // Each stays verbatim after the name prefix and adds no picture.
        EXPECT_EQ(plain->plainText(), std::string(" a: ") + text);
    }
    // The picture takes the place of its code, after text of any width and beside codes with other digits.
    for (const char* text : {"[f:3]", "好😀[f:3]", "[f:[f:3]", "[f:١]好[f:3]", "[f:3][f:１]"}) {
        SCOPED_TRACE(text);
        auto r3 = row(message({{"username", "a"}, {"content", text}}));
        EXPECT_EQ(r3->imageNames(), std::vector<std::string>{"a3"});
        auto at = base::utf16Find(r3->text(), "[f:3]");
        ASSERT_TRUE(at.found());
        // The picture stands in for all five UTF-16 positions of the code: the first is 17 wide,
        // and the last, four further on, has the same rect.
        EXPECT_EQ(r3->rectForPosition(at.location).width(), 17);
        EXPECT_EQ(r3->rectForPosition(at.location + 4), r3->rectForPosition(at.location));
    }
}

TEST_F(ChatListTest, BadgesAndRowsOfDroppedRowsComeBackAsNew) {
    using Badge = QBPlayerLiveBottomChatCellView;
    auto fan = [&](const std::string& club, const std::string& level, const std::string& text = "hi") {
        return message({{"uid", "5"}, {"username", "u"}, {"fan_lv", level}, {"fan_name", club}, {"content", text}});
    };
    std::set<const ui::View*> dropped;
    std::set<const ui::RichTextContainer*> droppedRows;
    // 65 long fan rows fill the list up to its cap without a cut; the badges and rows of the first
    // 15 are recorded, the ones the next cut drops.
    for (int i = 0; i < 65; ++i) {
        list->loadingChatRoomDataWithModel(fan("团", "5", "很长的一句话[f:3]再来一句[f:1]" + std::to_string(i)), 0);
        if (i < 15) dropped.insert(list->messageArray().back()->views().front().get());
        if (i < 15) droppedRows.insert(list->messageArray().back().get());
    }
    // The 66th arrival drops the oldest 15, leaving 51.
    list->loadingChatRoomDataWithModel(fan("新团", "7"), 0);  // the cut
    // The newest row is composed in a dropped row's storage, exactly as a new row would be.
    const auto& newest = list->messageArray().back();
    // The newest row's storage is one of the dropped rows, yet its text, pictures, size, every
    // position's rect and colour, and its link count all match a freshly built row.
    EXPECT_TRUE(droppedRows.count(newest.get()));
    auto fresh = row(fan("新团", "7"));
    EXPECT_EQ(newest->text(), fresh->text());
    EXPECT_EQ(newest->imageNames(), fresh->imageNames());
    EXPECT_EQ(newest->textSize(), fresh->textSize());
    for (size_t p = 0; p < fresh->length(); ++p) {
        EXPECT_EQ(newest->rectForPosition(p), fresh->rectForPosition(p)) << p;
        EXPECT_EQ(newest->colorAt(p), fresh->colorAt(p)) << p;
    }
    EXPECT_EQ(newest->links().size(), fresh->links().size());
    auto badge = std::dynamic_pointer_cast<Badge>(newest->views().front());
    ASSERT_NE(badge, nullptr);
    // The badge also comes from a dropped row, rebuilt with the level 7 image, the new club name
    // and a new badge's frames.
    EXPECT_TRUE(dropped.count(badge.get()));
    auto built = Badge::initWithFanViewLabel("新团", "7");
    EXPECT_EQ(badge->frame(), built->frame());
    EXPECT_EQ(badge->imageView()->image().name, "icon_fense__level7");
    EXPECT_EQ(badge->label()->text(), "新团");
    EXPECT_EQ(badge->label()->frame(), built->label()->frame());
    // Row 50 is the last of the 51, and its cell's attributed label hosts the badge.
    auto cell = std::dynamic_pointer_cast<QBPlayerLiveBottomChatTableViewCell>(list->cellForRowAtIndexPath({0, 50}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(badge->superview(), cell->attributedLabel.get());

    // A badge still in a view is not taken; one that a row had moved starts again from its own frame.
    Badge::Shelf shelf;
    auto host = Badge::initWithHostView();
    auto parent = ui::View::make(ui::Rect{0, 0, 100, 20});
    parent->addSubview(host);
    shelf.put(host);
    // A host badge still inside parent is refused by put, so the Host count stays 0.
    EXPECT_EQ(shelf.size(Kind::Host), 0u);
    auto moved = Badge::initWithVipViewLabel("贵", "2");
    // The VIP badge moved to x 60 is shelved; asking for 富 at level 3 returns that same object,
    // reset to x 3 with the vip3 image and the new label.
    moved->setFrame({60, 2, 51, 16});
    shelf.put(moved);
    EXPECT_EQ(shelf.size(Kind::Vip), 1u);
    auto again = shelf.badge(Kind::Vip, "富", "3");
    EXPECT_EQ(again, moved);
    EXPECT_EQ(again->frame(), (ui::Rect{3, 0, 51, 16}));
    EXPECT_EQ(again->imageView()->image().name, "vip3");
    EXPECT_EQ(again->label()->text(), "富");
    EXPECT_EQ(shelf.badge(Kind::Vip, "富", "3")->kind(), Kind::Vip);  // an empty shelf builds one
}

TEST_F(ChatListTest, BeanAndGiftLinesInBothDisplayTypes) {
    // Display type 1 draws both the verb and the amount in bold white 13 point and adds the
    // picture a104.
    auto bean = row(message<GiftMsgVO>({{"uid", "5"}, {"username", "a"}, {"amount", "10"}}), 1);
    EXPECT_EQ(bean->plainText(), " a: 送给主播仙豆  x10");
    EXPECT_EQ(bean->imageNames(), std::vector<std::string>{"a104"});
    for (const char* part : {"送给主播仙豆", " x10"}) {
        auto at = base::utf16Find(bean->text(), part).location;
        EXPECT_EQ(bean->colorAt(at), ui::Color::white());
        EXPECT_EQ(bean->fontAt(at), ui::Font::boldSystem(13));
    }
    // Type 0 keeps the regular 13 point font and the container's grey.
    auto plainBean = row(message<GiftMsgVO>({{"uid", "5"}, {"username", "a"}, {"amount", "10"}}), 0);
    EXPECT_EQ(plainBean->fontAt(base::utf16Find(plainBean->text(), "送").location), ui::Font::system(13));
    EXPECT_EQ(colourOf(*plainBean, "送"), kGrey);

    // The gift picture's address is the API value from UserDefaults joined with gift_url; the view
    // shows quibra_default at 17 by 17, and a numeric amount works as well as a string.
    base::UserDefaults::standard().setObject(base::Value("http://127.0.0.1:9/"), "API");
    auto gift = row(message<NewGifMsgVO>({{"uid", "5"}, {"username", "a"}, {"amount", 3}, {"gift_url", "/gift/7.png"}}));
    EXPECT_EQ(gift->plainText(), " a: 送出  x3");
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(gift->views().back());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->imageUrl(), "http://127.0.0.1:9/gift/7.png");
    EXPECT_EQ(picture->image().name, "quibra_default");
    EXPECT_EQ(picture->frame().size, (ui::Size{17, 17}));
}

TEST_F(ChatListTest, CapsAtSixtyFiveRowsAndFollowsTheNewest) {
    // After the 66th message the list is cut to 51, dropping 1 to 15 and keeping 16 to 66; after
    // every arrival the last visible row is the newest.
    for (int i = 1; i <= 66; ++i) {
        list->loadingChatRoomDataWithModel(message({{"username", "u"}, {"content", "第" + std::to_string(i) + "条"}}), 0);
        auto visible = list->indexPathsForVisibleRows();
        ASSERT_FALSE(visible.empty());
        ASSERT_EQ(visible.back().row, int(list->messageArray().size()) - 1);
    }
    ASSERT_EQ(list->messageArray().size(), 51u);
    EXPECT_EQ(list->messageArray().front()->plainText(), " u: 第16条");
    EXPECT_EQ(list->messageArray().back()->plainText(), " u: 第66条");
    auto cell = std::dynamic_pointer_cast<QBPlayerLiveBottomChatTableViewCell>(list->cellForRowAtIndexPath(ui::IndexPath{0, 50}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->attributedLabel->textContainer(), list->messageArray().back());
    // Cells place the label 2 points in, and each row is its text height plus 3.
    EXPECT_EQ(cell->attributedLabel->frame().x(), 2);
    EXPECT_EQ(list->rectForRowAtIndexPath({0, 50}).height(), list->messageArray().back()->textHeight() + 3);

    int reloads = list->reloadCount();
    // A null message is ignored: no reload and no change in the row count.
    list->loadingChatRoomDataWithModel(nullptr, 0);
    EXPECT_EQ(list->reloadCount(), reloads);
    EXPECT_EQ(list->messageArray().size(), 51u);
}

// Between cuts an arrival leaves the cells on screen as they are: every cell shows its own row, the cells
// that stay keep their rows, and a shown row keeps the layout it got on arrival.
TEST_F(ChatListTest, ArrivalsKeepTheCellsOnScreenAndTheirRows) {
    auto say = [&](int i) {
        list->loadingChatRoomDataWithModel(
            message({{"username", "u"}, {"level", 3}, {"content", "第" + std::to_string(i) + "条 一段长一点的话[f:1]"}}), 0);
    };
    auto shown = [&] {
        // Maps each visible row to its cell, checking that the cell shows its own row, laid out
        // for the full 375 width, with the label as tall as the text.
        std::map<const ui::RichTextContainer*, const ui::TableViewCell*> out;
        for (const auto& ip : list->indexPathsForVisibleRows()) {
            auto cell = std::dynamic_pointer_cast<QBPlayerLiveBottomChatTableViewCell>(list->cellForRowAtIndexPath(ip));
            EXPECT_NE(cell, nullptr);
            if (!cell) continue;
            const auto& row = list->messageArray()[size_t(ip.row)];
            EXPECT_EQ(cell->attributedLabel->textContainer(), row) << ip.describe();
            EXPECT_EQ(row->laidOutWidth(), 375) << ip.describe();
            EXPECT_EQ(cell->attributedLabel->frame().height(), row->textHeight());
            out[row.get()] = cell.get();
        }
        return out;
    };
    // The first 60 rows make the list scroll before the loop; reloads counts full reloads from
    // this point on.
    for (int i = 1; i <= 60; ++i) say(i);
    int reloads = list->reloadCount();
    for (int i = 61; i <= 80; ++i) {  // the cut at the 66th too keeps the cells on screen
        auto before = shown();
        say(i);
        auto after = shown();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(list->indexPathsForVisibleRows().back().row, int(list->messageArray().size()) - 1);
        // A row shown before the arrival must still be in the same cell after it; rows newly on
        // screen may take any cell.
        for (const auto& [row, cell] : after)
            if (before.count(row)) EXPECT_EQ(before[row], cell) << i;
    }
    // No full reload in 20 arrivals, the cut included; 80 messages end at 65 rows, because the
    // 66th cut to 51 and 14 more came after.
    EXPECT_EQ(list->reloadCount(), reloads);
    EXPECT_EQ(list->messageArray().size(), 65u);
    // The list is scrolled to the bottom: the offset is the content height minus the 260 point
    // list height.
    EXPECT_EQ(list->contentOffset().y, list->contentSize().height - 260);

    // A host that empties the rows and reloads starts the list again.
    list->messageArray().clear();
    // After the clear and reload nothing is shown, and the next arrival shows just that row.
    list->reloadData();
    EXPECT_TRUE(list->visibleCells().empty());
    say(81);
    EXPECT_EQ(shown().size(), 1u);
}

TEST_F(ChatListTest, HeaderShowsTheConnectionState) {
    // The header spans the list 40 high; its label is inset 10 on each side, 375 - 20 = 355, and
    // shows the connecting text in orange.
    auto label = list->socketStateLabel();
    EXPECT_EQ(label->text(), "正在连接聊天服务器....");
    EXPECT_EQ(label->frame(), (ui::Rect{10, 0, 355, 40}));
    EXPECT_EQ(label->textColor(), kOrange);
    EXPECT_EQ(list->tableHeaderView()->frame(), (ui::Rect{0, 0, 375, 40}));
    EXPECT_EQ(label->superview(), list->tableHeaderView());
    // Rows cannot be selected.
    EXPECT_FALSE(list->allowsSelection());
}

} // namespace
