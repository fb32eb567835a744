#include "chat/QBPlayerLiveBottomChatTableView.h"

#include "app/QuibraTools.h"
#include "chat/QBPlayerLiveBottomChatCellView.h"
#include "chat/QBPlayerLiveBottomChatTableViewCell.h"
#include "chat/QBPlayerLiveViewChatModel.h"
#include "chat/SocketMessageVO.h"
#include "platform/base/Format.h"
#include "platform/base/Regex.h"
#include "platform/base/Utf16.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/ImageView.h"
#include "service/UserManager.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <vector>

namespace {

constexpr const char* kSystemName = " 系统广播: ";
const ui::Color kRed = ui::Color::rgb(255, 53, 28);
const ui::Size kEmojiSize{17, 17};

// Text that reads as 37333 holds those digits: other uids are told apart without converting them.
bool isSuperAdministrator(const SocketMessageVO& m) {
    return m.uid.find("37333") != std::string::npos && base::intValue(base::Value(m.uid)) == 37333;
}

// Whether a text field of the message reads as a number above 0 (an empty field, absent from the push, does not).
bool positiveText(const std::string& text) { return !text.empty() && base::intValue(base::Value(text)) > 0; }

// Calls `found` with each "[f:<digits>]" code in the row from position `from` on (where `text` was
// appended) and its range in the row, as the pattern \[f:\d+?\] finds them. Codes of ASCII digits are
// read from the row directly, which spares a regular-expression pass on every message; a code that runs
// into any other character than an ASCII one (another kind of digit) sends the text through the pattern.
template <class Found>
void forEachEmojiCode(const ui::RichTextContainer& row, size_t from, const std::string& text, Found&& found) {
    const size_t n = row.length();
    auto digit = [&](size_t p) { return row.characterAt(p) >= u'0' && row.characterAt(p) <= u'9'; };
    auto opens = [&](size_t p) {
        return row.characterAt(p) == u'[' && row.characterAt(p + 1) == u'f' && row.characterAt(p + 2) == u':';
    };
    auto digitsEnd = [&](size_t p) {
        while (p < n && digit(p)) ++p;
        return p;
    };
    // One walk: the codes' ranges are kept until it is known that no code needs the pattern.
    std::array<base::Range, 8> kept;
    std::vector<base::Range> more;
    size_t count = 0;
    for (size_t i = from; i < n; ++i) {
        if (!opens(i)) continue;
        size_t end = digitsEnd(i + 3);
        if (row.characterAt(end) >= 0x80) {
            static const base::Regex code("\\[f:\\d+?\\]");
            code.enumerateMatches(text, [&](const base::RegexMatch& match, bool&) {
                found(match.text(), base::Range{from + match.range().location, match.range().length});
            });
            return;
        }
        if (end == i + 3 || row.characterAt(end) != u']') continue;
        base::Range range{i, end + 1 - i};
        if (count < kept.size()) kept[count] = range;
        else more.push_back(range);
        ++count;
        i = end;  // nothing inside a code opens another
    }
    std::string code;
    for (size_t k = 0; k < count; ++k) {
        const base::Range& range = k < kept.size() ? kept[k] : more[k - kept.size()];
        code.assign("[f:");
        for (size_t p = range.location + 3; p + 1 < range.end(); ++p) code += char(row.characterAt(p));
        code += ']';
        found(code, range);
    }
}

// About the UTF-16 units of a text (exact for well-formed UTF-8), counted without decoding it: enough to
// reserve a row's storage in one step.
size_t unitsAbout(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += size_t((c & 0xc0) != 0x80) + size_t(c >= 0xf0);
    return n;
}

} // namespace

QBPlayerLiveBottomChatTableView::QBPlayerLiveBottomChatTableView(const ui::Rect& frame, ui::TableViewStyle style)
    : ui::TableView(frame, style) {
    setDataSource(static_cast<ui::TableViewDataSource*>(this));
    setDelegate(static_cast<ui::TableViewDelegate*>(this));
    setAllowsSelection(false);
    setBackgroundColor(ui::Color::clear());
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    registerCellClass<QBPlayerLiveBottomChatTableViewCell>(QBPlayerLiveBottomChatTableViewCell::kReuseIdentifier);
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, frame.width(), 40});
    header->addSubview(socketStateLabel());
    setTableHeaderView(header);
    imageDic_ = QBPlayerLiveViewChatModel::setChatEmojDicitonary();
    for (const auto& [code, image] : imageDic_) {
        size_t number = numberedCode(code);
        if (number == kNotNumbered) continue;
        if (imageByNumber_.size() <= number) imageByNumber_.resize(number + 1);
        imageByNumber_[number] = image;
    }
}

