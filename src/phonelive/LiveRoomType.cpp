/*
 * Builds the go-live room-type row: an icon, a caption and two white-bordered buttons, tag 0 and
 * tag 1, sized from the row's height and the main screen's height. A tap hands the tapped button
 * to the delegate, which tells the choice by its tag.
 */
#include "phonelive/LiveRoomType.h"

#include "platform/ui/Screen.h"

namespace {
// The main screen's height picks larger fonts (736) and the one-line layout (568 or 480).
bool isPlus() { return ui::Screen::mainScreen().height() == 736; }
bool isSmall() {
    double h = ui::Screen::mainScreen().height();
    return h == 568 || h == 480;
}
} // namespace

LiveRoomType::LiveRoomType(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{10, 0, 15, 15});
    icon_->setImage(ui::Image::named("AliveRoomTypeBtn"));
    addSubview(icon_);
    label_ = std::make_shared<ui::Label>(ui::Rect{35, 0, 80, 15});
    label_->setText("房间类型");
    label_->setTextColor(ui::Color::white());
    label_->setFont(ui::Font::system(isPlus() ? 17 : 16));
    addSubview(label_);
    // Both buttons share one style and one tap target. Only the tag sets them apart.
    auto makeButton = [&](int tag) {
        auto b = std::make_shared<ui::Button>();
        b->setTag(tag);
        b->setTitleColor(ui::Color::white());
        b->titleLabel()->setFont(ui::Font::system(isPlus() ? 16 : 14));
        b->layer().borderColor = ui::Color::white();
        b->layer().borderWidth = 1;
        b->setShowsTouchWhenHighlighted(true);
        b->addTarget(this, &LiveRoomType::onClickButtonLiveRoomType, ui::ControlEventTouchUpInside);
        addSubview(b);
        return b;
    };
    btnShow = makeButton(0);
    btnOut = makeButton(1);
    // Called once here so the buttons have frames before the first layout pass.
    layoutSubviews();
}

void LiveRoomType::layoutSubviews() {
    ui::View::layoutSubviews();
    double h = height();
    if (isSmall()) {
        // One line: icon, label, portrait, landscape.
        icon_->setFrame({10, (h - 15) / 2, 15, 15});
        label_->setFrame({35, (h - 15) / 2, 80, 15});
        // With h = 30, the portrait button starts at 125 and is 90 wide, and the landscape button
        // starts at 225.
        btnShow->setFrame({label_->frame().maxX() + 10, 0, 3 * h, h});
        btnOut->setFrame({btnShow->frame().maxX() + 10, 0, 3 * h, h});
    } else {
        icon_->setFrame({10, 0, 15, 15});
        label_->setFrame({35, 0, 80, 15});
        // The icon and caption take the top row, and the two buttons split the lower half, each
        // 1.5 × h wide.
        btnShow->setFrame({10, h / 2, 1.5 * h, h / 2});
        btnOut->setFrame({btnShow->frame().maxX() + 20, h / 2, 1.5 * h, h / 2});
    }
    // A corner radius of half the height gives round ends. It is set after the frames because it
    // depends on the new height.
    for (auto& b : {btnShow, btnOut}) b->layer().cornerRadius = b->height() / 2;
}

void LiveRoomType::onClickButtonLiveRoomType(ui::Control& sender) {
    // A sender that is not a button, or a missing delegate, makes the tap do nothing.
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (auto d = delegate.get(); d && button) d->LiveRoomTypeDidSelectButton(*button);
}
