#pragma once
// Package and message framing of the chat server's Pomelo protocol.
// Decoders never read past the bytes they are given: malformed input gives an error, not a message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pomelo {

enum PackageType : uint8_t {
    kPackageHandshake = 1,
    kPackageHandshakeAck = 2,
    kPackageHeartbeat = 3,
    kPackageData = 4,
    kPackageKick = 5,
};

enum MessageType : uint8_t {
    kMessageRequest = 0,
    kMessageNotify = 1,
    kMessageResponse = 2,
    kMessagePush = 3,
};

constexpr size_t kPackageHeadBytes = 4;
constexpr size_t kMaxBodyBytes = 0xFFFFFF;
constexpr size_t kMaxRouteBytes = 255;
constexpr size_t kMaxIdBytes = 5;

enum class DecodeError {
    None,
    ShortPackage,      // fewer than the 4 head bytes
    LengthPastFrame,   // declared body runs past the frame
    EmptyMessage,
    UnknownMessageType,
    BadId,             // id runs past the end or is longer than kMaxIdBytes
    RoutePastEnd,
};
const char* describe(DecodeError e);

struct Package {
    uint8_t type = 0;
    std::string_view body;  // points into the decoded frame
};

// Head + body; nullopt when the body is longer than kMaxBodyBytes.
std::optional<std::string> encodePackage(uint8_t type, std::string_view body);
// First package of a frame; bytes after it are ignored.
std::optional<Package> decodePackage(std::string_view frame, DecodeError* error = nullptr);

struct Message {
    uint64_t id = 0;
    uint8_t type = 0;
    bool compressRoute = false;
    uint16_t routeCode = 0;   // when compressRoute
    std::string route;        // when not compressRoute
    std::string_view body;    // points into the decoded bytes
};

bool messageHasId(uint8_t type);
bool messageHasRoute(uint8_t type);

// Base-128 id, least significant group first.
std::string encodeId(uint64_t id);

// nullopt when the type is above 3, or the route text is longer than kMaxRouteBytes.
std::optional<std::string> encodeMessage(uint64_t id, uint8_t type, bool compressRoute, uint16_t routeCode,
                                         std::string_view route, std::string_view body);
std::optional<Message> decodeMessage(std::string_view bytes, DecodeError* error = nullptr);

} // namespace pomelo
