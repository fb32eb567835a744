// libFuzzer target: a line of the service read as an RTMP address. What the reader accepts is the line without the
// whitespace at its ends, holds no whitespace or control character, and reads again as the same address. Its text is
// handed to librtmp as the client hands it, and librtmp must find in it the host and port the reader found, and none
// of its own options: no proxy, no file to fetch and hash.
#include "platform/base/RtmpAddress.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto address = base::readRtmpAddress(text);
    if (!address) return 0;
    const std::string_view ends = " \t\r\n";
    const std::string& read = address->text;
    check(!read.empty() && ends.find(read.front()) == std::string_view::npos &&
          ends.find(read.back()) == std::string_view::npos);
    const size_t at = text.find(read);
    check(at != std::string_view::npos && text.substr(0, at).find_first_not_of(ends) == std::string_view::npos &&
          text.substr(at + read.size()).find_first_not_of(ends) == std::string_view::npos);
    check(std::none_of(read.begin(), read.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; }));
    const auto again = base::readRtmpAddress(read);
    check(again && again->text == read && again->scheme == address->scheme && again->host == address->host &&
          again->port == address->port && again->app == address->app && again->stream == address->stream);
    std::vector<char> link(read.begin(), read.end());
    link.push_back('\0');
    RTMP* r = RTMP_Alloc();
    RTMP_Init(r);
    check(RTMP_SetupURL(r, link.data()) != 0);
    check(std::string_view(r->Link.hostname.av_val, size_t(r->Link.hostname.av_len)) == address->host);
    const int defaultPort = address->scheme == "rtmps" ? 443 : 1935;
    check(r->Link.port == (address->port ? address->port : defaultPort));
    check(!(r->Link.lFlags & RTMP_LF_SWFV) && r->Link.swfUrl.av_len == 0 && r->Link.sockshost.av_len == 0 &&
          r->Link.token.av_len == 0 && r->Link.app.av_len > 0);
    RTMP_Close(r);
    RTMP_Free(r);
    return 0;
}