// "[f:<n>]" with n written plainly (no leading zero, at most four digits): n; otherwise kNotNumbered.
size_t QBPlayerLiveBottomChatTableView::numberedCode(const std::string& code) {
    if (code.size() < 5 || code.size() > 8 || code.compare(0, 3, "[f:") != 0 || code.back() != ']')
        return kNotNumbered;
    if (code[3] == '0' && code.size() > 5) return kNotNumbered;
    size_t n = 0;
    for (size_t i = 3; i + 1 < code.size(); ++i) {
        if (code[i] < '0' || code[i] > '9') return kNotNumbered;
        n = n * 10 + size_t(code[i] - '0');
    }
    return n;
}

const std::string* QBPlayerLiveBottomChatTableView::emojiImage(const std::string& code) const {
    // Most rows' codes are plain numbers: an index spares the search through the map's texts.
    size_t number = numberedCode(code);
    if (number != kNotNumbered)
        return number < imageByNumber_.size() && imageByNumber_[number] ? &*imageByNumber_[number] : nullptr;
    auto image = imageDic_.find(code);
    return image == imageDic_.end() ? nullptr : &image->second;
}

std::shared_ptr<ui::Label> QBPlayerLiveBottomChatTableView::socketStateLabel() {
    if (!socketStateLabel_) {
        socketStateLabel_ = std::make_shared<ui::Label>(ui::Rect{10, 0, width() - 20, 40});
        socketStateLabel_->setText("正在连接聊天服务器....");
        socketStateLabel_->setTextAlignment(ui::TextAlignment::Left);
        socketStateLabel_->setTextColor(OMLCustomTools::getColor("#ff351c"));
        socketStateLabel_->setNumberOfLines(2);
        socketStateLabel_->setFont(ui::Font::system(14));
    }
    return socketStateLabel_;
}

void QBPlayerLiveBottomChatTableView::loadingChatRoomDataWithModel(const std::shared_ptr<SocketMessageVO>& message,
                                                                   int type) {
    if (!message) return;
    // The table is only told what changed: the rows on screen keep their cells and only the new one is set
    // up, which keeps a busy room's chat cheap. A host that changed the rows without telling the table
    // gets a reload.
    bool inStep = numberOfRowsInSection(0) == int(messageArray_.size());
    if (messageArray_.size() + 1 > kMaxRows) {
        size_t cut = std::min(kCutRows, messageArray_.size());
        // Dropped rows that no cell still shows, and their badges, are kept for the rows to come.
        for (size_t r = 0; r < cut; ++r) {
            auto& row = messageArray_[r];
            if (row.use_count() != 1) continue;
            for (const auto& view : row->views()) badgeShelf_.put(view);
            if (rowShelf_.size() < kCutRows) {
                row->clear();
                rowShelf_.push_back(std::move(row));
            }
        }
        messageArray_.erase(messageArray_.begin(), messageArray_.begin() + long(cut));
        // The oldest rows leave from above the ones in view, which stay where they are.
        if (inStep) {
            changedRows_.clear();
            for (size_t r = 0; r < cut; ++r) changedRows_.push_back({0, int(r)});
            deleteRowsKeepingVisibleRows(changedRows_);
        }
    }
    messageArray_.push_back(creatTextContainerWithModel(*message, type));
    if (inStep) {
        changedRows_.assign(1, {0, int(messageArray_.size()) - 1});
        insertRowsAtIndexPaths(changedRows_);
    } else {
        reloadData();
    }
    scrollToRowAtIndexPath({0, int(messageArray_.size()) - 1}, ui::TableViewScrollPosition::Bottom, false);
}

