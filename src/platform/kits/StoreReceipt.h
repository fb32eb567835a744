#pragma once
// The purchase receipt of the store stand-in: every purchase this installation made, signed with the store
// key (QUIBRA_STORE_KEY, default the key the store and the service double share), so the service can check
// that a receipt came from the store and was not changed on the way.
#include <optional>
#include <string>
#include <vector>

namespace kits {

struct StorePurchase {
    std::string transactionId;
    std::string productId;
    long long purchaseDate = 0;  // Unix seconds
};

class StoreReceipt {
public:
    static std::string storeKey();
    // The receipt bytes for these purchases.
    static std::string encode(const std::vector<StorePurchase>& purchases, const std::string& key = storeKey());
    // The purchases of receipt bytes whose signature holds; nullopt for anything else (never throws).
    static std::optional<std::vector<StorePurchase>> verify(const std::string& bytes,
                                                            const std::string& key = storeKey());
};

} // namespace kits
