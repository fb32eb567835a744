// The earlier room record by table, and the earlier chat row's colours, badges and paid-gift pieces.
#include "support/SandboxScreenTest.h"

#include "app/QuibraTools.h"
#include "chat/SocketMessageVO.h"
#include "legacyroom/ChatTableViewCell.h"
#include "legacyroom/KWRichLabel.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "legacyroom/SliderTabBarView.h"
#include "platform/base/UserDefaults.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

namespace {

using Json = base::Value;

// Each case pins id, cid and hasSHStream. An id at the top level goes to cid, while the one inside
// data goes to id. hasSHStream is true only for a BD key on the first line; a hasSHStream key in
// data is ignored. A reply that is not an object still yields a model, with all fields empty.
TEST(NewLiveinfoModelTest, ParsesByTable) {
    struct Case {
        const char* name;
        Json reply;
        std::string id, cid;
        bool hasSH;
    };
    const Case cases[] = {
        {"id inside data only", Json{{"data", {{"id", 12}}}}, "12", "", false},
        {"top-level id", Json{{"id", 12}, {"data", {{"id", 7}}}}, "7", "12", false},
        {"BD only first line", Json{{"data", {{"streamList", Json::array({{{"BD", "u"}}})}}}}, "", "", true},
        {"second line only", Json{{"data", {{"streamList", Json::array({{{"XX", "u"}}, {{"SD", "v"}}})}}}}, "", "", false},
        {"no lines", Json{{"data", {{"streamList", Json::array()}}}}, "", "", false},
        {"no data", Json{{"status", 1}}, "", "", false},
        {"unknown keys", Json{{"data", {{"nothing", 1}, {"hasSHStream", 1}}}}, "", "", false},
        {"not an object", Json("text"), "", "", false},
    };
    for (const auto& c : cases) {
        auto m = NewLiveinfoModel::parsingJSonWithData(c.reply);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->id, c.id) << c.name;
        EXPECT_EQ(m->cid, c.cid) << c.name;
        EXPECT_EQ(m->hasSHStream, c.hasSH) << c.name;
    }
    // A numeric channel_uid of 55 is read as the text "55". The poor value 9000000000 is too big
    // for 32 bits and parses into a long long.
    auto full = NewLiveinfoModel::parsingJSonWithData(
        Json{{"data", {{"channel_uid", 55}, {"poor", "9000000000"}, {"is_desrc", 1}, {"views", "12"},
                       {"streamList", Json::array({{{"SD", "http://a"}, {"HD", "http://b"}}})}}}});
    EXPECT_EQ(full->channel_uid, "55");
    EXPECT_EQ(full->poor, 9000000000LL);
    EXPECT_EQ(full->is_desrc, 1);
    EXPECT_TRUE(full->has("views"));
    EXPECT_FALSE(full->has("gname"));
    // streamURL returns an empty string for a key the line lacks, and for a line index past the
    // single line.
    EXPECT_EQ(full->streamURL(0, "HD"), "http://b");
    EXPECT_EQ(full->streamURL(0, "BD"), "");
    EXPECT_EQ(full->streamURL(3, "SD"), "");
}

class ChatRowTest : public testsupport::SandboxScreenTest {
protected:
    // prepareLine builds the styled text and its rect, as the room does before a row shows the
    // message.
    std::shared_ptr<SocketMessageVO> message(long long type, const std::string& uid, const std::string& name,
                                             const std::string& content) {
        auto m = std::make_shared<SocketMessageVO>();
        m->messageType = type;
        m->uid = uid;
        m->username = name;
        m->content = content;
        SliderTabBarView::prepareLine(*m);
        return m;
    }
    // The room owner defaults to "900", so a message from uid 900 is the streamer's.
    std::shared_ptr<ChatTableViewCell> row(const std::shared_ptr<SocketMessageVO>& m, const std::string& owner = "900") {
        auto cell = std::make_shared<ChatTableViewCell>();
        cell->setChannel_uid(owner);
        cell->refreshMsg(m);
        return cell;
    }
    // A position with no colour reads as clear, so a missing colour still compares unequal to any
    // expected one.
    static ui::Color colourAt(const ChatTableViewCell& c, size_t pos) {
        return c.richLabel->textStorage().attributesAt(pos).color.value_or(ui::Color::clear());
    }
};

