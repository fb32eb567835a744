#pragma once
// The address of an RTMP stream, "rtmp[s]://host[:port]/app/stream", read before it reaches librtmp or FFmpeg.
// librtmp takes what follows a space as its own options (a proxy, a file it fetches and hashes, a token), so a
// line of the service is handed on only when it is an address and nothing else: no whitespace, no control
// character, no byte a URL does not hold. Whitespace at its ends (a line of the service may end in a newline) is no
// part of it and is cut off; what goes to the library is the address's own text.
#include <optional>
#include <string>
#include <string_view>

namespace base {

struct RtmpAddress {
    std::string scheme;  // "rtmp" or "rtmps", lower-case
    std::string host;    // a name or an IPv4 address (librtmp reads no IPv6 literal)
    int port = 0;        // 0 when the address gives none
    std::string app;     // the first part of the path
    std::string stream;  // the rest, "/" and a query included; librtmp decodes its %XX
    std::string text;    // the address as read, without the whitespace at its ends: what the library is given
};

// The address `text` is once the spaces, tabs, CRs and LFs at its ends are cut off, or nullopt with what is wrong
// with it in `why` (a short phrase for a log line).
std::optional<RtmpAddress> readRtmpAddress(std::string_view text, std::string* why = nullptr);

} // namespace base
