#pragma once
// A purchase's verification with the service. It belongs to the wallet, not to the screen that started it:
// each reply is applied (the coin balance stored and the record deleted once the service confirms that very
// receipt, the one retry sent) whether or not that screen is still open; the screen hears of each step only
// while it is, for what it shows.
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>

class RechargeVerificationDelegate {
public:
    virtual ~RechargeVerificationDelegate() = default;
    // The first attempt failed; the retry is on its way.
    virtual void verificationRetrying() {}
    // The service confirmed the receipt. `credited`: its reply carried the balance, which is stored by now, and
    // the record has left the pending store.
    virtual void verificationConfirmed(const std::string& recordId, bool credited) {}
    // The retry failed too: the record stays for the next launch.
    virtual void verificationFailed(const std::optional<std::string>& message) {}
};

class RechargeVerification {
public:
    // Sends the receipt `body` under `orderId` for the pending record `recordId`, for the user signed in now.
    static void send(const std::string& orderId, const std::string& body, const std::string& recordId,
                     std::weak_ptr<RechargeVerificationDelegate> delegate);
    // The service confirmed the receipt of `recordId`, sent while `buyerUid` was signed in: the record leaves
    // the store, and the balance `coins` is stored only if the buyer is still the one signed in (a reply that
    // lands after another user signed in would otherwise show them the buyer's coins).
    static void settle(const std::string& buyerUid, const base::Value& coins, const std::string& recordId);
    // How many confirmed balances this process has stored: a user record asked for before the count moved
    // carries a balance older than the service's latest.
    static unsigned long long creditsStored();

private:
    static void attempt(const std::string& orderId, const std::string& body, const std::string& recordId,
                        const std::string& buyerUid, int number, std::weak_ptr<RechargeVerificationDelegate> delegate);
};
