// libFuzzer target: one WebSocket frame from the chat server, read the way the client reads it:
// package, message, then the JSON body (handshake reply, reply, push or kick) through the parse
// every outside body takes. Decoded messages must survive a re-encode round trip, and an accepted
// body must survive what the client does with values (copies, dumps, member lookups).
#include "chat/PomeloProtocol.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

static void check(bool ok) {
    if (!ok) std::abort();
}

static void useBody(std::string_view body) {
    auto value = base::parseJson(body);
    if (!value) return;
    check(base::jsonNestingDepth(body) <= base::kMaxJsonDepth);
    base::Value copy = *value;
    check(copy == *value);
    std::string text = copy.dump(-1, ' ', false, base::Value::error_handler_t::replace);
    check(!text.empty());
    (void)base::describe(base::member(copy, "msg_type"));
    (void)base::intValue(base::member(copy, "code"));
    const base::Value& content = base::member(base::member(copy, "msg_content"), "content");
    if (content.is_string()) (void)base::parseJson(content.get_ref<const std::string&>());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    auto package = pomelo::decodePackage(frame);
    if (!package) return 0;
    check(package->body.size() + pomelo::kPackageHeadBytes <= frame.size());
    if (package->type == pomelo::kPackageHandshake || package->type == pomelo::kPackageKick) useBody(package->body);
    if (package->type != pomelo::kPackageData) return 0;
    auto message = pomelo::decodeMessage(package->body);
    if (!message) return 0;
    check(message->body.size() <= package->body.size());
    useBody(message->body);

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
