/*
 * Builds the streamer pill, a translucent black capsule holding the avatar, a two-line text column
 * and a subscribe button. It also turns record image paths into addresses. Taps on the pill and on
 * the button are only forwarded to the weak delegate; with no delegate they do nothing.
 */
#include "phonelive/OutLiveUserView.h"

#include "app/QuibraTools.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "platform/base/Format.h"
#include "platform/ui/GestureRecognizer.h"

std::string outlive::imageAddress(const std::string& path) {
    // A full address is used as it is when it is one we fetch; a path goes through the one join.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    return QuibraTools::imageURLWithPath(path);
}

OutLiveUserView::OutLiveUserView(const ui::Rect& frame) : ui::View(frame) {
    // a is the inner height after a 3-point inset on each side. Example: height 40 gives a
    // 34-point avatar at x 3, a button 47.6 wide ending 3 points from the right, and a text column
    // from x 39 up to the button.
    double W = frame.width(), H = frame.height(), a = H - 6;
    setBackgroundColor(ui::Color::black().withAlpha(0.3));
    layer().cornerRadius = H / 2;
    setClipsToBounds(true);

    avatar = std::make_shared<ui::ImageView>(ui::Rect{3, 3, a, a});
    avatar->layer().cornerRadius = a / 2;
    avatar->setClipsToBounds(true);
    avatar->setImage(ui::Image::named("zeririro_user_logo"));
    addSubview(avatar);

    subScribeBtn = std::make_shared<ui::Button>(ui::Rect{W - 1.4 * a - 3, 3, 1.4 * a, a});
    subScribeBtn->setTitle("订阅");
    subScribeBtn->titleLabel()->setFont(ui::Font::system(14));
    subScribeBtn->setBackgroundColor(outlive::kAccentRed);
    subScribeBtn->layer().cornerRadius = a / 2;
    subScribeBtn->setClipsToBounds(true);
    subScribeBtn->addTarget(this, &OutLiveUserView::onClickButtonUserView, ui::ControlEventTouchUpInside);
    addSubview(subScribeBtn);

    double textWidth = W - 1.4 * a - 3 - (a + 5);
    // The name fills the column's top half and the viewer count its bottom half.
    username = std::make_shared<ui::Label>(ui::Rect{a + 5, 5, textWidth, a / 2});
    username->setTextColor(ui::Color::white());
    username->setTextAlignment(ui::TextAlignment::Left);
    username->setFont(ui::Font::system(12));
    addSubview(username);

    roomNums = std::make_shared<ButtonImageLeft>(ui::Rect{a + 5, 5 + a / 2, textWidth, a / 2});
    addSubview(roomNums);
    addTapGesture();
}

void OutLiveUserView::addTapGesture() {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &OutLiveUserView::showUserDtail);
    addGestureRecognizer(tap);
}

void OutLiveUserView::getOutLiveUserViewWithInfoModel(const QBModelOutPlayLive& info) {
    if (!info.headimg.empty())
        avatar->setImageWithUrl(outlive::imageAddress(info.headimg), ui::Image::named("zeririro_user_logo"));
    if (!info.username.empty()) username->setText(info.username);
    if (!info.views.empty()) {
        roomNums->setImage(ui::Image::named("num"));
        roomNums->setTitle(base::format("%@", info.views));
    }
    // Only a value of one changes the button: it takes the subscribed title and green, then is
    // hidden with alpha 0. Any other value leaves the button as it was.
    if (!info.is_desrc.empty() && base::intValue(base::Value(info.is_desrc)) == 1) {
        subScribeBtn->setTitle("已订阅");
        subScribeBtn->setBackgroundColor(outlive::kSubscribedGreen);
        subScribeBtn->setAlpha(0);
    }
}

void OutLiveUserView::showUserDtail() {
    if (auto* d = delegate.get()) d->showUserDtailView();
}

void OutLiveUserView::onClickButtonUserView(ui::Control&) {
    if (auto* d = delegate.get()) d->outLiveUserView(*this, *subScribeBtn);
}
