/*
 * Turns an HTTP reply into a JSON object, or fills a QBNetError. The checks run in a fixed order:
 * status, content type, nesting depth, parse, then object type. The first failure records the
 * status and a description, plus the body when it is valid UTF-8. On success, every null member of
 * every object is removed, arrays are left intact, and the error is cleared.
 */
#include "service/JSONResponseSerializerWithData.h"

#include <algorithm>
#include <cctype>
#include <vector>

// The body recorded by a failed reply, under JSONResponseSerializerWithDataKey.
const base::Value& QBNetError::bodyText() const { return base::member(userInfo, JSONResponseSerializerWithDataKey); }

std::string QBNetError::localizedDescription() const {
    const base::Value& d = base::member(userInfo, "NSLocalizedDescription");
    // Without a text description, it falls back to the domain and the code, separated by a space.
    return d.is_string() ? d.get<std::string>() : domain + " " + std::to_string(code);
}

bool JSONResponseSerializerWithData::acceptsContentType(const std::string& contentType) {
    // Example: " Application/JSON; charset=utf-8" is cut at ';', trimmed and lower-cased to
    // "application/json", which is accepted.
    std::string mime = contentType.substr(0, contentType.find(';'));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    mime.erase(mime.begin(), std::find_if(mime.begin(), mime.end(), notSpace));
    mime.erase(std::find_if(mime.rbegin(), mime.rend(), notSpace).base(), mime.end());
    std::transform(mime.begin(), mime.end(), mime.begin(), [](unsigned char c) { return std::tolower(c); });
    return mime == "text/html" || mime == "application/json" || mime == "text/plain";
}

void JSONResponseSerializerWithData::removeNullKeys(base::Value& value) {
    // Iterative: a hostile reply may nest deeper than the stack allows.
    std::vector<base::Value*> pending{&value};
    while (!pending.empty()) {
        base::Value* v = pending.back();
        pending.pop_back();
        if (v->is_object()) {
            // Kept members are gathered afresh: erasing one by one moves all the members after each null.
            auto& members = v->get_ref<base::Value::object_t&>();
            // Objects with no null member are left as they are, without being rebuilt.
            if (std::any_of(members.begin(), members.end(), [](const auto& m) { return m.second.is_null(); })) {
                base::Value::object_t kept;
                kept.reserve(members.size());
                for (auto& [key, member] : members)
                    if (!member.is_null()) kept.emplace_back(key, std::move(member));
                members.swap(kept);
            }
            for (auto& [key, member] : members)
                if (member.is_structured()) pending.push_back(&member);
        } else if (v->is_array()) {
            for (auto& item : *v)
                if (item.is_structured()) pending.push_back(&item);
        }
    }
}

// Checks standard UTF-8: stray continuation bytes, truncated sequences, overlong forms, values
// above U+10FFFF and surrogates all fail. Example: C0 80 decodes to 0, which is below the two-byte
// minimum of 0x80, so it is rejected.
bool JSONResponseSerializerWithData::isValidUtf8(const std::string& bytes) {
    size_t i = 0, n = bytes.size();
    while (i < n) {
        unsigned char c = bytes[i];
        if (c < 0x80) { ++i; continue; }
        int len;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        else return false;
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = bytes[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

base::Value JSONResponseSerializerWithData::responseObjectForResponse(const net::HttpResponse& response,
                                                                      std::optional<QBNetError>* error) const {
    auto fail = [&](int code, const std::string& description) {
        QBNetError e;
        e.domain = kQBNetErrorDomainReply;
        e.code = code;
        e.userInfo["NSLocalizedDescription"] = description;
        e.userInfo["statusCode"] = response.status;
        // A body that is not valid UTF-8 is left out of the error, so a text reader of userInfo
        // never sees broken text.
        if (isValidUtf8(response.body)) e.userInfo[JSONResponseSerializerWithDataKey] = response.body;
        *error = std::move(e);
        return base::Value();
    };
    // Any status outside 200 to 299 fails before the body is looked at.
    if (response.status < 200 || response.status > 299)
        return fail(QBReplyError::BadStatus, "Request failed: status " + std::to_string(response.status));
    if (!acceptsContentType(response.contentType))
        return fail(QBReplyError::BadContentType, "Request failed: unacceptable content type " + response.contentType);
    // Values are copied and compared recursively further on: refuse what would exhaust the stack.
    if (base::jsonNestingDepth(response.body, base::kMaxJsonDepth) > base::kMaxJsonDepth) return fail(QBReplyError::NotJson, "The reply nests too deeply");
    auto parsed = base::parseJson(response.body);
    if (!parsed) return fail(QBReplyError::NotJson, "The reply is not JSON");
    base::Value value = std::move(*parsed);
    // A valid JSON array, text or number still fails here. Callers always receive an object on
    // success.
    if (!value.is_object()) return fail(QBReplyError::NotObject, "The reply is not a JSON object");
    removeNullKeys(value);
    error->reset();
    return value;
}
