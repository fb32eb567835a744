/*
 * Reads the service address and signing key from the environment, falling back to the compiled
 * defaults when a variable is unset or empty. It strips trailing slashes from the address, and it
 * also rejects a key that is not 16 printable characters.
 */
#include "service/ServiceSettings.h"

#include "platform/base/Log.h"

#include <cstdlib>
#include <mutex>

namespace service {

std::string apiBase() {
    const char* env = std::getenv("QUIBRA_API_BASE");
    std::string base = env && *env ? env : kDefaultApiBase;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

bool isValidSigningKey(const std::string& key) {
    if (key.size() != 16) return false;
    for (unsigned char c : key)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string signingKey() {
    const char* env = std::getenv("QUIBRA_SIGNING_KEY");
    if (!env || !*env) return kDefaultSigningKey;
    std::string key = env;
    if (isValidSigningKey(key)) return key;
    // The warning is logged once per process, however often the key is read.
    static std::once_flag warned;
    std::call_once(warned, [] { base::log("QUIBRA_SIGNING_KEY ignored: it must be 16 printable ASCII characters"); });
    return kDefaultSigningKey;
}

} // namespace service
