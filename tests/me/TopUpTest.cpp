// Coin top-up against the sandbox and the store double: the purchase road, its refusals and failures,
// and the rule that a record leaves the store only when the service confirms that very receipt.
#include "WalletTestSupport.h"

#include "platform/base/StoredFile.h"
#include "platform/kits/StoreReceipt.h"
#include "platform/ui/Presentation.h"
#include "support/NoFreeDescriptors.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

using Outcome = kits::StoreScript::Outcome;

class TopUpTest : public WalletTest {};

// Starts from 128.50 coins with the unscripted store, which answers with six products, one for
// each preset.
TEST_F(TopUpTest, BuyingSixCoinsCreditsThemOnceAndEmptiesTheStore)
{
    std::string uid = signInFreshUser();
    auto topUp = openTopUp();
    ASSERT_EQ(topUp->jbProducts().size(), 6u);
    EXPECT_TRUE(onScreen("晶币 : 128.50"));
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("购买成功"); }));
    // The 128.50 start plus the 6-coin preset is 134.50; the phone and the service both showing it
    // means the coins were credited once.
    EXPECT_EQ(UserManager::getMoney_one(), "134.50");
    EXPECT_EQ(serviceCoins(uid), "134.50");
    // stored() reads an unreadable database as no records, so here empty means the record was
    // written and then removed after the service confirmed the receipt.
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
    // Exactly one payment was added, the one for the six-coin preset, with no second payment from
    // the credit path.
    EXPECT_EQ(kits::StoreScript::addedPayments(), std::vector<std::string>{"com.quibra.zeririro.jb6"});
    // The in-progress indicator must be gone by the time the success alert is up.
    EXPECT_FALSE(onScreen("正在交易中"));
    // The order carries the coin count and the product's description.
    for (const auto& r : sandbox_->requests())
        if (r.path == kOrder) {
            bool number = false;
            // The flag is set when any query pair of an order request has key "number" and value
            // "6", the count taken from the "6晶币" title.
            for (auto& [k, v] : r.query) number |= k == "number" && v == "6";
            EXPECT_TRUE(number);
        }
    // Dismissing the alert is what refreshes the balance in the screen's header.
    ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
    EXPECT_TRUE(onScreen("晶币 : 134.50"));
}

TEST_F(TopUpTest, BuyingNeedsAPresetAndASignedInUser)
{
    openTopUp();
    ASSERT_TRUE(ui::testing::tapText("立即充值"));
    EXPECT_TRUE(onScreen("请选择晶币充值数量"));
    // Hints block touches while they show, so without this wait buy() would tap through nothing.
    waitForHintsToGo();
    buy();
    EXPECT_TRUE(onScreen("登录后才能充值"));
    // Runs the main loop for 0.3 s so that any late order or payment would have arrived before the
    // counts are checked.
    settle();
    EXPECT_EQ(requestsTo(kOrder), 0);
    EXPECT_TRUE(kits::StoreScript::addedPayments().empty());
}

TEST_F(TopUpTest, ChoosingAPresetShowsItsPriceAndTheSameOneAgainChangesNothing)
{
    signInFreshUser();
    auto topUp = openTopUp();
    ASSERT_TRUE(ui::testing::tapText("108晶币"));
    EXPECT_TRUE(onScreen("108"));
    auto chosen = topUp->buttonSelected();
    ASSERT_TRUE(chosen);
    // The 108 preset is the button with tag 3.
    EXPECT_EQ(chosen->tag(), 3);
    ASSERT_TRUE(ui::testing::tapText("108晶币"));
    // Tapping the chosen preset again leaves the same button object selected.
    EXPECT_EQ(topUp->buttonSelected(), chosen);
    ASSERT_TRUE(ui::testing::tapText("6晶币"));
    // Choosing another preset sets the previously chosen label back to dark gray.
    EXPECT_EQ(chosen->labelJB->textColor(), ui::Color::darkGray());
}

