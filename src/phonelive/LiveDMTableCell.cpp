/*
 * Draws one chat-list row: a wrapping white bold label whose text and colours depend on the
 * concrete type of one socket message (chat line, gift line or new-gift line). The list calls
 * rowHeight for each row's height and getLiveTableWithSocketMessageVO to fill a dequeued cell.
 * Both start from the same username-colon-content text, so the label frame can match its row. Name
 * ranges are measured with utf16Length.
 */
#include "phonelive/LiveDMTableCell.h"

#include "chat/SocketMessageVO.h"
#include "phonelive/EmotionAttributedString.h"
#include "platform/base/Format.h"
#include "platform/base/Utf16.h"
#include "platform/base/Value.h"
#include "platform/ui/TextMetrics.h"
#include "service/UserManager.h"

namespace {

const ui::Color kPureRed{255, 0, 0, 1};
const ui::Color kAccentRed = ui::Color::rgb(255, 55, 27);
const ui::Color kBeanBlue = ui::Color::rgb(89, 164, 207);
constexpr long long kSuperAdministrator = 37333;

long long intOf(const std::string& text) { return base::intValue(base::Value(text)); }

std::string lineText(const SocketMessageVO& m) { return m.username + base::format(":%@", m.content); }

bool hasEmojiCode(const std::string& text) { return text.find("[f:") != std::string::npos; }

} // namespace

// The label starts 24 high, and zero lines lets it wrap within kTextWidth. Its frame height is set
// again for each message.
LiveDMTableCell::LiveDMTableCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    setBackgroundColor(ui::Color::clear());
    labChat = std::make_shared<ui::Label>(ui::Rect{5, 0, kTextWidth, 24});
    labChat->setNumberOfLines(0);
    labChat->setTextColor(ui::Color::white());
    labChat->setBackgroundColor(ui::Color::clear());
    labChat->setFont(ui::Font::boldSystem(13));
    labChat->setShadowColor(ui::Color::black());
    labChat->setShadowOffset({1, 1});
    contentView()->addSubview(labChat);
}

std::shared_ptr<LiveDMTableCell> LiveDMTableCell::liveDMTableCellWithTableView(ui::TableView& tableView) {
    // A dequeued cell that is missing or of another class is replaced by a new one with the same
    // identifier.
    auto cell = std::dynamic_pointer_cast<LiveDMTableCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<LiveDMTableCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    return cell;
}

double LiveDMTableCell::measuredHeight(const std::string& text) {
    return ui::TextMetrics::size(text, ui::Font::system(13), {kTextWidth, 0}).height;
}

double LiveDMTableCell::rowHeight(const SocketMessageVO& m) {
    std::string text = lineText(m);
    // Chat lines holding an emoji code "[f:" get a fixed 30 points, and other chat lines get their
    // measured height plus 5. Every other message kind gets its measured height plus 3.
    if (dynamic_cast<const ChatMsgVO*>(&m)) return hasEmojiCode(text) ? 30 : measuredHeight(text) + 5;
    return measuredHeight(text) + 3;
}

void LiveDMTableCell::setAttribute(ui::Label& label, const std::string& userName, const ui::Color& nameColor) {
    ui::AttributedString text(label.text());
    text.setColor(ui::Color::white());
    // The coloured range covers the name plus one unit for the colon after it, so for "ab:hi"
    // units 0 to 2 take nameColor.
    text.setColor(nameColor, {0, base::utf16Length(userName) + 1});
    label.setAttributedText(text);
}

void LiveDMTableCell::getLiveTableWithSocketMessageVO(const SocketMessageVO& m) {
    ui::Rect frame = labChat->frame();
    if (auto chat = dynamic_cast<const ChatMsgVO*>(&m)) {
        auto rich = EmotionAttributedString::emotionAttributedStringFrom(base::format("%@:", m.username) + m.content);
        labChat->setAttributedText(rich);
        size_t nameLength = base::utf16Length(m.username);
        std::string me = UserManager::getUid();
        // Uids are compared as integers. An empty own uid skips the own-name colouring, so a
        // signed-out viewer matches no one.
        if (!me.empty() && intOf(m.uid) == intOf(me)) {
            rich.setColor(ui::Color::white());
            rich.setColor(kAccentRed, {0, nameLength});
            labChat->setAttributedText(rich);
        } else {
            labChat->setTextColor(ui::Color::white());
        }
        // The VIP range starts at nameLength, which is the colon, so for "ab:hi" it covers ":hi".
        // Any is_vip value other than 1 or 2 leaves the colours unchanged.
        if (chat->is_vip != 0 && rich.length() > nameLength) {
            std::optional<ui::Color> vip;
            if (chat->is_vip == 1) vip = ui::Color::rgb(207, 89, 221);
            if (chat->is_vip == 2) vip = ui::Color::rgb(255, 192, 41);
            if (vip) {
                rich.setColor(*vip, {nameLength, rich.length() - nameLength});
                labChat->setAttributedText(rich);
            }
        }
        // This check runs last, so red overrides the own-name and VIP colours for the
        // kSuperAdministrator uid or that fixed username.
        if (intOf(m.uid) == kSuperAdministrator || m.username == "系统广播") {
            rich.setColor(kPureRed);
            labChat->setAttributedText(rich);
            labChat->setTextColor(kPureRed);
        }
        std::string text = lineText(m);
        // This uses the same rule as rowHeight for chat lines, which keeps the label as tall as
        // its row.
        frame.size.height = hasEmojiCode(text) ? 30 : measuredHeight(text) + 5;
    } else if (dynamic_cast<const GiftMsgVO*>(&m)) {
        auto rich = EmotionAttributedString::emotionAttributedStringFrom(base::format("%@:", m.username) + m.content);
        rich.setColor(intOf(m.uid) == kSuperAdministrator ? kPureRed : kBeanBlue);
        labChat->setAttributedText(rich);
        labChat->setTextColor(intOf(m.uid) == kSuperAdministrator ? kPureRed : kBeanBlue);
        frame.size.height = measuredHeight(lineText(m)) + 3;
    } else if (dynamic_cast<const NewGifMsgVO*>(&m)) {
        // Without a gift_name, gift code 1 gets one fixed name and any other code gets the second.
        std::string gift = !m.gift_name.empty() ? m.gift_name : (intOf(m.gift) == 1 ? "仙豆" : "爱心");
        std::string text = m.username + base::format(":送出%@ x%d", gift, (long long)intOf(m.amount));
        labChat->setText(text);
        labChat->setTextColor(kPureRed);
        frame.size.height = measuredHeight(text) + 3;
    } else {
        // Other message kinds return before setFrame, so a reused cell keeps its previous text and
        // frame.
        return;
    }
    labChat->setFrame(frame);
}
