// libFuzzer target: one WebSocket frame from the chat server through the package and message
// decoders, the way the client reads it. Decoded messages must survive a re-encode round trip.
#include "chat/PomeloProtocol.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    auto package = pomelo::decodePackage(frame);
    if (!package) return 0;
    check(package->body.size() + pomelo::kPackageHeadBytes <= frame.size());
    if (package->type != pomelo::kPackageData) return 0;
    auto message = pomelo::decodeMessage(package->body);
    if (!message) return 0;
    check(message->body.size() <= package->body.size());

    auto again = pomelo::encodeMessage(message->id, message->type, message->compressRoute, message->routeCode,
                                       message->route, message->body);
    check(again.has_value());
    auto decoded = pomelo::decodeMessage(*again);
    check(decoded.has_value());
    check(decoded->id == message->id && decoded->type == message->type &&
          decoded->compressRoute == message->compressRoute && decoded->routeCode == message->routeCode &&
          decoded->route == message->route && decoded->body == message->body);
    auto wrapped = pomelo::encodePackage(pomelo::kPackageData, *again);
    check(wrapped.has_value() && pomelo::decodePackage(*wrapped)->body == *again);
    return 0;
}