TEST_F(TopUpTest, FailedAndDeferredPaymentsStoreAndSendNothing)
{
    // Both outcomes run the same steps; each loop signs in a new uid, and reopen() gives the next
    // loop a fresh screen.
    for (Outcome outcome : {Outcome::Failed, Outcome::Deferred}) {
        signInFreshUser();
        // The hint history outlives the screen, so without the reset the first loop's failure hint
        // would satisfy the second loop's wait.
        kits::HintView::resetHistory();
        kits::StoreScript::scriptPayments({outcome});
        openTopUp();
        buy();
        ASSERT_TRUE(waitFor([] { return hinted("交易失败"); }));
        settle();
        EXPECT_TRUE(stored().empty());
        EXPECT_EQ(requestsTo(kVerify), 0);
        EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
        reopen();
    }
}

TEST_F(TopUpTest, ProductsRequestFailureShowsThePresetsAndSaysSo)
{
    // Only the next products request fails; the presets are still drawn from the screen's own
    // titles, which is why "528晶币" shows.
    kits::StoreScript::failNextProductsRequest();
    auto topUp = openTopUp();
    EXPECT_TRUE(onScreen("请求失败"));
    EXPECT_TRUE(onScreen("528晶币"));
    EXPECT_TRUE(topUp->jbProducts().empty());
    // Without products a preset is chosen in name only and buying does nothing.
    signInFreshUser();
    waitForHintsToGo();
    buy();
    settle();
    EXPECT_EQ(requestsTo(kOrder), 0);
}

TEST_F(TopUpTest, PresetsWithoutAProductAreDisabledAndExtraProductsIgnored)
{
    auto catalogue = kits::StoreScript::catalogue();
    std::vector<kits::SKProduct> four(catalogue.begin(), catalogue.begin() + 4);
    // Only the first four catalogue products come back for the six presets.
    kits::StoreScript::answerNextProductsRequest(four);
    openTopUp();
    auto buttons = ui::testing::findAllOf<ButtonJB>();
    ASSERT_EQ(buttons.size(), 6u);
    // A button is enabled only when a product exists at its tag: tags 0 to 3 are enabled, and tags
    // 4 and 5 are disabled.
    for (auto* b : buttons) EXPECT_EQ(b->isEnabled(), b->tag() < 4) << b->tag();

    reopen();
    auto eight = kits::StoreScript::catalogue();
    eight.push_back({"x.more1", "999晶币", "", "999"});
    eight.push_back({"x.more2", "1999晶币", "", "1999"});
    // Eight products for six buttons: the two extra ones are kept in jbProducts but never given a
    // preset, so "999晶币" never shows.
    kits::StoreScript::answerNextProductsRequest(eight);
    auto topUp = openTopUp();
    EXPECT_EQ(topUp->jbProducts().size(), 8u);
    EXPECT_FALSE(onScreen("999晶币"));
    EXPECT_TRUE(onScreen("528晶币"));
}

TEST(TopUpNumberTest, TheCoinCountIsTheTitleWithoutItsLastTwoCharacters)
{
    // The last two characters are dropped, not bytes: "528晶币" gives "528", a bare "晶币" gives "",
    // and titles shorter than two characters, including "", also give "".
    const std::pair<const char*, const char*> cases[] = {
        {"6晶币", "6"}, {"528晶币", "528"}, {"晶币", ""}, {"币", ""}, {"", ""}};
    for (auto [title, number] : cases) EXPECT_EQ(JBTopUpViewController::numberFromTitle(title), number) << title;
}

TEST_F(TopUpTest, AFailedFirstVerificationIsRetriedOnce)
{
    std::string uid = signInFreshUser();
    // Only the first verification fails, so the one retry succeeds and the service counts two
    // requests.
    sandbox::scriptFault(sandbox_->state(), kVerify, "fail");
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("购买成功"); }));
    EXPECT_TRUE(hinted("请耐心等待"));
    EXPECT_EQ(requestsTo(kVerify), 2);
    EXPECT_EQ(serviceCoins(uid), "134.50");
    EXPECT_TRUE(stored().empty());
}

