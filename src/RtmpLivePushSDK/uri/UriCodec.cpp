/*
 * Percent-encodes every byte outside ASCII letters and digits as a percent sign and two uppercase
 * hex digits, and decodes escapes of either case while copying malformed ones through.
 * UriCodecTest checks fixed cases and 100 random round trips, logging each failed check and
 * returning false if any failed.
 */
#include "RtmpLivePushSDK/uri/UriCodec.h"

#include "platform/base/Log.h"

#include <chrono>
#include <random>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

bool isSafe(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string UriEncode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        if (isSafe(c)) {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            // High nibble first: a space, 0x20, becomes %20 and 0xFF becomes %FF.
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 0x0F]);
        }
    }
    return out;
}

std::string UriDecode(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0, n = bytes.size();
    // Only a position with two bytes after it can start an escape; the last two bytes are appended
    // unchanged, so a trailing "%4" stays literal while "%41" still decodes.
    while (i + 2 < n) {
        int hi = hexValue((unsigned char)bytes[i + 1]), lo = hexValue((unsigned char)bytes[i + 2]);
        // A percent sign not followed by two hex digits, as in "%G1", is copied and scanning moves
        // on by one byte.
        if (bytes[i] == '%' && hi >= 0 && lo >= 0) {
            out.push_back(char(hi * 16 + lo));
            i += 3;
        } else {
            out.push_back(bytes[i]);
            ++i;
        }
    }
    out.append(bytes, i, std::string::npos);
    return out;
}

bool UriCodecTest() {
    bool ok = true;
    auto check = [&](bool cond, int line, const char* what) {
        if (!cond) {
            base::log(std::string("UriCodecTest: ") + __FILE__ + ":" + std::to_string(line) + ": " + what);
            ok = false;
        }
    };
#define URI_CHECK(cond) check((cond), __LINE__, #cond)
    URI_CHECK(UriEncode("ABC") == "ABC");
    // The explicit length keeps the embedded zero bytes.
    const std::string low("\x00\x01\x02", 3);
    URI_CHECK(UriEncode(low) == "%00%01%02");
    URI_CHECK(UriDecode("%00%01%02") == low);
    URI_CHECK(UriEncode("\xFF") == "%FF");
    URI_CHECK(UriDecode("%FF") == "\xFF");
    URI_CHECK(UriDecode("%ff") == "\xFF");
    const std::string unsafe = " <>#{}|\\^~[]`";
    const std::string encoded = UriEncode(unsafe);
    URI_CHECK(encoded.find_first_of(unsafe) == std::string::npos);
    URI_CHECK(UriDecode(encoded) == unsafe);
    // A generator of its own: the process-wide one is not ours to reseed.
    std::mt19937 rng((unsigned)std::chrono::system_clock::now().time_since_epoch().count());
    for (int round = 0; round < 100; ++round) {
        std::string buf(128, '\0');
        for (auto& c : buf) c = char(rng() & 0xFF);
        // Each round keeps from 0 to 127 random bytes.
        buf.resize(rng() % 128);
        URI_CHECK(UriDecode(UriEncode(buf)) == buf);
    }
#undef URI_CHECK
    return ok;
}
