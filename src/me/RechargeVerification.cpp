/*
 * Sends a receipt to the service, gives it one retry, and applies a confirmed reply on the
 * wallet's side before telling the weakly held delegate. Every value an attempt needs, including
 * the uid signed in when send() ran, is captured in the reply callback. That way the retry and the
 * settling still run after the delegate is gone.
 */
#include "me/RechargeVerification.h"

#include "me/MeStyle.h"
#include "me/RechargeDatabase.h"
#include "platform/base/Log.h"
#include "service/QBHttpManager.h"
#include "service/UserManager.h"

void RechargeVerification::send(const std::string& orderId, const std::string& body, const std::string& recordId,
                                std::weak_ptr<RechargeVerificationDelegate> delegate)
{
    attempt(orderId, body, recordId, UserManager::getUid(), 1, std::move(delegate));
}

namespace {
// Counts the balances stored by settle() in this process; it is never reset.
unsigned long long credits = 0;
} // namespace

unsigned long long RechargeVerification::creditsStored() { return credits; }

void RechargeVerification::settle(const std::string& buyerUid, const base::Value& coins, const std::string& recordId)
{
    if (!buyerUid.empty() && UserManager::getUid() == buyerUid) {
        UserManager::setMoney_one(coins);
        ++credits;
    }
    // Only the receipt the service confirmed leaves the store.
    RechargeDatabase::share().deleteRechargeRecords({recordId});
}

void RechargeVerification::attempt(const std::string& orderId, const std::string& body, const std::string& recordId,
                                   const std::string& buyerUid, int number,
                                   std::weak_ptr<RechargeVerificationDelegate> delegate)
{
    QBHttpManager::getApplePayWithOrderID(orderId, body, [orderId, body, recordId, buyerUid, number, delegate](
                                                             const base::Value& reply, const std::optional<QBNetError>& error) {
        base::log(std::string(number == 1 ? "第一次返回数据：" : "第二次返回数据：") + base::describe(reply));
        bool ok = me::succeeded(reply, error.has_value());
        if (!ok && base::hasMember(reply, "status")) base::log("内购结果返回:" + base::describe(base::member(reply, "message")));
        if (ok) {
            const base::Value& coin = base::member(base::member(reply, "data"), "coin");
            bool credited = !coin.is_null();
            // A confirmation without data.coin settles nothing, so its record stays in the store,
            // and the delegate hears credited = false.
            if (credited) settle(buyerUid, coin, recordId);
            if (auto d = delegate.lock()) d->verificationConfirmed(recordId, credited);
        } else if (number == 1) {
            if (auto d = delegate.lock()) d->verificationRetrying();
            attempt(orderId, body, recordId, buyerUid, 2, delegate);
        } else if (auto d = delegate.lock()) {
            d->verificationFailed(me::messageOf(reply));
        }
    });
}
