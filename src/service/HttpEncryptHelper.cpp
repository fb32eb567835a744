/*
 * Builds signed request addresses and starts GET connections with them. getEncryptedURL gathers
 * the parameters plus a "time" entry and sorts them by descending key. It writes them into the
 * query percent-encoded, while concatenating their raw texts into a signature that ends with the
 * signing key. The MD5 of that signature is appended as "token". The overload without a time reads
 * the run loop's clock through currentTime.
 */
#include "service/HttpEncryptHelper.h"

#include "platform/base/Crypto.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"
#include "platform/base/Utf16.h"
#include "service/ServiceSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A string is returned as is, without quotes. Any other value uses its describe() text.
std::string HttpEncryptHelper::textForm(const base::Value& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    return base::describe(value);
}

long long HttpEncryptHelper::currentTime() {
    // The fractional part is dropped, so all calls within one second sign with the same time.
    return static_cast<long long>(std::floor(base::RunLoop::main().unixTime()));
}

std::string HttpEncryptHelper::createMD5(const std::string& text) { return base::md5Hex(text); }

std::string HttpEncryptHelper::getEncryptedURL(const std::string& url, const base::Value& params) {
    return getEncryptedURL(url, params, currentTime());
}

// Example: for url "E?", params {"b":"x","a":1} and time 100, the sorted keys are time, b, a. The
// result is "E?time=100&b=x&a=1&token=" followed by the MD5 of "100x1" plus the signing key.
std::string HttpEncryptHelper::getEncryptedURL(const std::string& url, const base::Value& params, long long time) {
    static const std::string kTime = "time";
    // Sorted entries point into params; "time" is a null entry.
    struct Entry {
        const std::string* key;
        const base::Value* value;
    };
    std::vector<Entry> entries;
    entries.reserve(params.size() + 1);
    // Pushed first, so the stable sort keeps this entry ahead of any caller "time" key, and both
    // are written.
    entries.push_back({&kTime, nullptr});
    if (params.is_object())
        for (auto it = params.begin(); it != params.end(); ++it) entries.push_back({&it.key(), &it.value()});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return base::utf16Compare(*a.key, *b.key) > 0; });

    const std::string timeText = std::to_string(time);
    std::string result = url;
    // The first parameter follows the "?" directly; no "?&" is ever written.
    if (result.find('?') == std::string::npos) result += '?';
    // An address that ends in "?" or "&" takes the first parameter directly. One with a query
    // already started, such as "E?k=v", gets an "&" first.
    bool first = result.back() == '?' || result.back() == '&';
    std::string signature;
    for (const Entry& e : entries) {
        if (!first) result += '&';
        first = false;
        result += *e.key;
        result += '=';
        // A caller's own "time" is written as the time value too.
        if (!e.value || *e.key == kTime) {
            result += timeText;
            signature += timeText;
            continue;
        }
        std::string text = textForm(*e.value);
        result += base::percentEncode(text);
        signature += text;
    }
    // The key goes only into the hash, never into the address.
    signature += service::signingKey();
    result += "&token=";
    result += createMD5(signature);
    return result;
}

std::shared_ptr<net::URLConnection> HttpEncryptHelper::encryptedURLAndGetData(
    const std::string& url, const base::Value& params, std::weak_ptr<net::URLConnectionDelegate> target) {
    // A member function although it uses no member state. The connection is started at once with
    // the signed address.
    return net::URLConnection::connectionWithUrl(getEncryptedURL(url, params), std::move(target), true);
}
