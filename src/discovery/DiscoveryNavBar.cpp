/*
 * Fills a discovery screen's navigation bar with a logo, a search button and a history button, and
 * pushes the matching screen when one is tapped. install changes the screen's own right button
 * into the search button and adds a new history button beside it. Both actions reach the screen
 * through a weak pointer and call pushSearch or pushHistory.
 */
#include "discovery/DiscoveryNavBar.h"

#include "app/CustomViewController.h"
#include "discovery/JSearchController.h"
#include "discovery/QBGameListController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace discoverybar {

void install(CustomViewController& screen, ui::View* historyParent)
{
    auto& main = ui::Screen::mainScreen();
    double W = main.width();
    // A screen height of exactly 736 points picks the larger icon images; every other height uses
    // the small ones.
    bool tall = main.height() == 736;
    auto bar = screen.navView();

    ui::Image logoImage = ui::Image::named("live_logo2.png");
    auto logo = std::make_shared<ui::ImageView>(logoImage);
    logo->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The logo is drawn at its image's own size, at 10 by 25.
    logo->setFrame(ui::Rect(10, 25, logoImage.size.width, logoImage.size.height));
    bar->addSubview(logo);

    // shared_from_this needs the screen to be owned by a shared_ptr; the weak copy keeps each
    // button's action from holding the screen alive.
    std::weak_ptr<CustomViewController> weak = std::static_pointer_cast<CustomViewController>(screen.shared_from_this());
    auto search = screen.navRightButton();
    search->setFrame(ui::Rect(W - 90, 20, 50, 44));
    search->setTitle("");
    search->setImage(CustomViewController::imageWithRenderingMode(tall ? "find" : "find_samll"));
    search->addAction([weak](ui::Control&) {
        if (auto s = weak.lock()) pushSearch(*s);
    }, ui::ControlEventTouchUpInside);

    // The search frame spans W-90 to W-40 and this one W-50 to W.
    auto history = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 50, 20, 50, 44));
    history->setImage(CustomViewController::imageWithRenderingMode(tall ? "history" : "historysmall"));
    history->addAction([weak](ui::Control&) {
        if (auto s = weak.lock()) pushHistory(*s);
    }, ui::ControlEventTouchUpInside);
    (historyParent ? historyParent : bar.get())->addSubview(history);
}

void pushSearch(CustomViewController& screen)
{
    // Without a navigation controller, nothing is pushed.
    if (auto nav = screen.navigationController()) nav->pushViewController(std::make_shared<JSearchController>(), true);
}

void pushHistory(CustomViewController& screen)
{
    auto list = std::make_shared<QBGameListController>();
    // The game list is set to recent-watch mode before it is pushed.
    list->setIsRecentWatch(true);
    if (auto nav = screen.navigationController()) nav->pushViewController(list, true);
}

} // namespace discoverybar
