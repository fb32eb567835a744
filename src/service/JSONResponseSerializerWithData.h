#pragma once
// Reads a service reply: status 200..299, content type text/html, application/json or text/plain,
// a JSON body (any top-level value) with every null-valued object key removed at any depth.
// A reply that is not a JSON object is refused too, so callers always get an object or an error.
// A refused reply's error carries the body text under JSONResponseSerializerWithDataKey.
#include "platform/net/HttpSession.h"
#include "service/QBNetError.h"

#include <optional>
#include <string>

inline constexpr const char* JSONResponseSerializerWithDataKey = "JSONResponseSerializerWithDataKey";

class JSONResponseSerializerWithData {
public:
    // The parsed reply, or null with *error set.
    base::Value responseObjectForResponse(const net::HttpResponse& response, std::optional<QBNetError>* error) const;

    static bool acceptsContentType(const std::string& contentType);
    // Removes null-valued keys of every object, at any depth; array elements stay.
    static void removeNullKeys(base::Value& value);
    // True when the bytes are valid UTF-8.
    static bool isValidUtf8(const std::string& bytes);
};
