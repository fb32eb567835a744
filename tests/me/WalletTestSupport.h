#pragma once
// Wallet tests: a fresh home, the in-process sandbox, a signed-in user of our own (so balances do not leak
// between tests), and the store double reset to an unscripted store.
#include "app/KWNavigationController.h"
#include "me/JBTopUpViewController.h"
#include "me/RechargeDatabase.h"
#include "platform/base/Log.h"
#include "platform/kits/StoreKit.h"
#include "platform/ui/testing/Controllers.h"
#include "service/UserManager.h"
#include "support/SandboxScreenTest.h"

#include <atomic>
#include <string>

class WalletTest : public testsupport::SandboxScreenTest {
protected:
    WalletTest() {
        kits::StoreScript::reset();
        sandbox_->clearRequests();
    }
    ~WalletTest() override { kits::StoreScript::reset(); }

    // A new sandbox user with 128.50 coins and a bound mobile, signed in here.
    std::string signInFreshUser(const std::string& coins = "128.50") {
        static std::atomic<int> next{70000};
        std::string uid = std::to_string(next++);
        {
            std::lock_guard<std::mutex> lock(sandbox_->state().mu);
            base::Value u = sandbox_->state().users["10001"];
            u["uid"] = uid;
            u["username"] = "buyer" + uid;
            u["money_one_get"] = coins;
            u["money_two_get"] = "3000";
            u.erase("cid");
            sandbox_->state().users[uid] = u;
        }
        signInAs(uid, coins);
        return uid;
    }
    static void signInAs(const std::string& uid, const std::string& coins = "128.50") {
        UserManager::setUid(uid);
        UserManager::setUserName("buyer" + uid);
        UserManager::setMobile("13800000001");
        UserManager::setMoney_one(coins);
        UserManager::setMoney_two("3000");
        base::UserDefaults::standard().synchronize();
    }
    std::string serviceCoins(const std::string& uid) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        return base::describe(sandbox_->state().users[uid]["money_one_get"]);
    }
    int requestsTo(const std::string& path) {
        int n = 0;
        for (const auto& r : sandbox_->requests()) n += r.path == path;
        return n;
    }
    static constexpr const char* kOrder = "/memberpayIOS/generateAppleOrder";
    static constexpr const char* kVerify = "/Notifypay/notifyApplePay";

    // The top-up screen presented as the rooms present it, with its products loaded.
    std::shared_ptr<JBTopUpViewController> openTopUp() {
        auto topUp = std::make_shared<JBTopUpViewController>();
        window->rootViewController()->presentViewController(std::make_shared<KWNavigationController>(topUp), false);
        waitFor([&] { return onScreen("立即充值"); });
        return topUp;
    }
    // Taps a preset and the buy button.
    void buy(const std::string& preset = "6晶币") {
        ASSERT_TRUE(ui::testing::tapText(preset));
        ASSERT_TRUE(ui::testing::tapText("立即充值"));
    }
    static bool hinted(const std::string& text) {
        for (const auto& r : kits::HintView::history())
            if (r.text == text) return true;
        return false;
    }
    static bool alertShown(const std::string& title) {
        auto alert = ui::testing::topAlert();
        return alert && alert->title() == title;
    }
    static RechargeDatabase::Records stored() {
        return RechargeDatabase::share().readAllRechargeRecords().value_or(RechargeDatabase::Records{});
    }
    // A fresh screen, as after a restart of the application.
    void reopen() {
        ui::testing::resetControllers();
        window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    }
    // Hints block touches while they show.
    void waitForHintsToGo() { waitFor([] { return ui::testing::findOf<kits::HintView>() == nullptr; }, 3); }
    void settle(double seconds = 0.3) { base::RunLoop::main().runUntil([] { return false; }, seconds); }
    // The service holds the verification it was sent while `buyer` signs out and another user signs in; then
    // the reply lands. The buyer's receipt is settled, and nobody else is shown the buyer's coins.
    void expectHeldReplyCreditsOnlyItsBuyer(const std::string& buyer) {
        ASSERT_TRUE(waitFor([&] { return requestsTo(kVerify) >= 1; }));
        UserManager::removeUserInfoMation();
        signInFreshUser("5.00");
        sandbox::releaseHeld(sandbox_->state());
        ASSERT_TRUE(waitFor([] { return stored().empty(); }));
        settle();
        EXPECT_EQ(UserManager::getMoney_one(), "5.00");
        EXPECT_EQ(serviceCoins(buyer), "134.50");
    }
};
