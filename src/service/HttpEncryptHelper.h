#pragma once
// Signs a request's query: appends `time` and `token` (the MD5 of the values in descending key
// order, the time in its place, then the signing key). Values are percent-encoded in the query and
// raw in the signature, so the service verifies the raw values.
#include "platform/base/Value.h"
#include "platform/net/URLConnection.h"

#include <memory>
#include <string>

class HttpEncryptHelper {
public:
    // url: an endpoint address ending in "?"; params: an object of texts and numbers.
    static std::string getEncryptedURL(const std::string& url, const base::Value& params);
    // Same, at a given time value (Unix seconds); the other one reads the run loop's clock.
    static std::string getEncryptedURL(const std::string& url, const base::Value& params, long long time);
    // Lower-case hex MD5 of the text's UTF-8 bytes.
    static std::string createMD5(const std::string& text);

    // Signs and starts a plain GET whose delegate is the target; the connection is returned
    // (it keeps itself alive while loading).
    std::shared_ptr<net::URLConnection> encryptedURLAndGetData(const std::string& url, const base::Value& params,
                                                               std::weak_ptr<net::URLConnectionDelegate> target);

    // A value's text form: a text as is, a number as its decimal text.
    static std::string textForm(const base::Value& value);
    // The current time value: whole Unix seconds on the run loop's clock.
    static long long currentTime();
};
