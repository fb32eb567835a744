// Reliability drills: a buyer killed at the worst moments, and two screens whose purchases cross. Whatever
// happens, a paid purchase reaches the service and is credited exactly once.
#include "WalletTestSupport.h"

#include "me/MeLaunchRefresh.h"
#include "platform/base/PropertyList.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <cstdlib>

namespace {

using Outcome = kits::StoreScript::Outcome;

// The buyer process: this test binary run for PurchaseChild.Buy in the drill's home, killed by the drill.
TEST(PurchaseChild, Buy)
{
    const char* mode = std::getenv("QUIBRA_ME_CHILD");
    const char* home = std::getenv("QUIBRA_ME_CHILD_HOME");
    if (!mode || !home) GTEST_SKIP() << "runs only as a drill's child";
    base::AppFolders::setHome(home);
    base::UserDefaults::resetStandard();
    AppBundle::loadImageRecords();
    kits::StoreScript::reset();
    if (std::string(mode) == "unfinished") kits::StoreScript::scriptPayments({Outcome::Unfinished});
    auto window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    auto topUp = std::make_shared<JBTopUpViewController>();
    window->rootViewController()->presentViewController(std::make_shared<KWNavigationController>(topUp), false);
    base::RunLoop::main().runUntil([] { return ui::testing::findText("立即充值") != nullptr; }, 10);
    ui::testing::tapText("6晶币");
    ui::testing::tapText("立即充值");
    // Runs until the drill kills it.
    base::RunLoop::main().runUntil([] { return false; }, 60);
}

class PurchaseDrillTest : public WalletTest {
protected:
    void startBuyer(const char* mode) {
        ::setenv("QUIBRA_ME_CHILD", mode, 1);
        ::setenv("QUIBRA_ME_CHILD_HOME", base::AppFolders::home().c_str(), 1);
        child.start({"/proc/self/exe", "--gtest_filter=PurchaseChild.Buy"});
        ::unsetenv("QUIBRA_ME_CHILD");
        ::unsetenv("QUIBRA_ME_CHILD_HOME");
    }
    void killBuyer() {
        ::kill(child.pid(), SIGKILL);
        child.wait(10);
    }
    // Polls what another process wrote into this home; a starved checked build takes long to start the buyer.
    bool waitForOther(const std::function<bool()>& pred, double seconds = 60) { return waitFor(pred, seconds); }
    testsupport::StreamProcess child;
};

TEST_F(PurchaseDrillTest, KilledWhileTheServiceHoldsTheReplyTheNextLaunchSettlesIt)
{
    std::string uid = signInFreshUser();
    sandbox::scriptFault(sandbox_->state(), kVerify, "hold");
    startBuyer("normal");
    ASSERT_TRUE(waitForOther([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
    killBuyer();
    // The buyer wrote its record before asking; the service has credited the purchase once.
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->uid, uid);
    EXPECT_EQ(serviceCoins(uid), "134.50");

    MeLaunchRefresh::checkAllRechargeRecords();
    ASSERT_TRUE(waitFor([] { return stored().empty(); }));
    EXPECT_EQ(serviceCoins(uid), "134.50");
    EXPECT_EQ(UserManager::getMoney_one(), "134.50");
    sandbox::releaseHeld(sandbox_->state());
}

TEST_F(PurchaseDrillTest, KilledBeforeTheRecordWasWrittenTheNextTapVerifiesThePurchase)
{
    std::string uid = signInFreshUser();
    startBuyer("unfinished");
    // Read, not loaded: a load here would sweep the buyer's temporaries as leftovers while it writes them, and
    // a queue it cannot write refuses the payment.
    ASSERT_TRUE(waitForOther([] {
        auto queue = base::PropertyList::readFile(base::AppFolders::library() + "/StoreKit/transactions.plist");
        return queue && queue->is_array() && !queue->empty() &&
               base::intValue(base::member((*queue)[0], "state")) ==
                   static_cast<int>(kits::SKPaymentTransactionState::Purchased);
    }));
    killBuyer();
    kits::StoreScript::reset();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(serviceCoins(uid), "128.50");

    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("购买成功"); }));
    EXPECT_EQ(serviceCoins(uid), "134.50");
    EXPECT_TRUE(kits::StoreScript::addedPayments().empty());
    EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
    EXPECT_TRUE(stored().empty());
}

TEST_F(PurchaseDrillTest, TwoScreensTwoPurchasesOneRefused)
{
    std::string uid = signInFreshUser();
    // The first screen's verification is refused twice: its record stays.
    sandbox::scriptFault(sandbox_->state(), kVerify, "refuse", 2);
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("服务器繁忙，请稍后再试"); }));
    auto first = stored();
    ASSERT_EQ(first.size(), 1u);
    reopen();

    // The second screen writes its own list and is confirmed: the first record survives both writes.
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("购买成功"); }));
    auto left = stored();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->recordId, first[0]->recordId);
    EXPECT_EQ(serviceCoins(uid), "140.50");

    // Another user signed in at the next launch: nothing is sent, the record stays.
    std::string stranger = signInFreshUser();
    sandbox_->clearRequests();
    MeLaunchRefresh::checkAllRechargeRecords();
    settle(0.5);
    EXPECT_EQ(requestsTo(kVerify), 0);
    EXPECT_EQ(stored().size(), 1u);

    // The buyer again: the refused record is resent, answered as already credited, and goes.
    signInAs(uid);
    MeLaunchRefresh::checkAllRechargeRecords();
    ASSERT_TRUE(waitFor([] { return stored().empty(); }));
    EXPECT_EQ(serviceCoins(uid), "140.50");
    EXPECT_EQ(serviceCoins(stranger), "128.50");
}

} // namespace
