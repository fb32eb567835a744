/*
 * Builds the about screen in code: a centred icon, a name label under it and a two-line notice at
 * the bottom. Sizes and positions scale with the screen height against a reference height of 736,
 * so the layout keeps its proportions on every screen.
 */
#include "me/AboutUsViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include "me/SettingViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

void AboutUsViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navTitle()->setText("关于我们");
    uiConfig();
}

void AboutUsViewController::uiConfig()
{
    auto& screen = ui::Screen::mainScreen();
    double w = screen.width(), h = screen.height();
    view()->setBackgroundColor(ui::Color(244, 244, 244));
    // On a 736-high screen the icon is 160 points square with its top at 220; on a 568-high one it
    // is about 123.5 square with its top at about 169.8.
    double side = h * 160 / 736;
    auto icon = std::make_shared<ui::ImageView>(ui::Rect{(w - side) / 2, h * 220 / 736, side, side});
    icon->setImage(ui::Image::named("zeririroIcon2"));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(icon);
    // The font scales the same way: 20 at height 736. The label is 1.5 times the font size high
    // and sits 5 points below the icon.
    double fontSize = h * 20 / 736;
    // The version is part of the text, whatever the bundle declares.
    auto name = std::make_shared<ui::Label>(ui::Rect{0, icon->frame().maxY() + 5, w, fontSize * 1.5});
    name->setText("ZeririRO V1.4.0");
    name->setFont(ui::Font::system(fontSize));
    name->setTextColor(ui::Color(230, 70, 70));
    name->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(name);
    // The notice sits 60 points above the bottom edge and is 40 high, enough for its two lines at
    // size 12.
    auto notice = std::make_shared<ui::Label>(ui::Rect{0, h - 60, w, 40});
    notice->setText("Copyright © 2016 Quibra. All Rights Reserved.\nQuibra 版权所有");
    notice->setNumberOfLines(2);
    notice->setFont(ui::Font::system(12));
    notice->setTextColor(ui::Color::gray());
    notice->setTextAlignment(ui::TextAlignment::Center);
    view()->addSubview(notice);
}

void AboutUsViewController::tapAction() { ui::Application::shared().openURL(SettingViewController::kStorePage); }
