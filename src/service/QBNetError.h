#pragma once
// The error a service request reports: domain, integer code and a user-info dictionary.
#include "platform/base/Value.h"

#include <string>

struct QBNetError {
    std::string domain;
    int code = 0;
    base::Value userInfo = base::Value::object();

    // The reply's body text when the reply was read and refused (absent when not UTF-8).
    const base::Value& bodyText() const;
    std::string localizedDescription() const;
};

// Domains: the transfer itself, or the reading of the reply.
inline constexpr const char* kQBNetErrorDomainTransport = "QBNetTransport";
inline constexpr const char* kQBNetErrorDomainReply = "QBNetReply";

// Reply-reading error codes (the transport's are net::ErrorCode).
namespace QBReplyError {
constexpr int BadStatus = -1011;       // status outside 200..299
constexpr int BadContentType = -1016;  // content type outside the accepted three
constexpr int NotJson = 3840;          // body is no JSON
constexpr int NotObject = 3841;        // JSON, but not an object
} // namespace QBReplyError
