/*
 * Fills one chat row from a SocketMessageVO. refreshMsg runs three steps in order. colourText
 * colours the prepared text by sender and message kind. For a gift message, placeGiftPieces puts
 * the gift pieces after the sender's name. placeBadges shows up to two badges and positions the
 * text label after them. The cell keeps its badge views between messages, so placeBadges first
 * hides them all and drops the previous badge labels.
 */
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/ChatTableViewCell.h"

#include "app/QuibraTools.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/Utf16.h"
#include "platform/base/Value.h"
#include "platform/ui/Screen.h"
#include "service/UserManager.h"

#include <algorithm>
#include <cctype>

namespace {
// Used to compare uids and test levels as numbers rather than text.
long long wholeNumber(const std::string& s) { return base::intValue(base::Value(s)); }

bool isLevelDigits(const std::string& s) {
    // Accepts 1 to 3 ASCII decimal digits only. For example, "12" passes, while "", "1000" and
    // "1a" fail.
    return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::shared_ptr<ui::ImageView> badgeView() {
    auto v = ui::View::make<ui::ImageView>();
    v->setContentMode(ui::ContentMode::ScaleAspectFit);
    return v;
}
} // namespace

ChatTableViewCell::ChatTableViewCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    drawingUI();
}

std::shared_ptr<ChatTableViewCell> ChatTableViewCell::chattableViewCellWithTableView(ui::TableView&) {
    return std::make_shared<ChatTableViewCell>();
}

std::string ChatTableViewCell::badgeName(const std::string& prefix, const std::string& level) {
    // An empty result is treated by callers as "no badge".
    return isLevelDigits(level) ? prefix + level : std::string();
}

void ChatTableViewCell::drawingUI() {
    auto& screen = ui::Screen::mainScreen();
    // The shorter screen side is used, so rows keep the portrait width even in landscape.
    cellWidth = std::min(screen.width(), screen.height());
    contentView()->setBackgroundColor(ui::Color::white());
    richLabel = ui::View::make<KWRichLabel>();
    richLabel->setFont(ui::Font::system(13));
    richLabel->setBackgroundColor(ui::Color::clear());
    richLabel->setTextColor(ui::Color::black());
    contentView()->addSubview(richLabel);
    CGImage = badgeView();
    levelImage = badgeView();
    fanImage = badgeView();
    vipImage = badgeView();
    for (auto& v : {CGImage, levelImage, fanImage, vipImage}) contentView()->addSubview(v);
    // The gift pieces are created here but attached to the text label only for gift messages.
    gifImage = badgeView();
    gifName = ui::View::make<ui::Label>();
    gifName->setText("送出");
    gifName->setFont(ui::Font::system(12));
    gifName->setTextColor(ui::Color::black());
    gifNums = ui::View::make<ui::Label>();
    gifNums->setFont(ui::Font::system(12));
}

void ChatTableViewCell::colourText(const SocketMessageVO& m) {
    // A message without prepared text gets an empty string, so every colouring below falls on an
    // empty range.
    ui::AttributedString t = m.attributeString ? *m.attributeString : ui::AttributedString();
    std::string prefix = m.username + ": ";
    size_t p = base::utf16Length(prefix);
    // Every range is clamped to the text: a short or missing prepared text never fails.
    auto range = [&](size_t from, size_t len) { return legacyroom::clampRange(t.length(), from, len); };
    size_t total = t.length();

    // First comes the base colouring: the name prefix is blue and the body black. Later rules
    // override earlier ones. For example, for username "Ann", the prefix "Ann: " is 5 units, so
    // units 0 to 4 are the name.
    t.setColor(kNameBlue, range(0, p));
    if (total > p) t.setColor(ui::Color::black(), range(p, total - p));

    std::string me = UserManager::getUid();
    // A message counts as the viewer's own only when a uid is known and it matches numerically.
    bool own = !me.empty() && wholeNumber(m.uid) == wholeNumber(me);
    if ((m.messageType == 1 || m.messageType == 2) && own) t.setColor(kAccent, range(0, p));
    if (m.username == "系统广播") t.setColor(kAccent, range(0, total));
    if (m.messageType == 3) t.setColor(own ? kAccent : kNameBlue, range(0, p));
    // This uid, the super admin id, colours the whole line in the accent colour. A vip body colour
    // set after this still replaces the body part.
    if (wholeNumber(m.uid) == 37333) t.setColor(kAccent, range(0, total));
    if (m.is_vip != 0 && total > p) {
        if (m.is_vip == 1) t.setColor(kVipPurple, range(p, total - p));
        if (m.is_vip == 2) t.setColor(kVipGold, range(p, total - p));
    }
    richLabel->setAttributedText(t);
}