TEST_F(TopUpTest, TwoRefusalsKeepTheRecordForTheNextLaunch)
{
    signInFreshUser();
    // The first attempt and its single retry are both refused, so the service's own busy message
    // becomes the alert.
    sandbox::scriptFault(sandbox_->state(), kVerify, "refuse", 2);
    // The captured log is printed if the wait for the alert fails.
    base::LogCapture log;
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("服务器繁忙，请稍后再试"); })) << log.joined();
    EXPECT_TRUE(log.contains("内购结果返回:服务器繁忙，请稍后再试"));
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    // The kept record carries the order id and the buyer's uid, which a later launch needs to
    // verify it again.
    EXPECT_TRUE(records[0]->orderid.has_value());
    EXPECT_EQ(records[0]->uid, UserManager::getUid());
    // The transaction was finished before the answer: the record is what carries the purchase now.
    EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(TopUpTest, AVerificationGoesOnWhenItsScreenCloses)
{
    struct Case {
        const char* name;
        const char* fault;  // of the first attempt
        // The total number of verification requests the service should see for the case.
        int attempts;
    };
    for (const auto& c : {Case{"answered after the screen closed", "hold", 1},
                          Case{"first attempt failed after the screen closed", "fail", 2}}) {
        SCOPED_TRACE(c.name);
        // Clears the requests at the start of each case so requestsTo counts only this case's
        // requests.
        sandbox_->clearRequests();
        std::string uid = signInFreshUser();
        sandbox::scriptFault(sandbox_->state(), kVerify, c.fault);
        // A weak_ptr keeps the test from owning the screen, so expired() can show that closing it
        // destroyed it.
        std::weak_ptr<JBTopUpViewController> screen = openTopUp();
        buy();
        // The screen closes while the service verifies: as soon as the request is out, before any answer.
        ASSERT_TRUE(waitFor([] { return onScreen("正在交易中"); }));
        screen.lock()->onClickButtonCancel();
        // Runs the dismissal to its end, which releases the last owner of the controller.
        ui::Presentation::finishPending();
        ASSERT_TRUE(screen.expired());
        // Waits until the verification has reached the service, so the release comes after the
        // request is held.
        ASSERT_TRUE(waitFor([&] { return requestsTo(kVerify) >= 1; }));
        sandbox::releaseHeld(sandbox_->state());
        // The phone shows what the service credited, once, and the record is settled.
        ASSERT_TRUE(waitFor([] { return stored().empty(); }));
        EXPECT_EQ(UserManager::getMoney_one(), "134.50");
        EXPECT_EQ(serviceCoins(uid), "134.50");
        // One request for "hold", where the held reply is answered, and two for "fail", where the
        // retry runs with no screen.
        EXPECT_EQ(requestsTo(kVerify), c.attempts);
        // Nothing is left for the screen to show.
        EXPECT_FALSE(alertShown("购买成功"));
        reopen();
    }
}

// The buyer closes the screen and signs out, another user signs in, then the reply lands.
TEST_F(TopUpTest, AVerificationCreditsOnlyItsBuyer)
{
    std::string buyer = signInFreshUser();
    sandbox::scriptFault(sandbox_->state(), kVerify, "hold");
    std::weak_ptr<JBTopUpViewController> screen = openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return onScreen("正在交易中"); }));
    screen.lock()->onClickButtonCancel();
    ui::Presentation::finishPending();
    // The helper signs in a second user with 5.00 coins before the held reply is released, then
    // checks that only the buyer's service balance grew.
    expectHeldReplyCreditsOnlyItsBuyer(buyer);
}

