// The purchase store stand-in: products from the catalogue, scripted answers, the queue kept across
// restarts in the home, and the signed receipt.
#include "platform/base/AppFolders.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/StoreKit.h"
#include "platform/kits/StoreReceipt.h"
#include "support/NoFreeDescriptors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using kits::SKPaymentQueue;
using kits::SKPaymentTransactionState;
using kits::StoreScript;
using Outcome = kits::StoreScript::Outcome;

struct Recorder : kits::SKProductsRequestDelegate, kits::SKPaymentTransactionObserver {
    std::vector<kits::SKProduct> products;
    int finished = 0;
    std::string failure;
    std::vector<std::pair<std::string, SKPaymentTransactionState>> updates;
    std::vector<std::string> failures;  // the store's texts of failed transactions
    void productsRequestDidReceiveResponse(kits::SKProductsRequest&, const std::vector<kits::SKProduct>& p) override {
        products = p;
    }
    void requestDidFinish(kits::SKProductsRequest&) override { ++finished; }
    void requestDidFailWithError(kits::SKProductsRequest&, const std::string& e) override { failure = e; }
    void paymentQueueUpdatedTransactions(SKPaymentQueue&, const std::vector<kits::SKPaymentTransactionPtr>& list) override {
        for (auto& t : list) {
            updates.emplace_back(t->payment.productIdentifier, t->transactionState);
            if (t->transactionState == SKPaymentTransactionState::Failed) failures.push_back(t->error);
        }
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
    // The store double answers on the main loop only: everything it posted runs, however long the disk takes.
    void settle() { base::RunLoop::main().drain(); }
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
    static std::string queueFile() { return base::AppFolders::library() + "/StoreKit/transactions.plist"; }
    // Files of the store's folder whose names hold `mark`.
    static std::vector<std::string> filesMarked(const std::string& mark) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(fs::path(queueFile()).parent_path()))
            if (e.path().filename().string().find(mark) != std::string::npos) out.push_back(e.path().string());
        return out;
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

// A damaged queue file holds the only trace of a purchase paid but not yet recorded: it is kept as it was
// and logged before anything writes the queue again, and the queue starts empty beside it.
TEST_F(StoreKitTest, ADamagedQueueFileIsMovedAsideBeforeTheQueueIsWritten)
{
    const std::string path = queueFile();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a property list", "garbage"},
        {"a list cut short", base::PropertyList::serialize(base::Value::array({base::Value{{"id", "1"}, {"state", 1}}}))
                                 .substr(0, 90)},
        {"a dictionary, not a list", base::PropertyList::serialize(base::Value{{"id", "1"}})},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(fs::path(path).parent_path())) fs::remove(e.path());
        std::ofstream(path, std::ios::binary) << c.bytes;
        base::LogCapture log;
        StoreScript::reset(); // the next launch
        auto& queue = SKPaymentQueue::defaultQueue();
        EXPECT_TRUE(queue.transactions().empty());
        const auto aside = filesMarked(".unreadable-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(base::readFileBytes(aside[0]), c.bytes); // byte for byte
        EXPECT_TRUE(log.contains("cannot be read; moved to " + aside[0])) << log.joined();
        // The next payment writes a fresh queue beside the kept one.
        StoreScript::scriptPayments({Outcome::Unfinished});
        queue.addPayment({"p1"});
        settle();
        StoreScript::reset();
        EXPECT_EQ(SKPaymentQueue::defaultQueue().transactions().size(), 1u);
        EXPECT_EQ(base::readFileBytes(aside[0]), c.bytes);
        EXPECT_EQ(filesMarked(".unreadable-").size(), 1u);
    }
}

// An entry this client cannot read may be a purchase of a later version: the file is kept as it was before
// the queue is written with the entries it could read.
TEST_F(StoreKitTest, AQueueEntryThisClientCannotReadKeepsTheFileAsItWas)
{
    const base::Value paid{{"id", "1000000000000001"}, {"product", "p1"}, {"state", 1}};
    struct Case {
        const char* what;
        base::Value entry;
    } cases[] = {
        {"a state this client does not know", base::Value{{"id", "1000000000000002"}, {"product", "p9"}, {"state", 7}}},
        {"an empty id", base::Value{{"id", ""}, {"product", "p9"}, {"state", 1}}},
        {"not a dictionary", "1000000000000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& e : fs::directory_iterator(fs::path(queueFile()).parent_path())) fs::remove(e.path());
        const std::string bytes = base::PropertyList::serialize(base::Value::array({paid, c.entry}));
        std::ofstream(queueFile(), std::ios::binary) << bytes;
        base::LogCapture log;
        StoreScript::reset(); // the next launch, and a payment in it
        StoreScript::scriptPayments({Outcome::Unfinished});
        SKPaymentQueue::defaultQueue().addPayment({"p2"});
        settle();
        const auto kept = filesMarked(".unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(base::readFileBytes(kept[0]), bytes);
        EXPECT_TRUE(log.contains(kept[0])) << log.joined();
        StoreScript::reset();
        auto left = SKPaymentQueue::defaultQueue().transactions();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0]->payment.productIdentifier, "p1");
        EXPECT_EQ(left[1]->payment.productIdentifier, "p2");
        EXPECT_EQ(filesMarked(".unreadable-").size(), 1u) << "kept once, not at every launch";
    }
}

