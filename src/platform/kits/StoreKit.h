#pragma once
// The in-app purchase store stand-in: a products request over a catalogue (the bundle's
// products_two.plist, whose entries carry productId, title, price and description), a payment queue with
// transaction observers whose unfinished transactions live in $QUIBRA_HOME/Library/StoreKit across
// restarts, and the application's purchase receipt, a file listing every purchase, signed (StoreReceipt).
// Callbacks arrive on the main run loop. Tests script what the store answers (StoreScript); an unscripted
// payment ends purchased. A payment the queue file or the receipt cannot take ends failed, never purchased.
#include "platform/ui/Responder.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kits {

struct SKProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;  // decimal text, shown as is
    double priceValue() const;
};

class SKProductsRequest;

class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(SKProductsRequest&, const std::vector<SKProduct>& products) {}
    virtual void requestDidFinish(SKProductsRequest&) {}
    virtual void requestDidFailWithError(SKProductsRequest&, const std::string& error) {}
};

class SKProductsRequest : public std::enable_shared_from_this<SKProductsRequest> {
public:
    explicit SKProductsRequest(std::set<std::string> productIdentifiers);
    static std::shared_ptr<SKProductsRequest> initWithProductIdentifiers(std::set<std::string> ids);
    void setDelegate(ui::Weak<SKProductsRequestDelegate> d) { delegate_ = std::move(d); }
    // Answers on the main loop: a response then a finish, or a failure.
    void start();
    void cancel() { cancelled_ = true; }
    const std::set<std::string>& productIdentifiers() const { return ids_; }

private:
    std::set<std::string> ids_;
    ui::Weak<SKProductsRequestDelegate> delegate_;
    bool cancelled_ = false;
};

struct SKPayment {
    std::string productIdentifier;
    static SKPayment paymentWithProduct(const SKProduct& product) { return {product.productIdentifier}; }
};

enum class SKPaymentTransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

struct SKPaymentTransaction {
    std::string transactionIdentifier;
    SKPayment payment;
    SKPaymentTransactionState transactionState = SKPaymentTransactionState::Purchasing;
    std::string error;  // failed transactions
};
using SKPaymentTransactionPtr = std::shared_ptr<SKPaymentTransaction>;

class SKPaymentQueue;

class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(SKPaymentQueue&, const std::vector<SKPaymentTransactionPtr>&) = 0;
};

class SKPaymentQueue {
public:
    static SKPaymentQueue& defaultQueue();
    // Unfinished transactions, oldest first (also those of earlier runs in this home).
    std::vector<SKPaymentTransactionPtr> transactions();
    void addTransactionObserver(ui::Weak<SKPaymentTransactionObserver> observer);
    void removeTransactionObserver(const SKPaymentTransactionObserver* observer);
    // Failed (with the store's text) when the payment cannot be kept in the queue or listed in the receipt.
    void addPayment(const SKPayment& payment);
    void finishTransaction(const SKPaymentTransactionPtr& transaction);

    // The purchase receipt's file (appStoreReceiptURL).
    static std::string appStoreReceiptPath();

private:
    friend class StoreScript;
    void load();
    bool save();
    void deliver(const std::vector<SKPaymentTransactionPtr>& changed);
    std::string loadedHome_;
    // The home whose queue file could not be read yet: nothing is written over it, and what this run finished
    // meanwhile is remembered until it can be read.
    std::string unreadHome_;
    std::set<std::string> finishedUnread_;
    std::vector<SKPaymentTransactionPtr> transactions_;
    std::vector<ui::Weak<SKPaymentTransactionObserver>> observers_;
};

// Test and driver control of the store.
class StoreScript {
public:
    enum class Outcome { Purchased, Failed, Deferred, Unfinished };

    // Back to an unscripted store; the queue is read again from the current home.
    static void reset();
    // The next products request fails with this text.
    static void failNextProductsRequest(const std::string& error = "无法连接到 App Store");
    // The next products request answers exactly these products (fewer or more than the catalogue).
    static void answerNextProductsRequest(std::vector<SKProduct> products);
    // Outcomes of the next payments, in order. Unfinished: purchased and in the receipt, but no
    // observer hears of it (as when the application ends before the store calls back).
    static void scriptPayments(std::vector<Outcome> outcomes);
    // The receipt file cannot be read (until reset).
    static void setReceiptUnreadable(bool unreadable);
    static bool receiptUnreadable();
    // What the store was asked.
    static const std::vector<std::string>& addedPayments();
    static const std::vector<std::string>& finishedTransactions();
    static int productsRequests();
    // The catalogue of the bundle.
    static std::vector<SKProduct> catalogue();
};

} // namespace kits