TEST_F(TopUpTest, AnUnreadableReceiptLeavesTheTransactionInTheQueue)
{
    signInFreshUser();
    // Without a readable receipt nothing can be sent, so the transaction stays unfinished in the
    // queue and no record is written.
    kits::StoreScript::setReceiptUnreadable(true);
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return hinted("交易失败"); }));
    settle();
    EXPECT_EQ(requestsTo(kVerify), 0);
    EXPECT_TRUE(stored().empty());
    ASSERT_EQ(kits::SKPaymentQueue::defaultQueue().transactions().size(), 1u);
}

// Registered before the screen, so it hears each change first: holds every descriptor while the store takes
// the `starved`-th payment, from its first change to its last, and notes every purchase reported paid.
struct StarvedPurchase : kits::SKPaymentTransactionObserver {
    explicit StarvedPurchase(int starved) : starved(starved) {
        kits::SKPaymentQueue::defaultQueue().addTransactionObserver(this);
    }
    // Unregisters on destruction so the queue keeps no observer that outlives the test.
    ~StarvedPurchase() override { kits::SKPaymentQueue::defaultQueue().removeTransactionObserver(this); }
    void paymentQueueUpdatedTransactions(kits::SKPaymentQueue&, const std::vector<kits::SKPaymentTransactionPtr>& list) override {
        for (const auto& t : list) {
            if (t->transactionState == kits::SKPaymentTransactionState::Purchasing) {
                // Counts Purchasing updates; on the starved-th one (here the second payment) it
                // takes every free descriptor and notes whether that worked.
                if (++payments == starved) exhausted = none.emplace().exhausted();
                continue;
            }
            // Any update in another state, from any transaction, gives the descriptors back.
            none.reset();
            // Identifiers reported Purchased are later checked against the receipt's listing.
            if (t->transactionState == kits::SKPaymentTransactionState::Purchased) purchased.push_back(t->transactionIdentifier);
        }
    }
    const int starved;
    int payments = 0;
    bool exhausted = false;
    std::optional<testsupport::NoFreeDescriptors> none;
    std::vector<std::string> purchased;
};

// The receipt cannot be opened while the store takes the second purchase. The screen says that purchase failed,
// the viewer buys again, and the service holds exactly what the screen said was bought.
TEST_F(TopUpTest, APurchaseTheReceiptCannotListIsReportedFailedAndBoughtAgain)
{
    std::string uid = signInFreshUser();
    // Starves the second payment of the three bought below.
    StarvedPurchase store(2);
    openTopUp();
    std::vector<bool> succeeded;
    for (int purchase = 1; purchase <= 3; ++purchase) {
        SCOPED_TRACE(purchase);
        kits::HintView::resetHistory();
        buy();
        // Either outcome ends the wait: the success alert or the failure hint.
        ASSERT_TRUE(waitFor([] { return alertShown("购买成功") || hinted("交易失败"); }));
        succeeded.push_back(alertShown("购买成功"));
        if (succeeded.back()) {
            // The alert must be dismissed so the next buy's taps reach the screen.
            ASSERT_TRUE(ui::testing::pressAlertButton("确定"));
        }
        waitForHintsToGo();
    }
    // Confirms the descriptors really ran out, so the failure came from the receipt being
    // unopenable.
    EXPECT_TRUE(store.exhausted);
    EXPECT_EQ(succeeded, (std::vector<bool>{true, false, true}));
    auto receipt = base::readFileBytes(kits::SKPaymentQueue::appStoreReceiptPath());
    ASSERT_TRUE(receipt);
    auto listed = kits::StoreReceipt::verify(*receipt);
    ASSERT_TRUE(listed);
    for (const auto& id : store.purchased)
        EXPECT_TRUE(std::any_of(listed->begin(), listed->end(), [&](const auto& p) { return p.transactionId == id; }))
            << id << " was reported paid and is not in the receipt";
    char balance[32];
    // Adds 6 coins for each reported success: with two of them, 128.50 + 12 formats as "140.50",
    // the service's two-decimal form.
    std::snprintf(balance, sizeof balance, "%.2f", 128.50 + 6 * std::count(succeeded.begin(), succeeded.end(), true));
    EXPECT_EQ(serviceCoins(uid), balance);
    EXPECT_EQ(UserManager::getMoney_one(), balance);
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(TopUpTest, AStoreThatCannotBeWrittenFinishesNothingAndSendsNothing)
{
    signInFreshUser();
    // A folder where the store file belongs makes every write fail.
    std::filesystem::create_directories(RechargeDatabase::path() + "/x");
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return hinted("交易失败"); }));
    settle();
    EXPECT_EQ(requestsTo(kVerify), 0);
    // The transaction is left unfinished, so a later launch can still deliver it.
    ASSERT_EQ(kits::SKPaymentQueue::defaultQueue().transactions().size(), 1u);
    EXPECT_TRUE(kits::StoreScript::finishedTransactions().empty());
}

