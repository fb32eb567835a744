/*
 * Builds the top bar, which shows the two balance labels and the recharge button, plus a close
 * image in the light style. layoutSubviews places them by orientation. getGiftMoneyDictionary
 * writes balances from a reply into the labels and UserManager. setAttribute recolours the part of
 * a label's text after a separator. The recharge button forwards to the delegate.
 */
#include "gifts/QBGiftTopView.h"

#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "service/UserManager.h"

namespace {
const ui::Color kAccent = ui::Color::rgb(255, 55, 27);

// `dark` picks white text for the dark out-door style and black otherwise.
std::shared_ptr<ui::Label> balanceLabel(const std::string& text, bool dark) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::system(14));
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setTextColor(dark ? ui::Color::white() : ui::Color::black());
    return label;
}
} // namespace

QBGiftTopView::QBGiftTopView(bool isHorizontal, bool isOutDoor) : isHorizontal_(isHorizontal), isOutDoor_(isOutDoor) {
    // The close image exists only in the light style, so imgClose_ stays null otherwise.
    if (!isOutDoor_) {
        imgClose_ = std::make_shared<ui::ImageView>(ui::Image::named("closegift"));
        addSubview(imgClose_);
    }
    labJB_ = balanceLabel("晶币: 00", isOutDoor_);
    labJP_ = balanceLabel("晶豆: 00", isOutDoor_);
    btnRecharge_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    btnRecharge_->setImage(ui::Image::named("outlive_rechargeButton"));
    btnRecharge_->setAccessibilityIdentifier("outlive_rechargeButton");
    btnRecharge_->addTarget(this, &QBGiftTopView::onClickButtonRecharge, ui::ControlEventTouchUpInside);
    addSubview(labJB_);
    addSubview(labJP_);
    addSubview(btnRecharge_);
}

std::shared_ptr<QBGiftTopView> QBGiftTopView::initWithHorizontal(bool isHorizontal, bool isOutDoor) {
    return std::make_shared<QBGiftTopView>(isHorizontal, isOutDoor);
}

// Landscape with h=44: recharge spans 0 to 99, labJB 99 to 199 and labJP 199 to 299. Portrait puts
// labJB at x=10 and recharge against the right edge.
void QBGiftTopView::layoutSubviews() {
    double w = width(), h = height();
    if (isHorizontal_) {
        btnRecharge_->setFrame({0, 0, 2.25 * h, h});
        labJB_->setFrame({btnRecharge_->frame().maxX(), 0, 100, h});
    } else {
        // The close image sits in the 9 points just above the bar, outside its bounds.
        if (imgClose_) imgClose_->setFrame({0, -9, w, 9});
        labJB_->setFrame({10, 0, 100, h});
        btnRecharge_->setFrame({w - 2.25 * h, 0, 2.25 * h, h});
    }
    labJP_->setFrame({labJB_->frame().maxX(), 0, 100, h});
}

// A non-object leaves labels and storage untouched. Each key is applied only when present, so a
// reply with one balance updates only that one.
void QBGiftTopView::getGiftMoneyDictionary(const base::Value& money) {
    if (!money.is_object()) return;
    auto apply = [&](const char* key, const char* word, const std::shared_ptr<ui::Label>& label, auto store) {
        if (!money.contains(key)) return;
        std::string v = base::describe(money[key]);
        label->setText(std::string(word) + ": " + v);
        setAttribute(label, ":");
        // A string value is stored as is; any other value is stored as its described text.
        store(money[key].is_string() ? money[key] : base::Value(v));
    };
    apply("money_one_get", "晶币", labJB_, [](const base::Value& v) { UserManager::setMoney_one(v); });
    apply("money_two_get", "晶豆", labJP_, [](const base::Value& v) { UserManager::setMoney_two(v); });
}

// Ranges are counted in UTF-16 units, so byte offsets from find are converted first. Example: "晶币:
// 12" has ':' at byte 6, so from=3 and total=6, which colours " 12".
void QBGiftTopView::setAttribute(const std::shared_ptr<ui::Label>& label, const std::string& word) {
    const std::string& text = label->text();
    ui::TextAttributes plain;
    plain.font = label->font();
    plain.color = isOutDoor_ ? ui::Color::white() : ui::Color::black();
    ui::AttributedString s(text, plain);
    size_t at = text.find(word);
    // If the word is absent, the whole text stays in the plain colour.
    if (at != std::string::npos) {
        size_t from = base::utf16Length(text.substr(0, at + word.size()));
        size_t total = base::utf16Length(text);
        ui::TextAttributes accent;
        accent.color = kAccent;
        // Skipped when the word ends the text, which leaves nothing to colour.
        if (from < total) s.addAttributes(accent, base::Range{from, total - from});
    }
    label->setAttributedText(s);
}

void QBGiftTopView::onClickButtonRecharge() {
    if (auto d = delegate_.get()) d->gotoRechargeViewController();
}