// The prefix colour is read at index 0 and the body colour at the UTF-16 length of "name: ". For
// example, "amy: " gives 5 and "系统广播: " gives 6. Own lines take the accent for the name. Type 0
// takes the accent for both parts. vip 1 from uid 37333 turns the body purple, and vip 2 turns it
// gold.
TEST_F(ChatRowTest, ColoursFollowSenderAndKind) {
    UserManager::setUid("10001");
    struct Case {
        const char* name;
        long long type;
        std::string uid, username;
        long long vip;
        ui::Color prefix, body;
    };
    const ui::Color blue = ChatTableViewCell::kNameBlue, accent = ChatTableViewCell::kAccent;
    const Case cases[] = {
        {"someone else", 1, "7", "amy", 0, blue, ui::Color::black()},
        {"own chat line", 1, "10001", "me", 0, accent, ui::Color::black()},
        {"own bean gift", 2, "10001", "me", 0, accent, ui::Color::black()},
        {"system broadcast", 0, "0", "系统广播", 0, accent, accent},
        {"own paid gift", 3, "10001", "me", 0, accent, ui::Color::black()},
        {"other paid gift", 3, "8", "bob", 0, blue, ui::Color::black()},
        {"super admin", 1, "37333", "boss", 1, accent, ChatTableViewCell::kVipPurple},
        {"vip gold", 1, "9", "gold", 2, blue, ChatTableViewCell::kVipGold},
    };
    for (const auto& c : cases) {
        auto m = message(c.type, c.uid, c.username, "hello");
        m->is_vip = c.vip;
        auto cell = row(m);
        EXPECT_EQ(colourAt(*cell, 0), c.prefix) << c.name;
        size_t body = base::utf16Length(c.username + ": ");
        EXPECT_EQ(colourAt(*cell, body), c.body) << c.name;
    }
}

// With no prepared text the label stays empty instead of failing. A two-character text, shorter
// than the name prefix, still gets the blue name colour at index 0.
TEST_F(ChatRowTest, ShortOrMissingTextNeverFails) {
    auto m = std::make_shared<SocketMessageVO>();
    m->messageType = 1;
    m->username = "a very long name";
    m->is_vip = 1;
    auto cell = row(m);  // no prepared text at all
    EXPECT_TRUE(cell->richLabel->textStorage().empty());
    m->attributeString = std::make_shared<ui::AttributedString>("ab");
    cell = row(m);
    EXPECT_EQ(colourAt(*cell, 0), ChatTableViewCell::kNameBlue);
}

// textX is where the text starts after the badges shown. No badge gives 2.5 and one badge gives
// 31, 33 or 52, depending on the kind. An admin badge with a second badge gives 80.5, a level with
// a fan badge gives 72, and a level alone gives 23. A vip badge wins over a fan badge. Levels with
// four digits or a non-digit are shown as no badge.
TEST_F(ChatRowTest, BadgesByRule) {
    struct Case {
        const char* name;
        long long type;
        std::string uid;
        long long is_fg, is_zb, medal, level;
        std::string lv, medal_lv, fan_lv;
        std::string levelImage, vipImage, fanImage;
        double textX;
    };
    const Case cases[] = {
        {"super admin", 1, "37333", 0, 0, 0, 0, "", "", "", "", "", "", 31},
        {"admin with medal", 1, "5", 1, 0, 1, 0, "2", "", "", "chat_fg", "vip2", "", 80.5},
        {"admin with fan level", 1, "5", 1, 0, 0, 0, "", "", "3", "chat_fg", "", "icon_fense__level3", 80.5},
        {"plain admin", 1, "5", 1, 0, 0, 0, "", "", "", "chat_fg", "", "", 31},
        {"streamer", 1, "900", 0, 1, 0, 0, "", "", "", "chat_zb", "", "", 33},
        {"chat vip before fan", 1, "5", 0, 0, 0, 0, "3", "", "5", "", "vip3", "", 52},
        {"chat medal level", 1, "5", 0, 0, 0, 0, "", "4", "", "", "vip4", "", 52},
        {"chat fan only", 1, "5", 0, 0, 0, 0, "", "", "5", "", "", "icon_fense__level5", 52},
        {"chat no badge", 1, "5", 0, 0, 0, 0, "", "", "", "", "", "", 2.5},
        {"bean gift level and fan", 2, "5", 0, 0, 0, 12, "", "", "5", "12", "", "icon_fense__level5", 72},
        {"bean gift level only", 2, "5", 0, 0, 0, 12, "", "", "", "12", "", "", 23},
        {"paid gift no level", 3, "5", 0, 0, 0, 0, "", "", "6", "", "", "icon_fense__level6", 52},
        {"level with four digits", 1, "5", 0, 0, 0, 0, "1000", "", "", "", "", "", 2.5},
        {"level not digits", 1, "5", 0, 0, 0, 0, "3a", "", "", "", "", "", 2.5},
    };
    for (const auto& c : cases) {
        auto m = message(c.type, c.uid, "x", "y");
        m->is_fg = c.is_fg, m->is_zb = c.is_zb, m->medal = c.medal, m->level = c.level;
        m->lv = c.lv, m->medal_lv = c.medal_lv, m->fan_lv = c.fan_lv;
        m->fan_name = "club";
        auto cell = row(m);
        auto shown = [](const std::shared_ptr<ui::ImageView>& v) { return v->isHidden() ? std::string() : v->image().name; };
        EXPECT_EQ(shown(cell->levelImage), c.levelImage) << c.name;
        EXPECT_EQ(shown(cell->vipImage), c.vipImage) << c.name;
        EXPECT_EQ(shown(cell->fanImage), c.fanImage) << c.name;
        // Only uid 37333 shows the chaoguan image.
        EXPECT_EQ(shown(cell->CGImage), c.uid == "37333" ? "chaoguan" : "") << c.name;
        EXPECT_DOUBLE_EQ(cell->richLabel->frame().x(), c.textX) << c.name;
        // The fan name label is created only when the fan image shows, and the note label only
        // when there is a note.
        EXPECT_EQ(cell->fanNameLabel != nullptr, !c.fanImage.empty()) << c.name;
        if (cell->fanNameLabel) {
            EXPECT_EQ(cell->fanNameLabel->text(), "club") << c.name;
        }
        EXPECT_EQ(cell->noteLabel, nullptr) << c.name << ": no note, no note label";
    }
    auto withNote = message(1, "5", "x", "y");
    withNote->lv = "3";
    withNote->note = "n";
    auto cell = row(withNote);
    ASSERT_TRUE(cell->noteLabel);
    EXPECT_EQ(cell->noteLabel->text(), "n");
    EXPECT_EQ(cell->noteLabel->textColor(), ChatTableViewCell::kNoteOlive);
}