TEST_F(TopUpTest, AnUnfinishedPurchaseIsVerifiedUnderTheNextOrderWithoutANewPayment)
{
    std::string uid = signInFreshUser();
    // The payment reaches Purchased but is left in the queue unfinished, as if the application had
    // stopped there.
    kits::StoreScript::scriptPayments({Outcome::Unfinished});
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] {
        auto t = kits::SKPaymentQueue::defaultQueue().transactions();
        return !t.empty() && t[0]->transactionState == kits::SKPaymentTransactionState::Purchased;
    }));
    settle();
    // Nothing was verified in that first run.
    EXPECT_EQ(requestsTo(kVerify), 0);
    // The application ended there; the next screen's buy finds the purchase in the queue.
    reopen();
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return alertShown("购买成功"); }));
    // The second buy adds no payment and verifies the purchase already in the queue.
    EXPECT_EQ(kits::StoreScript::addedPayments().size(), 1u);
    // Each buy creates its own order, and the queued purchase is verified under the second one.
    EXPECT_EQ(requestsTo(kOrder), 2);
    EXPECT_EQ(serviceCoins(uid), "134.50");
    EXPECT_TRUE(kits::SKPaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(TopUpTest, UnfinishedTransactionsOfWhichNoneIsPurchasedEndBriefly)
{
    signInFreshUser();
    kits::StoreScript::scriptPayments({Outcome::Unfinished});
    openTopUp();
    buy();
    // Make the waiting transaction one that is still being paid.
    ASSERT_TRUE(waitFor([] { return !kits::SKPaymentQueue::defaultQueue().transactions().empty(); }));
    settle();
    // Changed after settle() so the payment is still being paid when the next screen looks at the
    // queue.
    kits::SKPaymentQueue::defaultQueue().transactions()[0]->transactionState = kits::SKPaymentTransactionState::Purchasing;
    kits::HintView::resetHistory();
    reopen();
    openTopUp();
    buy();
    ASSERT_TRUE(waitFor([] { return hinted("交易失败"); }));
    // The failure hint must go away on its own within 3 seconds.
    EXPECT_TRUE(waitFor([] { return !onScreen("交易失败"); }, 3));
}

TEST_F(TopUpTest, TheExchangeButtonOpensTheExchangeAndBackClosesTheTopUp)
{
    signInFreshUser();
    openTopUp();
    ASSERT_TRUE(ui::testing::tapText("晶豆兑换"));
    EXPECT_TRUE(waitFor([] { return onScreen("晶币兑换"); }));
    ASSERT_TRUE(ui::testing::tapImage("whiteBack"));
    // Back from the exchange closes both the exchange and the top-up, leaving neither title on
    // screen.
    EXPECT_TRUE(waitFor([] { return !onScreen("晶币兑换") && !onScreen("晶币充值"); }));
}

} // namespace
