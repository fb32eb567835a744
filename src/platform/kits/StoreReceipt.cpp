/*
 * Signs and checks purchase receipts. encode dumps the purchases as a JSON array, signs that text
 * with HMAC-SHA256, and stores the array and the hex signature together in one object. verify
 * parses that object, signs its own dump of the array, compares the result with the stored
 * signature, and only then reads the purchases back. Both use the key from storeKey unless one is
 * passed in.
 */
#include "platform/kits/StoreReceipt.h"

#include "platform/base/Value.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdlib>

namespace kits {

namespace {

const char* const kDefaultStoreKey = "quibra-store-receipt-key-2016";

// Lowercase hex with two characters per byte, so a SHA-256 digest gives 64 characters; the byte
// 0x3a becomes "3a".
std::string hmacHex(const std::string& key, const std::string& text)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), out, &len);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) {
        hex += digits[out[i] >> 4];
        hex += digits[out[i] & 15];
    }
    return hex;
}

} // namespace

std::string StoreReceipt::storeKey()
{
    const char* env = std::getenv("QUIBRA_STORE_KEY");
    // An unset or empty variable falls back to the built-in key.
    return env && *env ? env : kDefaultStoreKey;
}

std::string StoreReceipt::encode(const std::vector<StorePurchase>& purchases, const std::string& key)
{
    base::Value list = base::Value::array();
    for (const auto& p : purchases)
        list.push_back(base::Value{{"transaction_id", p.transactionId}, {"product_id", p.productId},
                                   {"purchase_date", p.purchaseDate}});
    std::string signedText = list.dump();
    base::Value receipt = base::Value::object();
    receipt["purchases"] = list;
    receipt["signature"] = hmacHex(key, signedText);
    return receipt.dump();
}

std::optional<std::vector<StorePurchase>> StoreReceipt::verify(const std::string& bytes, const std::string& key)
{
    auto parsed = base::parseJson(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const base::Value& receipt = *parsed;
    auto list = receipt.find("purchases");
    auto signature = receipt.find("signature");
    if (list == receipt.end() || !list->is_array() || signature == receipt.end() || !signature->is_string())
        return std::nullopt;
    // The signature is checked against a fresh dump of the parsed array, not against the received
    // bytes, so it holds only when that dump reproduces the text encode signed.
    std::string expected = hmacHex(key, list->dump());
    const std::string& given = signature->get_ref<const std::string&>();
    // Sizes are compared first because CRYPTO_memcmp reads a fixed byte count, and its run time
    // does not depend on where the first difference lies.
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), given.size()) != 0)
        return std::nullopt;
    std::vector<StorePurchase> purchases;
    for (const auto& item : *list) {
        // One malformed item rejects the whole receipt, even though the signature held.
        if (!item.is_object()) return std::nullopt;
        auto id = item.find("transaction_id");
        auto product = item.find("product_id");
        auto date = item.find("purchase_date");
        if (id == item.end() || !id->is_string() || product == item.end() || !product->is_string()) return std::nullopt;
        StorePurchase p;
        p.transactionId = id->get<std::string>();
        p.productId = product->get<std::string>();
        // A missing or non-integer date keeps the default 0 rather than failing the receipt.
        if (date != item.end() && date->is_number_integer()) p.purchaseDate = date->get<long long>();
        purchases.push_back(std::move(p));
    }
    return purchases;
}

} // namespace kits
