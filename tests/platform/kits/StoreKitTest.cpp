// The purchase store stand-in: products from the catalogue, scripted answers, the queue kept across
// restarts in the home, and the signed receipt.
#include "platform/base/Crypto.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/StoreKit.h"
#include "platform/kits/StoreReceipt.h"

#include <gtest/gtest.h>

namespace {

using kits::SKPaymentQueue;
using kits::SKPaymentTransactionState;
using kits::StoreScript;
using Outcome = kits::StoreScript::Outcome;

struct Recorder : kits::SKProductsRequestDelegate, kits::SKPaymentTransactionObserver {
    std::vector<kits::SKProduct> products;
    int finished = 0;
    std::string failure;
    std::vector<std::pair<std::string, SKPaymentTransactionState>> updates;
    void productsRequestDidReceiveResponse(kits::SKProductsRequest&, const std::vector<kits::SKProduct>& p) override {
        products = p;
    }
    void requestDidFinish(kits::SKProductsRequest&) override { ++finished; }
    void requestDidFailWithError(kits::SKProductsRequest&, const std::string& e) override { failure = e; }
    void paymentQueueUpdatedTransactions(SKPaymentQueue&, const std::vector<kits::SKPaymentTransactionPtr>& list) override {
        for (auto& t : list) updates.emplace_back(t->payment.productIdentifier, t->transactionState);
    }
};

class StoreKitTest : public ::testing::Test {
protected:
    StoreKitTest() {
        base::RunLoop::main().reset();
        StoreScript::reset();
    }
    ~StoreKitTest() override {
        SKPaymentQueue::defaultQueue().removeTransactionObserver(&recorder);
        StoreScript::reset();
        base::RunLoop::main().reset();
    }
    void settle() { base::RunLoop::main().runUntil([] { return false; }, 0.05); }
    std::shared_ptr<kits::SKProductsRequest> request(std::set<std::string> ids) {
        auto r = kits::SKProductsRequest::initWithProductIdentifiers(std::move(ids));
        r->setDelegate(&recorder);
        r->start();
        settle();
        return r;
    }
    std::vector<kits::StorePurchase> receipt() {
        auto bytes = base::readFileBytes(SKPaymentQueue::appStoreReceiptPath());
        if (!bytes) return {};
        return kits::StoreReceipt::verify(*bytes).value_or(std::vector<kits::StorePurchase>{});
    }
    base::testing::ScopedHome home;
    Recorder recorder;
};

TEST_F(StoreKitTest, CatalogueHasTheSixCoinProducts)
{
    auto catalogue = StoreScript::catalogue();
    ASSERT_EQ(catalogue.size(), 6u);
    EXPECT_EQ(catalogue.front().localizedTitle, "6晶币");
    EXPECT_EQ(catalogue.front().price, "6");
    EXPECT_EQ(catalogue.back().localizedTitle, "528晶币");
    EXPECT_EQ(catalogue.back().price, "528");
}

TEST_F(StoreKitTest, ProductsRequestAnswersTheKnownIdsThenFinishes)
{
    auto all = StoreScript::catalogue();
    request({all[0].productIdentifier, all[5].productIdentifier, "com.unknown"});
    ASSERT_EQ(recorder.products.size(), 2u);
    EXPECT_EQ(recorder.finished, 1);
    EXPECT_TRUE(recorder.failure.empty());
}

TEST_F(StoreKitTest, ScriptedRequestFailureAndScriptedProducts)
{
    StoreScript::failNextProductsRequest("offline");
    request({"x"});
    EXPECT_EQ(recorder.failure, "offline");
    EXPECT_EQ(recorder.finished, 0);
    StoreScript::answerNextProductsRequest({{"a", "1晶币", "d", "1"}});
    request({"x"});
    ASSERT_EQ(recorder.products.size(), 1u);
    EXPECT_EQ(recorder.products[0].productIdentifier, "a");
}

TEST_F(StoreKitTest, EachScriptedOutcomeReachesTheObserver)
{
    auto& queue = SKPaymentQueue::defaultQueue();
    queue.addTransactionObserver(&recorder);
    StoreScript::scriptPayments({Outcome::Failed, Outcome::Deferred, Outcome::Unfinished});
    for (const char* p : {"p1", "p2", "p3", "p4"}) queue.addPayment({p});
    settle();
    std::vector<std::pair<std::string, SKPaymentTransactionState>> expected = {
        {"p1", SKPaymentTransactionState::Purchasing}, {"p1", SKPaymentTransactionState::Failed},
        {"p2", SKPaymentTransactionState::Purchasing}, {"p2", SKPaymentTransactionState::Deferred},
        {"p3", SKPaymentTransactionState::Purchasing},  // left unfinished: nobody hears it end
        {"p4", SKPaymentTransactionState::Purchasing}, {"p4", SKPaymentTransactionState::Purchased}};
    EXPECT_EQ(recorder.updates, expected);
    // Purchases (also the unheard one) are in the receipt; failed and deferred ones are not.
    auto purchases = receipt();
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[0].productId, "p3");
    EXPECT_EQ(purchases[1].productId, "p4");
}

TEST_F(StoreKitTest, UnfinishedTransactionsSurviveARestartUntilFinished)
{
    auto& queue = SKPaymentQueue::defaultQueue();
    StoreScript::scriptPayments({Outcome::Unfinished});
    queue.addPayment({"p1"});
    queue.addPayment({"p2"});
    settle();
    ASSERT_EQ(queue.transactions().size(), 2u);
    // A new process in the same home reads the queue back.
    StoreScript::reset();
    auto again = SKPaymentQueue::defaultQueue().transactions();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->transactionState, SKPaymentTransactionState::Purchased);
    SKPaymentQueue::defaultQueue().finishTransaction(again[0]);
    StoreScript::reset();
    ASSERT_EQ(SKPaymentQueue::defaultQueue().transactions().size(), 1u);
    EXPECT_EQ(SKPaymentQueue::defaultQueue().transactions()[0]->payment.productIdentifier, "p2");
}

TEST_F(StoreKitTest, UnreadableReceiptIsScriptable)
{
    SKPaymentQueue::defaultQueue().addPayment({"p1"});
    settle();
    EXPECT_TRUE(base::readFileBytes(SKPaymentQueue::appStoreReceiptPath()).has_value());
    StoreScript::setReceiptUnreadable(true);
    EXPECT_FALSE(base::readFileBytes(SKPaymentQueue::appStoreReceiptPath()).has_value());
}

TEST(StoreReceiptTest, SignatureCoversEveryPurchase)
{
    std::string bytes = kits::StoreReceipt::encode({{"t1", "p1", 10}, {"t2", "p2", 20}}, "key");
    auto back = kits::StoreReceipt::verify(bytes, "key");
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1].transactionId, "t2");
    EXPECT_EQ((*back)[1].purchaseDate, 20);
    EXPECT_FALSE(kits::StoreReceipt::verify(bytes, "other key"));
    std::string changed = bytes;
    changed.replace(changed.find("p2"), 2, "p9");
    EXPECT_FALSE(kits::StoreReceipt::verify(changed, "key"));
    for (const char* bad : {"", "{}", "[]", "{\"purchases\":[1],\"signature\":\"x\"}", "\xff\xfe"})
        EXPECT_FALSE(kits::StoreReceipt::verify(bad, "key")) << bad;
}

} // namespace
