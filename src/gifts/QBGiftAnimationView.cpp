/*
 * A 225×50 gift banner that starts just off the left edge of the screen. getGiftView fills it from
 * a message, slides it in through aniViewShow only while it is hidden, loads the gift picture, and
 * pops the count label. aniViewHide slides it back out after a 2.0 s delay. animationIsHide_
 * decides whether the next message rewrites the sender and slides the banner in.
 */
#include "gifts/QBGiftAnimationView.h"

#include "app/QuibraTools.h"
#include "chat/SocketMessageVO.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

QBGiftAnimationView::QBGiftAnimationView()
    : ui::View(ui::Rect{-225, (ui::Screen::mainScreen().height() - 60) / 2, 225, 50}) {
    double h = 50;
    auto background = std::make_shared<ui::ImageView>(bounds());
    background->setImage(ui::Image::named("giftAni"));
    addSubview(background);
    avatar_ = std::make_shared<ui::ImageView>(ui::Rect{4, 4, 42, 42});
    avatar_->layer().cornerRadius = 21;
    avatar_->setClipsToBounds(true);
    addSubview(avatar_);
    // x = 46 + 5 = 51, next to the 42-point avatar inset by 4.
    senderLabel_ = std::make_shared<ui::Label>(ui::Rect{avatar_->frame().maxX() + 5, 5, 110, h / 2 - 5});
    senderLabel_->setFont(ui::Font::system(13));
    addSubview(senderLabel_);
    giftLabel_ = std::make_shared<ui::Label>(ui::Rect{senderLabel_->x(), h / 2, 110, h / 2 - 5});
    giftLabel_->setFont(ui::Font::system(12));
    addSubview(giftLabel_);
    // x = 51 + 110 + 2 = 163; the y of -8 makes the picture stand 8 points above the banner.
    giftPicture_ = std::make_shared<ui::ImageView>(ui::Rect{senderLabel_->frame().maxX() + 2, -8, 50, 50});
    giftPicture_->setImage(ui::Image::named("quibra_default"));
    addSubview(giftPicture_);
    // x = 163 + 50 + 2 = 215.
    countLabel_ = std::make_shared<ui::Label>(ui::Rect{giftPicture_->frame().maxX() + 2, 0, h, h});
    countLabel_->setTextColor(ui::Color::rgb(255, 165, 0));
    countLabel_->setFont(ui::Font::named("Helvetica-BoldOblique", 26));
    countLabel_->setTextAlignment(ui::TextAlignment::Center);
    countLabel_->setShadowColor(ui::Color::rgb(255, 55, 27));
    countLabel_->setShadowOffset({1.5, 1.5});
    countLabel_->setAdjustsFontSizeToFitWidth(true);
    addSubview(countLabel_);
}

std::shared_ptr<QBGiftAnimationView> QBGiftAnimationView::init() {
    auto view = std::make_shared<QBGiftAnimationView>();
    if (auto window = ui::Application::shared().keyWindow()) window->addSubview(view);
    return view;
}

void QBGiftAnimationView::getGiftView(const SocketMessageVO& m) {
    // The sender and gift name are written only when hidden, so messages arriving while shown keep
    // the earlier sender's text.
    if (animationIsHide_) {
        kits::ImageCache::setImageWithURL(*avatar_, m.head_img, ui::Image::named("zeririro_user_logo"));
        senderLabel_->setText(m.username);
        giftLabel_->setText("送出 " + m.gift_name);
        aniViewShow();
    }
    // An empty address leaves the picture as it was.
    std::string address = QuibraTools::imageURLWithPath(m.gift_url);
    if (!address.empty()) kits::ImageCache::setImageWithURL(*giftPicture_, address, ui::Image::named("quibra_default"));
    if (!m.send_gift_now_num.empty() && !m.send_gift_bef_num.empty()) {
        // Shows "x99" whenever both counts are present; their values are not read.
        countLabel_->setText("x99");
        addAnimationWithLabelGiftNum(countLabel_);
    }
}

void QBGiftAnimationView::aniViewShow() {
    animationIsHide_ = false;
    ui::View::animate(0.3, [&] { setOrigin({0, y()}); });
}

void QBGiftAnimationView::aniViewHide() {
    // The slide starts after 2.0 s and lasts 0.3 s, but the flag is set at once, so a message
    // during that wait refills the banner and slides it in again.
    ui::View::animate(0.3, 2.0, ui::AnimationOptionNone, [&] { setOrigin({-width(), y()}); });
    animationIsHide_ = true;
}

void QBGiftAnimationView::addAnimationWithLabelGiftNum(const std::shared_ptr<ui::Label>& label) {
    // The label jumps to 3.6× and shrinks to 0.6× over 0.4 s, then snaps back to normal size when
    // the animation ends.
    label->setTransform(ui::AffineTransform::makeScale(3.6, 3.6));
    ui::View::animate(0.4, [&] { label->setTransform(ui::AffineTransform::makeScale(0.6, 0.6)); },
                      [label](bool) { label->setTransform(ui::AffineTransform()); });
}
