#pragma once
// A fresh process state per gift test: home, run loop, key window, screen, hints, an in-process
// sandbox of its own as the service, and a room that hosts the combo queue.
#include "support/SandboxScreenTest.h"
#include "app/AppBundle.h"
#include "chat/SocketMessageVO.h"
#include "gifts/GiftAnimation.h"
#include "gifts/GiftCombo.h"
#include "gifts/QBGiftView.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "service/UserManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// A room screen as the queue sees it.
class TestRoom : public GiftComboHost {
public:
    explicit TestRoom(bool horizontal = false) : horizontal_(horizontal), root_(std::make_shared<ui::View>()) {}
    bool isHorizontal() const override { return horizontal_; }
    std::shared_ptr<ui::View> giftRootView() override { return root_; }
    std::vector<GiftAnimation*> banners() const {
        std::vector<GiftAnimation*> out;
        for (const auto& v : root_->subviews())
            if (auto b = dynamic_cast<GiftAnimation*>(v.get())) out.push_back(b);
        return out;
    }

private:
    bool horizontal_;
    std::shared_ptr<ui::View> root_;
};

inline std::shared_ptr<SocketMessageVO> giftMessage(const std::string& uid, const std::string& gift,
                                                    const std::string& before, const std::string& now,
                                                    const std::string& name = "观众") {
    auto m = std::make_shared<SocketMessageVO>();
    m->setValuesForKeysWithDictionary(base::Value{{"uid", uid}, {"gift", gift}, {"send_gift_bef_num", before},
                                                  {"send_gift_now_num", now}, {"username", name},
                                                  {"gift_name", "鲜花"}, {"gift_url", "/uploads/gift/1.png"},
                                                  {"head_img", ""}});
    return m;
}

class GiftTest : public testsupport::SandboxScreenTest {
protected:
    // Sends spend balances and grow combos on the service: every test gets a newly seeded one, so
    // none sees what an earlier test in the same process sent.
    GiftTest() {
        delete sandbox_;
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
        ::setenv("QUIBRA_API_BASE", sandbox_->baseUrl().c_str(), 1);
        comboDictionaries() = std::make_shared<ComboDictionaries>();
    }
    std::vector<std::string> hints() const {
        std::vector<std::string> out;
        for (const auto& r : kits::HintView::history()) out.push_back(r.text);
        return out;
    }
    static bool hinted(const std::string& text) { return onScreen(text); }
    // The panel as a room opens it: built below the screen, given the room, slid in once its list is there.
    std::shared_ptr<QBGiftView> open(const QBGiftRoom& room, bool horizontal = false, bool dark = false) {
        auto& screen = ui::Screen::mainScreen();
        auto root = window->rootViewController()->view();
        auto panel = QBGiftView::initWithFrame({0, screen.height(), screen.width(), screen.height()}, horizontal, dark, root);
        panel->getGiftViewDataOfSendingGifts(room);
        panel->show();
        waitFor([&] { return !panel->giftDetailView()->tiles().empty() || !hints().empty(); });
        // A panel still sliding in takes no touches.
        auto& loop = base::RunLoop::main();
        if (loop.usingVirtualClock()) loop.advance(0.31);
        else loop.runUntil([] { return false; }, 0.35);
        return panel;
    }
    // The counts of the gift requests the service received, in order.
    std::vector<std::string> sentCounts() {
        std::vector<std::string> out;
        for (const auto& r : sandbox_->requests())
            if (r.path == "/user/sendGift")
                for (const auto& [k, v] : r.query)
                    if (k == "t_count") out.push_back(v);
        return out;
    }
};
