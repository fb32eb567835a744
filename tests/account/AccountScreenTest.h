#pragma once
// Account screens against the in-process sandbox: the login screen presented as the application
// presents it, helpers to fill fields and wait for what the service brings.
#include "support/SandboxScreenTest.h"
#include "support/TestHttpServer.h"

#include "account/LoginViewController.h"
#include "app/KWNavigationController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Value.h"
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
#include <map>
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
    // A tap as soon as nothing covers the view (a toast blocks touches while it shows).
    bool tapWhenFree(ui::View* v) {
        return waitFor([&] { return ui::testing::tap(v); }, 3);
    }
    bool tapTextWhenFree(const std::string& text) {
        return waitFor([&] { return ui::testing::tapText(text); }, 3);
    }
    // What was toasted, for failure messages.
    static std::string toasts() {
        std::string out;
        for (const auto& shown : kits::HintView::history()) out += "[" + shown.text + "]";
        return out;
    }
    void settleRequests(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }

    // The latest SMS code the sandbox issued, through its control route (as scripts read it).
    std::string smsCode(const std::string& mobile, const std::string& type) {
        httplib::Client client("127.0.0.1", sandbox_->port());
        auto res = client.Get(("/sandbox/sms?mobile=" + mobile + "&type=" + type).c_str());
        if (!res || res->status != 200) return "";
        return base::stringValue(base::member(*base::parseJson(res->body), "code"));
    }
    // Taps the code button and solves the challenge the kit shows; true once the SMS code was sent.
    bool requestCode(const std::string& sentToast) {
        if (!tapTextWhenFree("获取验证码")) return false;
        if (!waitFor([] { return onScreen("完成验证"); })) return false;
        tapTextWhenFree("完成验证");
        return waitFor([&] { return toasted(sentToast); });
    }
    // The signed-in user from the sandbox, as the profile screens expect.
    void signIn(const std::string& account = "zeririro", const std::string& password = "123456") {
        auto login = presentLogin();
        login->contactField->setText(account);
        login->passwordField->setText(password);
        login->loginAction();
        ASSERT_TRUE(waitFor([] { return !UserManager::getUserName().empty(); })) << toasts();
        ui::Presentation::finishPending();
        kits::HintView::resetHistory();
    }
    // The form fields a recorded request carried.
    std::map<std::string, std::string> lastRequest(const std::string& path) {
        std::map<std::string, std::string> fields;
        for (const auto& r : sandbox_->requests()) {
            if (r.path != path) continue;
            fields.clear();
            for (const auto& [k, v] : r.query) fields[k] = v;
            for (const auto& [k, v] : r.form) fields[k] = v;
        }
        return fields;
    }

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
