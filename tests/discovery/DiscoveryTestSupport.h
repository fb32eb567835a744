#pragma once
// A fresh process state per discovery screen test over the in-process sandbox, with stand-in room screens
// registered so a test sees which room a tap opened, and how.
#include "support/SandboxScreenTest.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "discovery/QBGameListController.h"
#include "platform/kits/RefreshControl.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "service/UserManager.h"

#include <string>
#include <vector>

// The room ids of a list's entries, in its order.
template <class List> std::vector<std::string> ids(const List& list)
{
    std::vector<std::string> out;
    for (auto& e : list) out.push_back(e->roomId().value_or(""));
    return out;
}

struct OpenedRoom {
    std::string screen;  // AppScreen name
    std::string cid;
    bool landscape = false;
};

class DiscoveryTest : public testsupport::SandboxScreenTest {
protected:
    DiscoveryTest() {
        isCellularNetwork = false;
        AppRegistry::reset();
        for (const char* name : {AppScreen::StreamRoom, AppScreen::PhoneLiveRoom}) {
            std::string screen = name;
            AppRegistry::setScreen(name, [this, screen](const base::Value& args) -> std::shared_ptr<ui::ViewController> {
                opened.push_back({screen, base::describe(args["cid"]), args.value("landscape", false)});
                return std::make_shared<ui::ViewController>();
            });
        }
    }
    ~DiscoveryTest() override {
        isCellularNetwork = false;
        AppRegistry::reset();
        UserManager::setUid("");
    }
    // Shows `screen` as the root of a navigation stack in a fresh key window and lets its first loads answer.
    template <class T> std::shared_ptr<T> show(std::shared_ptr<T> screen) {
        nav = std::make_shared<ui::NavigationController>(screen);
        window = ui::testing::showInKeyWindow(nav);
        return screen;
    }
    // A game's room list shown and its first page loaded.
    std::shared_ptr<QBGameListController> showGameList(const std::string& gid, const std::string& title) {
        auto list = std::make_shared<QBGameListController>();
        list->setGid(gid);
        list->setTitleName(title);
        show(list);
        EXPECT_TRUE(loaded(*list->collectionView()));
        return list;
    }
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }
    // Waits until the grid's pull-down control has stopped.
    bool loaded(ui::View& list) {
        return waitFor([&] {
            auto header = kits::RefreshHeader::of(list);
            return header && !header->isRefreshing();
        }, 20);
    }
    std::string presentedClass() const {
        auto top = ui::testing::topPresentedViewController();
        return top ? top->className() : "";
    }
    static bool alertShown(const std::string& message) {
        auto alert = ui::AlertView::topAlert();
        return alert && alert->isVisible() && alert->message() == message;
    }
    void signIn() { UserManager::setUid("10001"); }

    std::vector<OpenedRoom> opened;
    std::shared_ptr<ui::NavigationController> nav;
};
