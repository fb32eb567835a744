#include "discovery/QBHomeViewController.h"

#include "app/AppRegistry.h"
#include "app/VersionUpdateView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/QBNetError.h"

void QBHomeViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    if (versionUpdateView) return;
    std::weak_ptr<QBHomeViewController> weak =
        std::static_pointer_cast<QBHomeViewController>(shared_from_this());
    getVersionUpdateWithCallback([weak](const base::Value& data, const std::optional<QBNetError>&) {
        auto self = weak.lock();
        if (!self || self->versionUpdateView) return;
        auto& screen = ui::Screen::mainScreen();
        self->versionUpdateView = VersionUpdateView::initWithFrame(ui::Rect(0, 0, screen.width(), screen.height()), data);
        if (auto key = ui::Application::shared().keyWindow()) key->addSubview(self->versionUpdateView);
    });
}

void registerDiscoveryTabRoots()
{
    AppRegistry::setTabRoot(AppTabRoot::Home, [] { return std::make_shared<QBHomeViewController>(); });
    AppRegistry::setTabRoot(AppTabRoot::Live, [] { return std::make_shared<QBLiveViewController>(); });
    AppRegistry::setTabRoot(AppTabRoot::AllGames, [] { return std::make_shared<QBAllGamesController>(); });
}
