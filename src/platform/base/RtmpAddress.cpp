/*
 * Checks an RTMP address in stages: trims the line ends, refuses any whitespace, control or
 * non-URL byte, percent-decodes the whole text to refuse broken escapes and escaped control
 * characters, then splits scheme, authority and path. Every refusal goes through refuse, which
 * fills why when given and returns nullopt. On success the fields hold pieces of the trimmed text
 * and text holds it whole.
 */
#include "platform/base/RtmpAddress.h"

#include "platform/base/Url.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace base {

namespace {

bool control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// RFC 3986's characters: unreserved, reserved and "%".
bool urlCharacter(unsigned char c) {
    // The c test keeps NUL out, as strchr would otherwise match the string's terminator.
    return std::isalnum(c) || (c && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c));
}

bool hostCharacter(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_'; }

std::optional<RtmpAddress> refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<RtmpAddress> readRtmpAddress(std::string_view text, std::string* why) {
    text = trimLineEnds(text);
    for (unsigned char c : text) {
        if (c == ' ' || control(c)) return refuse(why, "whitespace or a control character in it");
        if (!urlCharacter(c)) return refuse(why, "a character no URL holds");
    }
    // librtmp decodes the stream's escapes with sscanf, which leaves a byte unset for a broken one.
    const auto decoded = percentDecode(text);
    if (!decoded) return refuse(why, "a broken %-escape");
    // The raw text of %0A holds only URL characters, yet decodes to a newline, so it is refused
    // here.
    if (std::any_of(decoded->begin(), decoded->end(), [](unsigned char c) { return control(c); }))
        return refuse(why, "an escaped control character");

    RtmpAddress address;
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) return refuse(why, "no scheme");
    address.scheme.resize(schemeEnd);
    std::transform(text.begin(), text.begin() + schemeEnd, address.scheme.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (address.scheme != "rtmp" && address.scheme != "rtmps") return refuse(why, "a scheme other than rtmp or rtmps");

    std::string_view rest = text.substr(schemeEnd + 3);
    const size_t pathStart = rest.find('/');
    if (pathStart == std::string_view::npos) return refuse(why, "no app and stream");
    std::string_view authority = rest.substr(0, pathStart);
    // The first colon splits host from port; a bracketed IPv6 literal fails the host characters.
    const size_t colon = authority.find(':');
    std::string_view host = authority.substr(0, colon);
    // librtmp takes a name of 256 bytes or more as none.
    if (host.empty() || host.size() > 255 || !std::all_of(host.begin(), host.end(), hostCharacter))
        return refuse(why, "no host librtmp reads");
    address.host = host;
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        const bool digits = std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
        // At most five digits keeps stoi from overflowing; "99999" and "0" pass here and fail the
        // range check.
        if (port.empty() || port.size() > 5 || !digits) return refuse(why, "a port that is not a number");
        address.port = std::stoi(std::string(port));
        if (address.port < 1 || address.port > 65535) return refuse(why, "a port out of range");
    }

    std::string_view path = rest.substr(pathStart + 1);
    const size_t appEnd = path.find('/');
    // Needs a slash with a non-empty app before it and a non-empty stream after: "app/" and "/s"
    // are refused, while "a/b/c" gives app "a" and stream "b/c".
    if (appEnd == std::string_view::npos || appEnd == 0 || appEnd + 1 == path.size())
        return refuse(why, "no app and stream");
    address.app = path.substr(0, appEnd);
    address.stream = path.substr(appEnd + 1);
    address.text = text;
    return address;
}

} // namespace base
