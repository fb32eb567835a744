#include "phonelive/JliveEndView.h"

#include "app/QuibraTools.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/ImageEffects.h"
#include "platform/ui/Screen.h"
#include "service/UserManager.h"

JliveEndView::JliveEndView(const ui::Rect& frame, bool) : ui::View(frame) {
    double W = width(), H = height();
    bool plus = ui::Screen::mainScreen().height() == 736;
    background = std::make_shared<ui::ImageView>(bounds());
    background->setImage(ui::ImageEffects::applyTintEffectWithColor(ui::Image::named("alive_end_bg"), ui::Color::black()));
    background->setUserInteractionEnabled(true);
    addSubview(background);

    exitButton = std::make_shared<ui::Button>(ui::Rect{W - 44, 0, 44, 44});
    exitButton->setImage(ui::Image::named("btnClose20"));
    exitButton->addTarget(this, &JliveEndView::exitButtonOnClick, ui::ControlEventTouchUpInside);
    addSubview(exitButton);

    auto circle = std::make_shared<ui::View>(ui::Rect{(W - 120) / 2, (H - 120) / 2, 120, 120});
    circle->setBackgroundColor(ui::Color::white());
    circle->layer().borderWidth = 0.5;
    circle->layer().borderColor = ui::Color::lightGray();
    circle->layer().cornerRadius = 60;
    circle->setClipsToBounds(true);
    addSubview(circle);
    imageAvatar = std::make_shared<ui::ImageView>(ui::Rect{3, 3, 114, 114});
    std::string avatar = UserManager::getAvatarUrl();
    if (!avatar.empty()) kits::ImageCache::setImageWithURL(*imageAvatar, QuibraTools::imageURLWithPath(avatar));
    circle->addSubview(imageAvatar);

    labTitle = std::make_shared<ui::Label>(ui::Rect{0, circle->frame().y() - 54, W, 34});
    labTitle->setText("直播效果还不错,下次继续直播哦!");
    labTitle->setTextColor(ui::Color::white());
    labTitle->setTextAlignment(ui::TextAlignment::Center);
    labTitle->setFont(ui::Font::system(plus ? 20 : 18));
    addSubview(labTitle);

    labTime = std::make_shared<ui::Label>(ui::Rect{0, circle->frame().maxY() + 20, W, 24});
    labTime->setText("直播时长：000000");
    labTime->setTextColor(ui::Color::white());
    labTime->setTextAlignment(ui::TextAlignment::Center);
    labTime->setFont(ui::Font::system(plus ? 16 : 15));
    addSubview(labTime);
}

void JliveEndView::exitButtonOnClick() {
    if (auto d = delegate.get()) d->jliveEndViewDidExitButton();
}
