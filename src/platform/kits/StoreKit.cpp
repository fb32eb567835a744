#include "platform/kits/StoreKit.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/StoreReceipt.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace kits {

namespace {

struct Script {
    std::optional<std::string> failNextRequest;
    std::optional<std::vector<SKProduct>> nextProducts;
    std::deque<StoreScript::Outcome> outcomes;
    bool receiptUnreadable = false;
    std::vector<std::string> added;
    std::vector<std::string> finished;
    int requests = 0;
};

Script& script()
{
    static Script s;
    return s;
}

std::string storeFolder()
{
    std::string dir = base::AppFolders::library() + "/StoreKit";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string queuePath() { return storeFolder() + "/transactions.plist"; }
std::string receiptFile() { return storeFolder() + "/receipt"; }

std::string newTransactionId()
{
    static std::mt19937_64 rng{std::random_device{}()};
    return std::to_string(1000000000000000ULL + rng() % 9000000000000000ULL);
}

long long nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A payment the store did not take, with the store's text for it.
void markFailed(SKPaymentTransaction& t)
{
    t.transactionState = SKPaymentTransactionState::Failed;
    t.error = "支付失败";
}

// Adds a purchase to the receipt; false when the receipt cannot be written.
bool appendToReceipt(const SKPaymentTransaction& t)
{
    std::vector<StorePurchase> purchases;
    // A receipt whose signature does not hold is kept aside, not written over; one that could not be read at
    // all may list earlier purchases, and is left as it is.
    auto state = base::loadStoredFile(receiptFile(), [&](const std::string& bytes) {
        auto listed = StoreReceipt::verify(bytes);
        if (listed) purchases = std::move(*listed);
        return listed.has_value();
    });
    if (state == base::StoredFileLoad::Stuck) return false;
    purchases.push_back({t.transactionIdentifier, t.payment.productIdentifier, nowSeconds()});
    return base::writeFileAtomically(receiptFile(), StoreReceipt::encode(purchases));
}

// A queue entry as stored; nullptr for one this client cannot read.
SKPaymentTransactionPtr transactionFrom(const base::Value& item)
{
    if (!item.is_object()) return nullptr;
    auto t = std::make_shared<SKPaymentTransaction>();
    t->transactionIdentifier = base::stringValue(base::member(item, "id"));
    t->payment.productIdentifier = base::stringValue(base::member(item, "product"));
    long long state = base::intValue(base::member(item, "state"));
    if (t->transactionIdentifier.empty() || state < 0 || state > 4) return nullptr;
    t->transactionState = static_cast<SKPaymentTransactionState>(state);
    return t;
}

SKProduct productFrom(const base::Value& entry)
{
    SKProduct p;
    p.productIdentifier = base::stringValue(base::member(entry, "productId"));
    p.localizedTitle = base::stringValue(base::member(entry, "title"));
    p.localizedDescription = base::stringValue(base::member(entry, "description"));
    p.price = base::describe(base::member(entry, "price"));
    return p;
}

} // namespace

double SKProduct::priceValue() const { return std::atof(price.c_str()); }

SKProductsRequest::SKProductsRequest(std::set<std::string> ids) : ids_(std::move(ids)) {}

std::shared_ptr<SKProductsRequest> SKProductsRequest::initWithProductIdentifiers(std::set<std::string> ids)
{
    return std::make_shared<SKProductsRequest>(std::move(ids));
}

void SKProductsRequest::start()
{
    auto& s = script();
    ++s.requests;
    std::optional<std::string> failure = std::move(s.failNextRequest);
    s.failNextRequest.reset();
    std::vector<SKProduct> products;
    if (s.nextProducts) {
        products = std::move(*s.nextProducts);
        s.nextProducts.reset();
    } else {
        for (auto& p : StoreScript::catalogue())
            if (ids_.count(p.productIdentifier)) products.push_back(p);
    }
    auto self = shared_from_this();
    base::RunLoop::main().post([self, failure, products] {
        if (self->cancelled_) return;
        if (failure) {
            if (auto d = self->delegate_.get()) d->requestDidFailWithError(*self, *failure);
            return;
        }
        if (auto d = self->delegate_.get()) d->productsRequestDidReceiveResponse(*self, products);
        if (auto d = self->delegate_.get()) d->requestDidFinish(*self);
    });
}

SKPaymentQueue& SKPaymentQueue::defaultQueue()
{
    static SKPaymentQueue queue;
    queue.load();
    return queue;
}

std::string SKPaymentQueue::appStoreReceiptPath()
{
    return script().receiptUnreadable ? receiptFile() + ".missing" : receiptFile();
}

void SKPaymentQueue::load()
{
    std::string home = base::AppFolders::home();
    if (home == loadedHome_) return;
    if (home != unreadHome_) {
        transactions_.clear();
        finishedUnread_.clear();
    }
    // The queue is the only trace of a purchase paid but not yet recorded: a file that is not a readable list
    // is kept aside before anything writes the queue again, and so is one with an entry this client cannot
    // read, beside the entries it could.
    std::vector<SKPaymentTransactionPtr> stored;
    std::optional<std::string> readInPart;
    auto state = base::loadStoredFile(queuePath(), [&](const std::string& bytes) {
        auto list = base::PropertyList::parse(bytes);
        if (!list || !list->is_array()) return false;
        for (const auto& item : *list) {
            if (auto t = transactionFrom(item)) stored.push_back(std::move(t));
            else if (!readInPart) readInPart = bytes;
        }
        return true;
    });
    // Stored entries first (they are older), then what this run did while the file could not be read.
    const bool changedUnread = !transactions_.empty() || !finishedUnread_.empty();
    std::vector<SKPaymentTransactionPtr> merged;
    for (auto& t : stored) {
        auto same = [&](const auto& mine) { return mine->transactionIdentifier == t->transactionIdentifier; };
        if (!finishedUnread_.count(t->transactionIdentifier) && std::none_of(transactions_.begin(), transactions_.end(), same))
            merged.push_back(std::move(t));
    }
    merged.insert(merged.end(), transactions_.begin(), transactions_.end());
    transactions_ = std::move(merged);
    if (state == base::StoredFileLoad::Stuck || (readInPart && !base::keepCopyAside(queuePath(), *readInPart))) {
        // The file may hold purchases this run has not seen: nothing is written over it until it has been read.
        unreadHome_ = home;
        return;
    }
    loadedHome_ = home;
    unreadHome_.clear();
    finishedUnread_.clear();
    if (readInPart || changedUnread) save();
}

bool SKPaymentQueue::save()
{
    // Never over a file not yet read: the next use of the queue tries it again and writes the merge.
    if (loadedHome_ != base::AppFolders::home()) return false;
    base::Value list = base::Value::array();
    for (const auto& t : transactions_)
        list.push_back(base::Value{{"id", t->transactionIdentifier},
                                   {"product", t->payment.productIdentifier},
                                   {"state", static_cast<int>(t->transactionState)}});
    return base::PropertyList::writeFile(list, queuePath());
}

std::vector<SKPaymentTransactionPtr> SKPaymentQueue::transactions() { return transactions_; }

void SKPaymentQueue::addTransactionObserver(ui::Weak<SKPaymentTransactionObserver> observer)
{
    for (const auto& o : observers_)
        if (o.get() == observer.get()) return;
    observers_.push_back(std::move(observer));
}

void SKPaymentQueue::removeTransactionObserver(const SKPaymentTransactionObserver* observer)
{
    std::erase_if(observers_, [observer](const auto& o) { return !o.get() || o.get() == observer; });
}

void SKPaymentQueue::deliver(const std::vector<SKPaymentTransactionPtr>& changed)
{
    auto observers = observers_;
    for (auto& o : observers)
        if (auto* obs = o.get()) obs->paymentQueueUpdatedTransactions(*this, changed);
}

void SKPaymentQueue::addPayment(const SKPayment& payment)
{
    auto& s = script();
    s.added.push_back(payment.productIdentifier);
    StoreScript::Outcome outcome = StoreScript::Outcome::Purchased;
    if (!s.outcomes.empty()) {
        outcome = s.outcomes.front();
        s.outcomes.pop_front();
    }
    auto t = std::make_shared<SKPaymentTransaction>();
    t->transactionIdentifier = newTransactionId();
    t->payment = payment;
    transactions_.push_back(t);
    // Until the application records it, the queue is a payment's only trace on the phone: a payment the queue
    // cannot hold (its file not read yet, or not written) is refused before anything is charged.
    const bool queued = save();
    if (!queued) std::erase(transactions_, t);
    base::RunLoop::main().post([this, t, outcome, queued] {
        deliver({t});
        if (!queued) {
            base::log("StoreKit: the payment queue could not be written; the payment is refused");
            markFailed(*t);
            deliver({t});
            return;
        }
        switch (outcome) {
        case StoreScript::Outcome::Purchased:
        case StoreScript::Outcome::Unfinished:
            // The service credits what the receipt lists: a purchase it does not list is not taken.
            if (appendToReceipt(*t)) {
                t->transactionState = SKPaymentTransactionState::Purchased;
            } else {
                base::log("StoreKit: the receipt could not be written; the payment is refused");
                markFailed(*t);
            }
            break;
        case StoreScript::Outcome::Failed:
            markFailed(*t);
            break;
        case StoreScript::Outcome::Deferred:
            t->transactionState = SKPaymentTransactionState::Deferred;
            break;
        }
        save();
        if (outcome != StoreScript::Outcome::Unfinished) deliver({t});
    });
}

void SKPaymentQueue::finishTransaction(const SKPaymentTransactionPtr& transaction)
{
    if (!transaction) return;
    script().finished.push_back(transaction->transactionIdentifier);
    if (loadedHome_ != base::AppFolders::home()) finishedUnread_.insert(transaction->transactionIdentifier);
    std::erase_if(transactions_, [&](const auto& t) { return t->transactionIdentifier == transaction->transactionIdentifier; });
    save();
}

void StoreScript::reset()
{
    script() = Script{};
    auto& q = SKPaymentQueue::defaultQueue();
    q.loadedHome_.clear();
    q.unreadHome_.clear();
    q.observers_.clear();
    q.load();
}

void StoreScript::failNextProductsRequest(const std::string& error) { script().failNextRequest = error; }
void StoreScript::answerNextProductsRequest(std::vector<SKProduct> products) { script().nextProducts = std::move(products); }
void StoreScript::scriptPayments(std::vector<Outcome> outcomes)
{
    for (auto o : outcomes) script().outcomes.push_back(o);
}
void StoreScript::setReceiptUnreadable(bool unreadable) { script().receiptUnreadable = unreadable; }
bool StoreScript::receiptUnreadable() { return script().receiptUnreadable; }
const std::vector<std::string>& StoreScript::addedPayments() { return script().added; }
const std::vector<std::string>& StoreScript::finishedTransactions() { return script().finished; }
int StoreScript::productsRequests() { return script().requests; }

std::vector<SKProduct> StoreScript::catalogue()
{
    std::vector<SKProduct> products;
    auto root = base::PropertyList::readFile(base::AppFolders::pathForResource("products_two.plist"));
    if (!root || !root->is_array()) return products;
    for (const auto& entry : *root)
        if (entry.is_object() && !base::stringValue(base::member(entry, "productId")).empty())
            products.push_back(productFrom(entry));
    return products;
}

} // namespace kits