std::shared_ptr<ui::RichTextContainer> QBPlayerLiveBottomChatTableView::creatTextContainerWithModel(
    const SocketMessageVO& m, int type) {
    std::shared_ptr<ui::RichTextContainer> row;
    if (rowShelf_.empty()) {
        row = std::make_shared<ui::RichTextContainer>();
        // The name's and the text's units, and a few more for the badges, the name's frame and the gift
        // line's parts. A dropped row taken again has the room its own message needed.
        row->reserve(unitsAbout(m.username) + unitsAbout(m.content) + 16);
    } else {
        row = std::move(rowShelf_.back());
        rowShelf_.pop_back();
    }
    using Badge = QBPlayerLiveBottomChatCellView;

    // Badges: administrator or host, then fan or VIP; the super administrator shows only its own badge.
    using Kind = Badge::Kind;
    bool superAdmin = isSuperAdministrator(m);
    if (m.messageType != 1 && m.is_fg != 1 && m.level >= 1) row->appendView(badgeShelf_.level(m.level));
    if (superAdmin) {
        row->appendView(badgeShelf_.badge(Kind::GM));
    } else {
        if (m.is_fg == 1 || m.is_zb == 1) row->appendView(badgeShelf_.badge(m.is_fg == 1 ? Kind::RoomGM : Kind::Host));
        if (m.is_zb != 1 && (positiveText(m.medal_lv) || positiveText(m.fan_lv))) {
            if (m.medal == 1) {
                if (!m.note.empty()) row->appendView(badgeShelf_.badge(Kind::Vip, m.note, m.medal_lv.empty() ? m.lv : m.medal_lv));
            } else if (!m.fan_lv.empty() || !m.fan_name.empty()) {
                row->appendView(badgeShelf_.badge(Kind::Fan, m.fan_name, m.fan_lv));
            }
        }
    }

    // Name: red for system lines, the viewer's own and the super administrator; otherwise an inert link.
    std::string name = " " + m.username + ": ";
    std::string me = UserManager::getUid();
    bool systemLine = name == kSystemName;
    static const ui::Color kOwnName = OMLCustomTools::getColor("#ff351c"), kName = OMLCustomTools::getColor("#007aff");
    if (systemLine || (!me.empty() && m.uid == me) || superAdmin)
        row->appendText(name, ui::Font::system(13), kOwnName);
    else
        row->appendLink(name, m.username, ui::Font::system(13), kName, 0);

    ui::Font font = type == 1 ? ui::Font::boldSystem(13) : ui::Font::system(13);
    std::optional<ui::Color> color;
    if (type == 1) color = ui::Color::white();
    switch (m.messageType) {
    case 1: {
        if (m.is_vip == 1) color = ui::Color::rgb(207, 89, 221);
        if (m.is_vip == 2) color = ui::Color::rgb(255, 192, 41);
        if (superAdmin || systemLine) color = kRed;
        size_t start = row->length();
        row->appendText(m.content, font, color);
        forEachEmojiCode(*row, start, m.content, [&](const std::string& code, base::Range range) {
            // No picture for the code: it stays text.
            if (const std::string* image = emojiImage(code)) row->addImage(*image, kEmojiSize, range);
        });
        break;
    }
    case 2:
        row->appendText("送给主播仙豆 ", font, color);
        row->appendImage("a104", kEmojiSize);
        row->appendText(base::format(" x%@", m.amount), font, color);
        break;
    case 3: {
        row->appendText("送出 ", font, color);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kEmojiSize.width, kEmojiSize.height});
        kits::ImageCache::setImageWithURL(*picture, QuibraTools::imageURLWithPath(m.gift_url),
                                          ui::Image::named("quibra_default"));
        row->appendView(picture);
        row->appendText(base::format(" x%@", m.amount), font, color);
        break;
    }
    default:
        break;
    }
    row->characterSpacing = 0;
    row->layoutForWidth(width());
    return row;
}

int QBPlayerLiveBottomChatTableView::numberOfRowsInSection(ui::TableView&, int) { return int(messageArray_.size()); }

std::shared_ptr<ui::TableViewCell> QBPlayerLiveBottomChatTableView::cellForRowAtIndexPath(ui::TableView& t,
                                                                                          const ui::IndexPath& ip) {
    static const std::string kIdentifier = QBPlayerLiveBottomChatTableViewCell::kReuseIdentifier;
    auto cell = std::static_pointer_cast<QBPlayerLiveBottomChatTableViewCell>(t.dequeueReusableCell(kIdentifier, ip));
    const auto& row = messageArray_[size_t(ip.row)];
    // A reload hands most visible cells the row they already show: leave those as they are.
    if (cell->attributedLabel->textContainer() != row) {
        cell->attributedLabel->setTextContainer(row);
        cell->setNeedsLayout();
    }
    auto* delegate = static_cast<ui::RichLabelDelegate*>(this);
    if (cell->attributedLabel->delegate() != delegate) cell->attributedLabel->setDelegate(delegate);
    return cell;
}

std::optional<double> QBPlayerLiveBottomChatTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    if (messageArray_.empty() || size_t(ip.row) >= messageArray_.size()) return 0.0;
    return messageArray_[size_t(ip.row)]->textHeight() + 3;
}

std::optional<double> QBPlayerLiveBottomChatTableView::heightForHeaderInSection(ui::TableView&, int) { return DBL_MIN; }
std::optional<double> QBPlayerLiveBottomChatTableView::heightForFooterInSection(ui::TableView&, int) { return DBL_MIN; }
