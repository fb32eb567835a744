#pragma once
// Account screens against the in-process sandbox: the login screen presented as the application
// presents it, helpers to fill fields and wait for what the service brings.
#include "support/SandboxScreenTest.h"
#include "support/TestHttpServer.h"

#include "account/LoginViewController.h"
#include "app/KWNavigationController.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"
#include "service/HttpEncryptHelper.h"
#include "service/ServiceSettings.h"
#include "service/UserManager.h"

#include <httplib.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class AccountScreenTest : public testsupport::SandboxScreenTest {
protected:
    // The login screen in its modal navigation controller, over the window's root, as the live room
    // presents it.
    std::shared_ptr<LoginViewController> presentLogin() {
        auto login = std::make_shared<LoginViewController>();
        nav = std::make_shared<KWNavigationController>(login);
        window->rootViewController()->presentViewController(nav, false);
        ui::testing::settle();
        return login;
    }
    bool loginShown() const { return window->rootViewController()->presentedViewController() != nullptr; }

    // Taps the field (found by its placeholder) and types into it.
    static bool fill(const std::string& placeholder, const std::string& text) {
        auto* field = dynamic_cast<ui::TextField*>(ui::testing::findText(placeholder));
        if (!field) return false;
        ui::testing::tap(field);
        return ui::testing::type(text);
    }
    // A toast with the text appeared since the test began (it may be gone by now).
    static bool toasted(const std::string& text) {
        for (const auto& shown : kits::HintView::history())
            if (shown.text == text) return true;
        return false;
    }
    void settleRequests(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

    std::shared_ptr<KWNavigationController> nav;
};

// A service that answers every path with one scripted reply: for replies the sandbox never gives.
class ScriptedService {
public:
    explicit ScriptedService(std::function<std::string(const httplib::Request&)> reply) : reply_(std::move(reply)) {
        server_.server().Post(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
        server_.start();
        ::setenv("QUIBRA_API_BASE", server_.baseUrl().c_str(), 1);
    }
    int hits() const { return hits_; }

private:
    void answer(const httplib::Request& req, httplib::Response& res) {
        ++hits_;
        res.set_content(reply_(req), "application/json");
    }
    std::function<std::string(const httplib::Request&)> reply_;
    std::atomic<int> hits_{0};
    quibra::testing::TestHttpServer server_;
};
