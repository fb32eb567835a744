/*
 * Draws the subscribe invitation strip and lays it out in one of two heights. The constructor adds
 * a background image, two hairlines, the welcome and call-to-action labels, a close button and a
 * subscribe button, then lays them out for 40 pt. bannerViewShow and bannerViewHide set the stored
 * height to 60 or 40 and rerun layoutForHeight. Both taps are passed to the weak delegate only
 * while it still exists.
 */
#include "roompanels/QBPlayerLiveSubscribeBanner.h"

namespace {
// Shared by the bottom edge line and the separator in front of the close button.
const ui::Color kHairline = ui::Color::rgb(234, 234, 234);
}

QBPlayerLiveSubscribeBanner::QBPlayerLiveSubscribeBanner(const ui::Rect& frame) : ui::View(frame) {
    bannerHeight_ = 40;
    bgView = std::make_shared<ui::ImageView>();
    bgView->setImage(ui::Image::named("playerRoom"));
    addSubview(bgView);
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColor(kHairline);
    addSubview(lineView);
    titleLab = std::make_shared<ui::Label>();
    titleLab->setText("欢迎来到 的直播间");
    titleLab->setNumberOfLines(0);
    titleLab->setFont(ui::Font::system(14));
    addSubview(titleLab);
    contentLab = std::make_shared<ui::Label>();
    contentLab->setText("喜欢就赶快订阅主播吧~");
    contentLab->setTextColor(ui::Color::rgb(122, 122, 122));
    contentLab->setFont(ui::Font::system(12));
    addSubview(contentLab);
    removeButton = std::make_shared<ui::Button>();
    removeButton->setImage(ui::Image::named("chat_btnUp"));
    removeButton->addTarget(this, &QBPlayerLiveSubscribeBanner::onClickRemoveButton, ui::ControlEventTouchUpInside);
    addSubview(removeButton);
    lineView2 = std::make_shared<ui::View>();
    lineView2->setBackgroundColor(kHairline);
    addSubview(lineView2);
    subscribeButton = std::make_shared<ui::Button>();
    subscribeButton->setBackgroundImage(ui::Image::named("subscribe1"));
    subscribeButton->addTarget(this, &QBPlayerLiveSubscribeBanner::onClickSubscribeButton, ui::ControlEventTouchUpInside);
    addSubview(subscribeButton);
    // Among the shown methods, layout is recomputed only here and in bannerViewShow/Hide, each
    // time from the current width().
    layoutForHeight();
}

// Any height above 40 counts as shown. For W = 320, h = 60: title 40 high, content at y 35 and 20
// high, close button at x 290, subscribe button at x 209.2 and y 17.5 with height 25. At h = 40
// the title is 30 high, content sits at y 25, and the button is 21 high at y 9.5.
void QBPlayerLiveSubscribeBanner::layoutForHeight() {
    double W = width(), h = bannerHeight_;
    bool shown = h > 40;
    bgView->setFrame({0, 0, W, h});
    lineView->setFrame({0, h - 0.5, W, 0.5});
    titleLab->setFrame({10, 0, W / 2 + 30, shown ? 40.0 : 30.0});
    // Depends on titleLab being framed first, since it reads titleLab's maxY.
    contentLab->setFrame({10, titleLab->frame().maxY() - 5, W / 2 + 30, shown ? 20.0 : 10.0});
    removeButton->setFrame({W - 30, 0, 30, h});
    lineView2->setFrame({W - 30.8, 0, 0.8, h});
    double buttonH = shown ? 25 : 21;
    // Placed 80 pt left of lineView2, so lineView2 must be framed before this line.
    subscribeButton->setFrame({lineView2->frame().x() - 80, (h - buttonH) / 2, 70, buttonH});
}

void QBPlayerLiveSubscribeBanner::bannerViewShow() {
    bannerHeight_ = 60;
    layoutForHeight();
}

void QBPlayerLiveSubscribeBanner::bannerViewHide() {
    bannerHeight_ = 40;
    layoutForHeight();
}

void QBPlayerLiveSubscribeBanner::onClickSubscribeButton(ui::Control&) {
    if (auto* d = delegate_.get()) d->goSubscribe();
}

void QBPlayerLiveSubscribeBanner::onClickRemoveButton(ui::Control&) {
    if (auto* d = delegate_.get()) d->removeSubscribeView();
}
