// The launch refresh: comments switched on, the user record reloaded, and the signed-in user's pending
// receipts resent, each leaving the store only when the service confirms it.
#include "WalletTestSupport.h"

#include "app/AppRegistry.h"
#include "me/MeLaunchRefresh.h"
#include "platform/base/Crypto.h"
#include "platform/kits/StoreReceipt.h"
#include "support/NoFreeDescriptors.h"

#include <unistd.h>
#include "room/PlayManager.h"
#include "service/QuibraNetClient.h"

namespace {

class LaunchRefreshTest : public WalletTest {
protected:
    // A receipt the store would sign, for a transaction nobody has credited yet.
    static std::string body(const std::string& product = "com.quibra.zeririro.jb6") {
        static int next = 0;
        std::string tx = "launch-" + std::to_string(::getpid()) + "-" + std::to_string(++next);
        std::string receipt = kits::StoreReceipt::encode({{tx, product, 0}});
        return base::Value{{"receipt-data", base::base64Encode(receipt)}}.dump();
    }
    std::string order(const std::string& uid) {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        std::string id = "QB" + std::to_string(sandbox_->state().nextOrder++);
        sandbox_->state().orders[id] = base::Value{{"uid", uid}, {"number", "6"}};
        return id;
    }
    static std::shared_ptr<ModelRechargeRecords> record(std::optional<std::string> orderId, std::string text,
                                                        std::optional<std::string> uid) {
        return ModelRechargeRecords::initWithOrderid(std::move(orderId), std::move(text), std::move(uid));
    }
    // The launch refresh, until every request it made is answered and its reply handled: however slow the machine,
    // what the test then reads is what the launch left.
    void launchAndSettle() {
        MeLaunchRefresh::run();
        ASSERT_TRUE(waitFor([] { return QuibraNetClient::sharedClient().session().pendingCount() == 0; }));
        base::RunLoop::main().drain();
    }
};

TEST_F(LaunchRefreshTest, ConfirmedRecordsGoAndTheBalanceFollowsTheService)
{
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), body(), uid)});
    PlayManager::setSwitch(false);
    launchAndSettle();
    EXPECT_TRUE(PlayManager::getSwitch());
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(serviceCoins(uid), "134.50");
    EXPECT_EQ(UserManager::getMoney_one(), "134.50");
}

// The launch's two requests cross: the service answers the user record (128.50) before it credits the resent
// receipt (134.50), and the record's reply lands last. The wallet keeps the service's latest balance and takes
// the rest of the record.
TEST_F(LaunchRefreshTest, AUserRecordAnsweredBeforeTheCreditLandsAfterIt)
{
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), body(), uid)});
    {
        std::lock_guard<std::mutex> lock(sandbox_->state().mu);
        sandbox_->state().users[uid]["username"] = "renamed" + uid;
    }
    sandbox::scriptFault(sandbox_->state(), "/user/getUserinfo", "hold");
    // The steps of the launch refresh, with the network slow enough to answer the record first.
    MeLaunchRefresh::reloadUserInfo();
    ASSERT_TRUE(waitFor([&] { return sandbox::heldReplies(sandbox_->state()) == 1; }));
    MeLaunchRefresh::checkAllRechargeRecords();
    ASSERT_TRUE(waitFor([] { return stored().empty(); }));
    ASSERT_EQ(UserManager::getMoney_one(), "134.50");
    sandbox::releaseHeld(sandbox_->state());
    ASSERT_TRUE(waitFor([&] { return UserManager::getUserName() == "renamed" + uid; }));
    EXPECT_EQ(UserManager::getMoney_one(), "134.50");
    EXPECT_EQ(serviceCoins(uid), "134.50");
}

TEST_F(LaunchRefreshTest, OnlyTheSignedInUsersRecordsAreSent)
{
    std::string other = signInFreshUser();
    std::string otherOrder = order(other);
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({
        record(otherOrder, body(), other),        // another user's: untouched
        record(order(uid), body(), std::nullopt),  // written before records carried a uid: sent
        record(std::nullopt, body(), uid),         // no order id: stays
    });
    sandbox_->clearRequests();
    launchAndSettle();
    EXPECT_EQ(requestsTo(kVerify), 1);
    auto left = stored();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->uid, other);
    EXPECT_FALSE(left[1]->orderid.has_value());
    EXPECT_EQ(serviceCoins(other), "128.50");
}

TEST_F(LaunchRefreshTest, SignedOutNothingIsSent)
{
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), body(), uid)});
    UserManager::removeUserInfoMation();
    sandbox_->clearRequests();
    launchAndSettle();
    EXPECT_EQ(requestsTo(kVerify), 0);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(LaunchRefreshTest, RefusalsAndLostRepliesKeepTheRecord)
{
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record("QB-unknown", body(), uid)});
    base::LogCapture log;
    launchAndSettle();
    EXPECT_TRUE(log.contains("内购结果返回:订单不存在"));
    EXPECT_EQ(stored().size(), 1u);

    // Both stored records are sent, in no fixed order: both replies are lost.
    sandbox::scriptFault(sandbox_->state(), kVerify, "fail", 2);
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), body(), uid)});
    launchAndSettle();
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(LaunchRefreshTest, ABadReceiptIsRefusedAndKept)
{
    std::string uid = signInFreshUser();
    std::string forged = base::Value{{"receipt-data", base::base64Encode(kits::StoreReceipt::encode(
                                                           {{"forged", "com.quibra.zeririro.jb528", 0}}, "not the key"))}}
                             .dump();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), forged, uid)});
    launchAndSettle();
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(serviceCoins(uid), "128.50");
}

// A launch with no descriptor left cannot read the pending receipts: they stay, and the next launch sends them.
TEST_F(LaunchRefreshTest, ReceiptsALaunchCouldNotReadAreSentByTheNext)
{
    std::string uid = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(uid), body(), uid)});
    sandbox_->clearRequests();
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        MeLaunchRefresh::checkAllRechargeRecords();
    }
    settle(0.5);
    EXPECT_EQ(requestsTo(kVerify), 0);
    EXPECT_EQ(stored().size(), 1u);
    MeLaunchRefresh::run();
    ASSERT_TRUE(waitFor([] { return stored().empty(); }));
    EXPECT_EQ(requestsTo(kVerify), 1);
    EXPECT_EQ(serviceCoins(uid), "134.50");
}

// The same for a receipt the launch resends.
TEST_F(LaunchRefreshTest, AResentReceiptCreditsOnlyItsBuyer)
{
    std::string buyer = signInFreshUser();
    RechargeDatabase::share().insertOneRechargeRecord({record(order(buyer), body(), buyer)});
    sandbox::scriptFault(sandbox_->state(), kVerify, "hold");
    MeLaunchRefresh::checkAllRechargeRecords();
    expectHeldReplyCreditsOnlyItsBuyer(buyer);
}

TEST_F(LaunchRefreshTest, TheHookRunsTheRefresh)
{
    AppRegistry::reset();
    registerLaunchRefresh();
    PlayManager::setSwitch(false);
    EXPECT_TRUE(AppRegistry::runHook(AppHook::LaunchRefresh));
    EXPECT_TRUE(PlayManager::getSwitch());
    AppRegistry::reset();
}

} // namespace
