#pragma once
// URL helpers: RFC 3986 percent-encoding, query building and a parser that never throws.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Every byte outside the unreserved set (ALPHA DIGIT "-" "." "_" "~") becomes %XX (upper-case hex).
std::string percentEncode(std::string_view bytes);
// %XX decoded ("+" stays "+" unless plusAsSpace); nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace = false);
// "k1=v1&k2=v2" in the given order, keys and values percent-encoded.
std::string buildQuery(const QueryItems& items);
// Splits and decodes "a=1&b=2" (a malformed escape is kept as written).
QueryItems parseQuery(std::string_view query);

struct Url {
    std::string scheme;   // lower-case
    std::string userInfo;
    std::string host;     // lower-case; IPv6 literal without brackets
    int port = 0;         // 0 when the URL gives none
    std::string path;     // as written ("/" parts kept encoded)
    std::string query;    // without "?"
    std::string fragment; // without "#"

    // nullopt unless the text is an absolute URL "scheme://authority[/path][?query][#fragment]" with a
    // valid scheme, a host and a port in 1..65535.
    static std::optional<Url> parse(std::string_view text);
    // The given port or the scheme's usual one (http 80, https 443, ws 80, wss 443, rtmp 1935), else 0.
    int effectivePort() const;
    QueryItems queryItems() const { return parseQuery(query); }
    std::string toString() const;
};

// Query parameter names that carry a credential: the session token (the signature), the open id, passwords
// and SMS codes. Logs mask their values and no cache keeps a request that has one.
bool isCredentialParameter(std::string_view name);
// Whether a query parameter of the URL (names percent-decoded) is a credential.
bool carriesCredential(std::string_view url);

// base + path; exactly one "/" between them.
std::string joinUrl(std::string_view base, std::string_view path);

// A line of the service without the spaces, tabs, CRs and LFs at its ends: it may end in a newline, which is no part
// of the address. Whitespace inside it is left as it is.
std::string_view trimLineEnds(std::string_view line);

} // namespace base