// The gift path has no leading slash, so the join adds one: base + "/static/g9.png". An amount of
// "3" is shown as x3.
TEST_F(ChatRowTest, PaidGiftIconJoinsTheServiceBase) {
    base::UserDefaults::standard().removeObjectForKey("API");
    auto m = message(3, "5", "amy", " ");
    m->gift = "9";
    m->gift_url = "static/g9.png";
    m->amount = "3";
    auto cell = row(m);
    EXPECT_EQ(cell->gifImage->imageUrl(), sandbox_->baseUrl() + "/static/g9.png");
    EXPECT_EQ(cell->gifImage->placeholder().name, "quibra_default_Ver");
    EXPECT_EQ(cell->gifNums->text(), "x3");
    EXPECT_EQ(cell->gifName->superview(), cell->richLabel.get());
    // The gift name sits inside the rich label, 2 points after the measured width of "amy: " in
    // the 13-point system font.
    double nameWidth = ui::measureAttributed(ui::AttributedString("amy: "), ui::Font::system(13), 0).width;
    EXPECT_DOUBLE_EQ(cell->gifName->frame().x(), nameWidth + 2);

    // Gift "0" switches to the bean icon path and the gift_love placeholder.
    m->gift = "0";
    cell = row(m);
    EXPECT_EQ(cell->gifImage->imageUrl(), sandbox_->baseUrl() + ChatTableViewCell::kBeanGiftIconPath);
    EXPECT_EQ(cell->gifImage->placeholder().name, "gift_love");
    EXPECT_EQ(cell->gifImage->imageUrl().find("(null)"), std::string::npos);
}

// The prepared text starts with the name, and the line's height is more than one 13-point row at
// 1.2 spacing (15.6), so it wrapped. The row's label takes exactly that height, and the text
// rect's height is a whole number of points.
TEST_F(ChatRowTest, PreparedLineHasNameTextAndHeight) {
    auto m = message(1, "5", "amy", "a long line that wraps over more than one row of the chat list, surely");
    ASSERT_TRUE(m->attributeString);
    EXPECT_EQ(m->attributeString->string().rfind("amy: a long", 0), 0u);
    EXPECT_GT(m->rect.height(), 13 * 1.2);
    auto cell = row(m);
    EXPECT_DOUBLE_EQ(cell->richLabel->frame().height(), m->rect.height());
    ui::Rect used = cell->richLabel->textRectForBounds(cell->richLabel->bounds(), 0);
    EXPECT_EQ(used.height(), std::ceil(used.height()));
}

} // namespace
