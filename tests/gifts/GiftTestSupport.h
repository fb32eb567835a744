#pragma once
// A fresh process state per gift test: home, run loop, key window, screen, hints, an in-process
// sandbox of its own as the service, and a room that hosts the combo queue.
#include "support/SandboxScreenTest.h"
#include "app/AppBundle.h"
#include "chat/SocketMessageVO.h"
#include "gifts/GiftAnimation.h"
#include "gifts/GiftCombo.h"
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
};
