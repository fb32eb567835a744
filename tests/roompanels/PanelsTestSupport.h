#pragma once
// A fresh process state per room-panel test: home, run loop, key window, screen size, hints and the
// in-process sandbox as the service.
#include "support/SandboxScreenTest.h"
#include "app/AppBundle.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "room/QBModelLive.h"
#include "roompanels/QBPlayerLiveViewRecommendModel.h"
#include "service/QBHttpManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

class PanelsTest : public testsupport::SandboxScreenTest {
protected:
    PanelsTest() { QBPlayerLiveViewRecommendModel::sharedManager().setLastCid(""); }
    // Lets every request in flight answer (real clock).
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }
    // The detail of a sandbox room, as the room hands it over.
    std::shared_ptr<QBModelLive> detail(const std::string& cid) {
        std::shared_ptr<QBModelLive> model;
        QBHttpManager::getChannelDetailWithCid(base::Value(cid), [&](const base::Value& reply, const auto&) {
            model = std::make_shared<QBModelLive>();
            model->parseJsonWithDictionary(reply);
        });
        waitFor([&] { return model != nullptr; });
        return model;
    }
    static std::shared_ptr<QBModelLive> model(const base::Value& data) {
        auto m = std::make_shared<QBModelLive>();
        m->parseJsonWithDictionary(base::Value{{"status", 1}, {"data", data}});
        return m;
    }
    // A toast with this text is on screen (toasts stay 1 s).
    static bool toasted(const std::string& text) { return onScreen(text); }
};

struct ScreenSize {
    double width, height;
};