void ChatTableViewCell::placeGiftPieces(const SocketMessageVO& m, double w) {
    // A non-zero gift id uses the gift's own icon. Otherwise the bean gift icon is shown.
    if (wholeNumber(m.gift) != 0)
        gifImage->setImageWithUrl(QuibraTools::serviceImageURLWithPath(m.gift_url), ui::Image::named("quibra_default_Ver"));
    else
        gifImage->setImageWithUrl(QuibraTools::serviceImageURLWithPath(kBeanGiftIconPath), ui::Image::named("gift_love"));
    // Positions are relative to the text label and start after the name width. For example, w = 40
    // puts "送出" at 42–67, the icon at 68–92 and the count at x 95.
    gifName->setFrame({w + 2, 0, 25, 15});
    gifImage->setFrame({gifName->frame().maxX() + 1, -5, 24, 20});
    gifNums->setText("x" + m.amount);
    gifNums->setFrame({gifImage->frame().maxX() + 3, 0, 50, 15});
    richLabel->addSubview(gifName);
    richLabel->addSubview(gifImage);
    richLabel->addSubview(gifNums);
}

void ChatTableViewCell::placeBadges(const SocketMessageVO& m) {
    // The text height comes from the rect precomputed on the message.
    double h = m.rect.height();
    double cw = cellWidth;
    auto textFrom = [&](double x) { richLabel->setFrame({x, 5, cw - x - 5, h}); };
    auto textRect = [&](double x, double w) { richLabel->setFrame({x, 5, w, h}); };
    for (auto& v : {CGImage, levelImage, fanImage, vipImage}) v->setHidden(true);
    if (fanNameLabel) fanNameLabel->removeFromSuperview(), fanNameLabel.reset();
    if (noteLabel) noteLabel->removeFromSuperview(), noteLabel.reset();

    // An exact string match on the super admin uid shows only that badge and skips every other
    // rule.
    if (m.uid == kSuperAdminUid) {
        CGImage->setImage(ui::Image::named("chaoguan"));
        CGImage->setFrame({2.5, 0, 26, 24});
        CGImage->setHidden(false);
        textFrom(CGImage->frame().maxX() + 2.5);
        return;
    }
    // A vip or fan badge by the first level the message has; false when none applies.
    auto secondBadge = [&](ui::Rect at) {
        std::string name;
        if (wholeNumber(m.lv) >= 1) name = badgeName("vip", m.lv);
        else if (wholeNumber(m.medal_lv) >= 1) name = badgeName("vip", m.medal_lv);
        else if (wholeNumber(m.fan_lv) >= 1) {
            name = badgeName("icon_fense__level", m.fan_lv);
            if (name.empty()) return false;
            fanImage->setImage(ui::Image::named(name));
            fanImage->setFrame(at);
            fanImage->setHidden(false);
            return true;
        }
        if (name.empty()) return false;
        vipImage->setImage(ui::Image::named(name));
        vipImage->setFrame(at);
        vipImage->setHidden(false);
        return true;
    };

    if (m.is_fg == 1) {
        levelImage->setImage(ui::Image::named("chat_fg"));
        levelImage->setFrame({2.5, 0, 26, 24});
        levelImage->setHidden(false);
        // A room admin's vip level comes from medal_lv when it is set, and from lv otherwise.
        std::string vipLevel = !m.medal_lv.empty() ? m.medal_lv : m.lv;
        std::string vipName = badgeName("vip", vipLevel);
        std::string fanName = badgeName("icon_fense__level", m.fan_lv);
        if (m.medal == 1 && (!m.lv.empty() || !m.medal_lv.empty()) && !vipName.empty()) {
            vipImage->setImage(ui::Image::named(vipName));
            vipImage->setFrame({30, 5, 48, 14});
            vipImage->setHidden(false);
            textFrom(vipImage->frame().maxX() + 2.5);
        } else if (wholeNumber(m.fan_lv) >= 1 && !fanName.empty()) {
            fanImage->setImage(ui::Image::named(fanName));
            fanImage->setFrame({30, 5, 48, 14});
            fanImage->setHidden(false);
            textFrom(fanImage->frame().maxX() + 2.5);
        } else {
            textFrom(levelImage->frame().maxX() + 2.5);
        }
    } else if (!channel_uid.empty() && wholeNumber(m.uid) == wholeNumber(channel_uid) && m.is_zb == 1) {
        levelImage->setImage(ui::Image::named("chat_zb"));
        levelImage->setFrame({2.5, 0, 28, 24});
        levelImage->setHidden(false);
        textFrom(levelImage->frame().maxX() + 2.5);
    } else if ((m.messageType == 2 || m.messageType == 3) && m.level >= 1 &&
               !badgeName("", std::to_string(m.level)).empty()) {
        levelImage->setImage(ui::Image::named(std::to_string(m.level)));
        levelImage->setFrame({2.5, 5, 18, 14});
        levelImage->setHidden(false);
        // With a second badge, the text starts after it at 72; without one, it starts right after
        // the level badge.
        if (secondBadge({22, 5, 48, 14})) textRect(72, cw - 75);
        else textRect(23, cw - 30);
    } else {
        if (secondBadge({2.5, 5, 48, 14})) textRect(52, cw - 55);
        else textRect(2.5, cw - 5);
    }

    // Badge labels: the fan-club name on a fan badge, the note on a vip badge (only when there is one).
    if (!fanImage->isHidden() && !m.fan_name.empty()) {
        fanNameLabel = ui::View::make<ui::Label>(ui::Rect{5, 0, 30, 14});
        fanNameLabel->setText(m.fan_name);
        fanNameLabel->setTextColor(ui::Color::white());
        fanNameLabel->setFont(ui::Font::system(9));
        fanNameLabel->setTextAlignment(ui::TextAlignment::Center);
        fanImage->addSubview(fanNameLabel);
    }
    if (!vipImage->isHidden() && !m.note.empty()) {
        noteLabel = ui::View::make<ui::Label>(ui::Rect{10, 0, 30, 14});
        noteLabel->setText(m.note);
        noteLabel->setTextColor(kNoteOlive);
        noteLabel->setFont(ui::Font::system(9));
        noteLabel->setTextAlignment(ui::TextAlignment::Center);
        vipImage->addSubview(noteLabel);
    }
}

// A null message leaves the row unchanged.
void ChatTableViewCell::refreshMsg(const std::shared_ptr<SocketMessageVO>& message) {
    if (!message) return;
    const auto& m = *message;
    colourText(m);
    // Detaches any gift pieces from a previous message before deciding whether this one needs
    // them.
    gifName->removeFromSuperview();
    gifImage->removeFromSuperview();
    gifNums->removeFromSuperview();
    if (m.messageType == 3) {
        std::string prefix = m.username + ": ";
        // Measured with the same 13-point font as the text label, so the gift pieces start where
        // the name ends.
        double w = ui::measureAttributed(ui::AttributedString(prefix), ui::Font::system(13), 0).width;
        placeGiftPieces(m, w);
    }
    placeBadges(m);
}