// Launched with no descriptor left, the queue and the receipt cannot be opened: they may hold paid purchases,
// so neither is taken as empty or written over, and a payment the queue cannot hold is refused, not kept in
// memory only; the queue is read once it can be.
TEST_F(StoreKitTest, AQueueAndAReceiptThatCannotBeOpenedAreNotWrittenOver)
{
    StoreScript::scriptPayments({Outcome::Unfinished});
    // The observer hears p1 before the window: the address checker's first look at a type takes a descriptor.
    SKPaymentQueue::defaultQueue().addTransactionObserver(&recorder);
    SKPaymentQueue::defaultQueue().addPayment({"p1"});
    settle();
    recorder.updates.clear();
    const auto queueBytes = base::readFileBytes(queueFile());
    const auto receiptBytes = base::readFileBytes(SKPaymentQueue::appStoreReceiptPath());
    ASSERT_TRUE(queueBytes && receiptBytes);
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        StoreScript::reset(); // the next launch
        EXPECT_TRUE(SKPaymentQueue::defaultQueue().transactions().empty());
        SKPaymentQueue::defaultQueue().addTransactionObserver(&recorder);
        SKPaymentQueue::defaultQueue().addPayment({"p2"});
        settle();
        EXPECT_EQ(base::readFileBytes(queueFile()), std::nullopt); // no descriptor for the test either
    }
    ASSERT_FALSE(recorder.updates.empty());
    EXPECT_EQ(recorder.updates.back(), std::make_pair(std::string("p2"), SKPaymentTransactionState::Failed));
    EXPECT_EQ(recorder.failures, std::vector<std::string>{"支付失败"});
    EXPECT_EQ(base::readFileBytes(queueFile()), queueBytes);
    EXPECT_EQ(base::readFileBytes(SKPaymentQueue::appStoreReceiptPath()), receiptBytes);
    EXPECT_TRUE(filesMarked(".unreadable-").empty());
    // Descriptors back: the stored purchase is read; nothing of the refused payment is left.
    for (int launch = 0; launch < 2; ++launch) {
        auto queued = SKPaymentQueue::defaultQueue().transactions();
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->payment.productIdentifier, "p1");
        StoreScript::reset();
    }
}

// The service credits only what the receipt lists: a purchase the store cannot write into it is not taken
// and ends failed, never purchased; it waits in the queue for the application to finish it, as any other.
TEST_F(StoreKitTest, APurchaseTheReceiptCannotListEndsFailed)
{
    auto& queue = SKPaymentQueue::defaultQueue();
    queue.addTransactionObserver(&recorder);
    queue.addPayment({"p1"});
    settle();
    const auto receiptBytes = base::readFileBytes(SKPaymentQueue::appStoreReceiptPath());
    ASSERT_TRUE(receiptBytes);
    queue.addPayment({"p2"}); // queued; the store takes it on the main loop
    {
        testsupport::NoFreeDescriptors none;
        ASSERT_TRUE(none.exhausted());
        settle();
    }
    std::vector<std::pair<std::string, SKPaymentTransactionState>> expected = {
        {"p1", SKPaymentTransactionState::Purchasing}, {"p1", SKPaymentTransactionState::Purchased},
        {"p2", SKPaymentTransactionState::Purchasing}, {"p2", SKPaymentTransactionState::Failed}};
    EXPECT_EQ(recorder.updates, expected);
    EXPECT_EQ(recorder.failures, std::vector<std::string>{"支付失败"});
    EXPECT_EQ(base::readFileBytes(SKPaymentQueue::appStoreReceiptPath()), receiptBytes);
    auto left = queue.transactions();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1]->transactionState, SKPaymentTransactionState::Failed);
}

// A receipt whose signature does not hold is kept aside too: the next purchase starts a new one.
TEST_F(StoreKitTest, ADamagedReceiptIsKeptAsideWhenTheNextPurchaseIsRecorded)
{
    SKPaymentQueue::defaultQueue().addPayment({"p1"});
    settle();
    auto bytes = base::readFileBytes(SKPaymentQueue::appStoreReceiptPath());
    ASSERT_TRUE(bytes);
    std::string damaged = bytes->substr(0, bytes->size() / 2);
    std::ofstream(SKPaymentQueue::appStoreReceiptPath(), std::ios::binary | std::ios::trunc) << damaged;
    base::LogCapture log;
    SKPaymentQueue::defaultQueue().addPayment({"p2"});
    settle();
    auto aside = filesMarked(".unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(base::readFileBytes(aside[0]), damaged);
    EXPECT_TRUE(log.contains("cannot be read")) << log.joined();
    ASSERT_EQ(receipt().size(), 1u);
    EXPECT_EQ(receipt()[0].productId, "p2");
}

// The queue and the receipt hold the user's purchases: readable by their owner only, and a write that was
// killed half-way leaves nothing behind at the next launch.
TEST_F(StoreKitTest, QueueAndReceiptAreOwnerOnlyAndLeftoverTemporariesGoAtLaunch)
{
    StoreScript::scriptPayments({Outcome::Unfinished});
    SKPaymentQueue::defaultQueue().addPayment({"p1"});
    settle();
    for (const std::string& file : {queueFile(), SKPaymentQueue::appStoreReceiptPath()}) {
        SCOPED_TRACE(file);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    const std::string leftover = queueFile() + ".tmp-Ab12Cd";
    const std::string foreign = fs::path(queueFile()).parent_path().string() + "/other.plist.tmp-Ab12Cd";
    std::ofstream(leftover) << "<?xml half";
    std::ofstream(foreign) << "not ours";
    StoreScript::reset();
    EXPECT_EQ(SKPaymentQueue::defaultQueue().transactions().size(), 1u);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(foreign));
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
