/*
 * Converts between raw bytes and percent-encoded text, builds and splits query strings, and splits
 * a URL into fields. percentEncode and percentDecode do the byte work for buildQuery and
 * parseQuery. carriesCredential parses a URL's query and checks each name with
 * isCredentialParameter. Url::parse checks and splits text into scheme, user info, host, port,
 * path, query and fragment, and toString puts them back together. joinUrl and trimLineEnds are
 * separate string helpers; no state is shared.
 */
#include "platform/base/Url.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace base {

namespace {
bool unreserved(unsigned char c) {
    // Only these bytes pass through; every other byte, including space and "/", is escaped.
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
std::string lower(std::string_view s) {
    std::string out(s);
    // Going through unsigned char keeps tolower defined for bytes above 0x7F.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
} // namespace

std::string percentEncode(std::string_view bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (unreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // Upper-case hex, high nibble first: a space (0x20) becomes "%20", since 0x20 >> 4 is
            // 2 and 0x20 & 15 is 0.
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both hex digits must exist: "a%2" yields nullopt, and so does "%4G" at the check
            // below. Decoded bytes may be any value, NUL included.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusAsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Items keep their order and duplicates; an empty value gives "k=".
std::string buildQuery(const QueryItems& items) {
    std::string out;
    for (const auto& [k, v] : items) {
        if (!out.empty()) out.push_back('&');
        out += percentEncode(k);
        out.push_back('=');
        out += percentEncode(v);
    }
    return out;
}

QueryItems parseQuery(std::string_view query) {
    QueryItems items;
    size_t start = 0;
    // The "<=" bound makes the text after the last "&" count as a segment. Empty segments are
    // skipped: "a=1&&b" gives (a, "1") and (b, "").
    while (start <= query.size()) {
        size_t amp = query.find('&', start);
        if (amp == std::string_view::npos) amp = query.size();
        std::string_view part = query.substr(start, amp - start);
        if (!part.empty()) {
            size_t eq = part.find('=');
            std::string_view k = part.substr(0, eq);
            std::string_view v = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
            // A key or value with a broken escape is kept as its raw text instead of dropping the
            // pair.
            items.emplace_back(percentDecode(k, true).value_or(std::string(k)),
                               percentDecode(v, true).value_or(std::string(v)));
        }
        start = amp + 1;
    }
    return items;
}

bool isCredentialParameter(std::string_view name) {
    static constexpr std::string_view kCredentials[] = {
        "token",   "mp_openid", "passwd",   "pwd",      "user_pwd",    "confirm_pwd", "new_pwd",
        "old_pwd", "tel_pwd",   "tel_pwd2", "password", "mobile_code", "mobile_yzm"};
    // Names must match exactly, case included, and the value is never looked at.
    return std::find(std::begin(kCredentials), std::end(kCredentials), name) != std::end(kCredentials);
}

bool carriesCredential(std::string_view url) {
    size_t q = url.find('?');
    if (q == std::string_view::npos) return false;
    std::string_view query = url.substr(q + 1);
    // Everything after "#" is dropped before the query is parsed.
    query = query.substr(0, query.find('#'));
    for (const auto& [name, value] : parseQuery(query))
        if (isCredentialParameter(name)) return true;
    return false;
}

std::optional<Url> Url::parse(std::string_view text) {
    Url u;
    size_t colon = text.find("://");
    // colon == 0 means an empty scheme, as in "://host".
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return std::nullopt;
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    // The whole text is checked, so a space in the path or query rejects the URL too.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return std::nullopt; // no spaces or controls in a URL
    u.scheme = lower(scheme);

    std::string_view rest = text.substr(colon + 3);
    // The fragment is cut first, so a "?" inside it is not taken for a query; the query is cut
    // next, so a "/" inside it is not taken for a path.
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        u.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t q = rest.find('?');
    if (q != std::string_view::npos) {
        u.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // The path keeps its leading "/" and stays empty when the URL has none.
    if (slash != std::string_view::npos) u.path = std::string(rest.substr(slash));

    // The last "@" splits, so an "@" inside the user info stays there.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        u.userInfo = std::string(authority.substr(0, at));
        authority = authority.substr(at + 1);
    }
    std::string_view portText;
    // Bracketed hosts keep their colons: "[::1]:8080" gives host "::1" and port 8080. Any
    // character after "]" other than ":" rejects the URL.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        u.host = lower(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            portText = after.substr(1);
            if (portText.empty()) return std::nullopt;
        }
    } else {
        // Without brackets the last colon starts the port; "host:" with nothing after it is
        // rejected.
        size_t pc = authority.rfind(':');
        if (pc != std::string_view::npos) {
            portText = authority.substr(pc + 1);
            authority = authority.substr(0, pc);
            if (portText.empty()) return std::nullopt;
        }
        u.host = lower(authority);
    }
    if (u.host.empty()) return std::nullopt;
    for (unsigned char c : u.host)
        if (c == '/' || c == '?' || c == '#' || c == '[' || c == ']' || c == '@' ) return std::nullopt;
    if (!portText.empty()) {
        // At most five digits, so the value cannot overflow an int; 0 and values above 65535 are
        // rejected below.
        if (portText.size() > 5) return std::nullopt;
        int port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return std::nullopt;
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        u.port = port;
    }
    return u;
}

int Url::effectivePort() const {
    // A port of 0 means none was given; unknown schemes also answer 0.
    if (port) return port;
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "rtmp") return 1935;
    return 0;
}

std::string Url::toString() const {
    std::string out = scheme + "://";
    if (!userInfo.empty()) out += userInfo + "@";
    // A host containing ":" gets its brackets back, so "[::1]" survives parse and toString.
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port) out += ":" + std::to_string(port);
    out += path;
    if (!query.empty()) out += "?" + query;
    if (!fragment.empty()) out += "#" + fragment;
    return out;
}

std::string joinUrl(std::string_view base, std::string_view path) {
    std::string b(base);
    while (!b.empty() && b.back() == '/') b.pop_back();
    size_t skip = 0;
    while (skip < path.size() && path[skip] == '/') ++skip;
    if (skip == path.size()) return b + (path.empty() ? "" : "/");
    return b + "/" + std::string(path.substr(skip));
}

std::string_view trimLineEnds(std::string_view line) {
    constexpr std::string_view ends = " \t\r\n";
    const size_t first = line.find_first_not_of(ends);
    // A line of nothing but spaces, tabs and line ends trims to empty.
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(ends) + 1 - first);
}

} // namespace base
