/*
 * Builds the free-bean panel: a card holding two count labels and the give button, with a spinner
 * over it. show slides the panel to the origin, a tap outside the card slides it down by its own
 * height and removes it, and the give button only forwards to the delegate.
 * refreshUserBeanDataWithNextLVExp sets both counts as attributed text and lays out again, since
 * the labels take their text's size.
 */
#include "roompanels/QBBeanView.h"

#include "platform/base/Utf16.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "service/UserManager.h"

namespace {
const ui::Color kRed = ui::Color::red();

// The text with the count alone in red; the count starts after the first five characters.
ui::AttributedString countText(const std::string& before, const std::string& count, const std::string& after,
                               const ui::Font& font, const ui::Color& color) {
    ui::TextAttributes plain, red;
    plain.font = font;
    plain.color = color;
    red.color = kRed;
    ui::AttributedString s(before + count + after, plain);
    // Lengths are counted in UTF-16 units to match the string's ranges; an empty count adds no red
    // range.
    size_t from = base::utf16Length(before), n = base::utf16Length(count);
    if (n > 0) s.addAttributes(red, base::Range{from, n});
    return s;
}
} // namespace

QBBeanView::QBBeanView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor)
    : ui::View(frame), isHorizontal_(isHorizontal), isOutDoor_(isOutDoor) {
    setBackgroundColor(ui::Color::clear());
    addTapGes();
    double w = frame.size.width, h = frame.size.height;
    // Horizontal: a 300x136 card centred in the frame, e.g. at x 37.5 in a 375-wide frame;
    // otherwise a full-width strip on the bottom 136 points.
    beanView_ = std::make_shared<ui::View>(isHorizontal_ ? ui::Rect{(w - 300) / 2, (h - 136) / 2, 300, 136}
                                                         : ui::Rect{0, h - 136, w, 136});
    beanView_->setBackgroundColor(isOutDoor_ ? ui::Color::rgb(0, 0, 0, 0.7) : ui::Color::rgb(250, 250, 250));
    if (isHorizontal_) {
        beanView_->layer().cornerRadius = 15;
        beanView_->setClipsToBounds(true);
    }
    addSubview(beanView_);
    auto label = [&] {
        auto l = std::make_shared<ui::Label>();
        l->setFont(ui::Font::boldSystem(15));
        l->setTextColor(isOutDoor_ ? ui::Color::white() : ui::Color::black());
        beanView_->addSubview(l);
        return l;
    };
    messageLabel_ = label();
    ownDou_ = label();
    giveButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    giveButton_->setImage(ui::Image::named("giveBeans"));
    giveButton_->setAccessibilityIdentifier("giveBeans");
    // The action skips the call once the weak copy of lifeToken() has expired.
    giveButton_->addAction([this, alive = std::weak_ptr<void>(lifeToken())](ui::Control& c) {
        if (!alive.expired()) onClickButtonGiveBean(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    beanView_->addSubview(giveButton_);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicatorView_->setFrame({0, 0, 44, 44});
    indicatorView_->setColor(ui::Color::rgb(255, 55, 27));
    indicatorView_->setHidesWhenStopped(true);
    // The card's centre is given in the panel's coordinates, which is where the spinner is added.
    indicatorView_->setCenter(beanView_->center());
    addSubview(indicatorView_);
    // Places the still-empty labels; the refresh method lays out again after setting their text.
    layoutSubviews();
}

std::shared_ptr<QBBeanView> QBBeanView::initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor,
                                                      const std::shared_ptr<ui::View>& superView) {
    auto panel = std::make_shared<QBBeanView>(frame, isHorizontal, isOutDoor);
    if (superView) superView->addSubview(panel);
    panel->show();
    return panel;
}

void QBBeanView::layoutSubviews() {
    // Each part centred on the card, 15 below the previous one; labels take their text's size.
    double cw = beanView_->width();
    auto centre = [&](const std::shared_ptr<ui::View>& v, double top, ui::Size size) {
        v->setFrame({(cw - size.width) / 2, top, size.width, size.height});
    };
    centre(messageLabel_, 15, messageLabel_->intrinsicContentSize());
    centre(ownDou_, messageLabel_->frame().maxY() + 15, ownDou_->intrinsicContentSize());
    // The button is fixed at 200x40 whatever its image.
    centre(giveButton_, ownDou_->frame().maxY() + 15, {200, 40});
}

void QBBeanView::show() {
    double w = width(), h = height();
    // Only the origin changes, so a panel built with its frame offset, e.g. one screen height
    // down, slides up into place.
    ui::View::animate(0.3, [&] { setFrame({0, 0, w, h}); });
}

void QBBeanView::getUserBeanDataDetail() {
    refreshUserBeanDataWithNextLVExp(UserManager::getUsernextLVExp(), UserManager::getUserLeftFreeBean());
}

void QBBeanView::refreshUserBeanDataWithNextLVExp(const std::string& nextLVExp, const std::string& userLeftFreeBean) {
    // Nothing stored reads as 0; the level text colours the count alone, as the balance text does.
    const std::string next = nextLVExp.empty() ? "0" : nextLVExp;
    const std::string left = userLeftFreeBean.empty() ? "0" : userLeftFreeBean;
    ui::Color color = isOutDoor_ ? ui::Color::white() : ui::Color::black();
    messageLabel_->setAttributedText(countText("再送给主播", next, "仙豆就能升级了哦~", messageLabel_->font(), color));
    ownDou_->setAttributedText(countText("剩余仙豆:", left, "", ownDou_->font(), color));
    layoutSubviews();
}

void QBBeanView::onClickButtonGiveBean(ui::Button& button) {
    // With no delegate set, or one that is gone, the press does nothing; the panel sends no
    // request itself.
    if (auto d = delegate_.get()) d->QBBeanViewSendBean(*this, button);
}

void QBBeanView::addTapGes() {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &QBBeanView::onTapBeanView);
    tap->setDelegate(this);
    addGestureRecognizer(tap);
}

bool QBBeanView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    ui::Point p = touch.locationIn(this);
    // A tap on any direct subview, the card or the spinner, is refused, so only the empty area
    // closes the panel.
    for (const auto& sub : subviews())
        if (sub->frame().contains(p)) return false;
    return true;
}

void QBBeanView::onTapBeanView() {
    if (closing_) return;
    // Set before the animation so that a second tap during the 0.3-second slide starts no other.
    closing_ = true;
    double w = width(), h = height();
    // The completion holds a strong pointer, so the panel stays alive until it has removed itself.
    auto self = shared_from_this();
    ui::View::animate(0.3, [&] { setFrame({0, h, w, h}); },
                      [self](bool) { std::static_pointer_cast<QBBeanView>(self)->removeFromSuperview(); });
}
