// libFuzzer target: a line of the service read as an RTMP address. What the reader accepts is handed to librtmp
// as the client hands it, and librtmp must find in it the host and port the reader found, and none of its own
// options: no proxy, no file to fetch and hash.
#include "platform/base/RtmpAddress.h"

#include <librtmp/rtmp.h>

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
    check(text.find_first_of(" \t\r\n", 0) == std::string_view::npos && text.find('\0') == std::string_view::npos);
    std::vector<char> link(text.begin(), text.end());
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
