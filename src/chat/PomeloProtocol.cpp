/*
 * Encodes and decodes the two layers of the Pomelo wire format. A package is a type byte, a 3-byte
 * big-endian body length and the body; a message, carried in a data package body, is a flag byte
 * holding the type and a compressed-route bit, then an optional base-128 id, an optional route as
 * text or two-byte code, and the body. Decoders check every length against the bytes left before
 * reading and return views into the input, so the input must outlive the result.
 */
#include "PomeloProtocol.h"

namespace pomelo {

const char* describe(DecodeError e) {
    switch (e) {
    case DecodeError::None: return "none";
    case DecodeError::ShortPackage: return "package shorter than its head";
    case DecodeError::LengthPastFrame: return "package length past the frame";
    case DecodeError::EmptyMessage: return "empty message";
    case DecodeError::UnknownMessageType: return "unknown message type";
    case DecodeError::BadId: return "bad message id";
    case DecodeError::RoutePastEnd: return "route past the end of the message";
    }
    return "unknown";
}

static void setError(DecodeError* out, DecodeError e) {
    // Callers may pass no error pointer.
    if (out) *out = e;
}

std::optional<std::string> encodePackage(uint8_t type, std::string_view body) {
    // A 300-byte body gives the head type, 0x00, 0x01, 0x2C.
    if (body.size() > kMaxBodyBytes) return std::nullopt;
    std::string out;
    out.reserve(kPackageHeadBytes + body.size());
    out.push_back(static_cast<char>(type));
    out.push_back(static_cast<char>((body.size() >> 16) & 0xFF));
    out.push_back(static_cast<char>((body.size() >> 8) & 0xFF));
    out.push_back(static_cast<char>(body.size() & 0xFF));
    out.append(body);
    return out;
}

std::optional<Package> decodePackage(std::string_view frame, DecodeError* error) {
    setError(error, DecodeError::None);
    if (frame.size() < kPackageHeadBytes) {
        setError(error, DecodeError::ShortPackage);
        return std::nullopt;
    }
    auto byte = [&](size_t i) { return static_cast<uint8_t>(frame[i]); };
    // Three bytes give at most 0xFFFFFF, matching kMaxBodyBytes.
    size_t length = (size_t(byte(1)) << 16) | (size_t(byte(2)) << 8) | size_t(byte(3));
    // The subtraction cannot wrap, since the frame holds at least the four head bytes here.
    if (length > frame.size() - kPackageHeadBytes) {
        setError(error, DecodeError::LengthPastFrame);
        return std::nullopt;
    }
    return Package{byte(0), frame.substr(kPackageHeadBytes, length)};
}

bool messageHasId(uint8_t type) { return type == kMessageRequest || type == kMessageResponse; }
bool messageHasRoute(uint8_t type) {
    return type == kMessageRequest || type == kMessageNotify || type == kMessagePush;
}

std::string encodeId(uint64_t id) {
    std::string out;
    // The do loop emits one byte even for id 0. Example: 300 gives 0xAC (low seven bits 44,
    // continuation bit set), then 0x02.
    do {
        uint8_t group = id & 0x7F;
        id >>= 7;
        if (id != 0) group |= 0x80;
        out.push_back(static_cast<char>(group));
    } while (id != 0);
    return out;
}

std::optional<std::string> encodeMessage(uint64_t id, uint8_t type, bool compressRoute, uint16_t routeCode,
                                         std::string_view route, std::string_view body) {
    // The flag keeps three type bits, but only types 0 to 3 are defined.
    if (type > kMessagePush) return std::nullopt;
    // An uncompressed route's length must fit its one length byte.
    if (messageHasRoute(type) && !compressRoute && route.size() > kMaxRouteBytes) return std::nullopt;
    std::string out;
    out.reserve(1 + kMaxIdBytes + 1 + route.size() + body.size());
    // Type shifted left past the compression bit: a compressed request gives 0x01, an uncompressed
    // notify 0x02.
    out.push_back(static_cast<char>((type << 1) | (compressRoute ? 1 : 0)));
    if (messageHasId(type)) out += encodeId(id);
    if (messageHasRoute(type)) {
        if (compressRoute) {
            // Big-endian, the order decodeMessage reads back.
            out.push_back(static_cast<char>((routeCode >> 8) & 0xFF));
            out.push_back(static_cast<char>(routeCode & 0xFF));
        } else {
            out.push_back(static_cast<char>(route.size()));
            out.append(route);
        }
    }
    out.append(body);
    return out;
}

std::optional<Message> decodeMessage(std::string_view bytes, DecodeError* error) {
    setError(error, DecodeError::None);
    if (bytes.empty()) {
        setError(error, DecodeError::EmptyMessage);
        return std::nullopt;
    }
    size_t offset = 0;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    uint8_t flag = byte(offset++);
    Message m;
    m.compressRoute = (flag & 0x1) != 0;
    // A flag of 0x07 gives type 3, a push, with a compressed route.
    m.type = (flag >> 1) & 0x7;
    if (m.type > kMessagePush) {
        setError(error, DecodeError::UnknownMessageType);
        return std::nullopt;
    }
    if (messageHasId(m.type)) {
        uint64_t id = 0;
        size_t n = 0;
        while (true) {
            // Five groups of seven bits allow ids below 2^35; a longer or cut-off id is rejected.
            if (offset >= bytes.size() || n >= kMaxIdBytes) {
                setError(error, DecodeError::BadId);
                return std::nullopt;
            }
            uint8_t b = byte(offset++);
            id |= uint64_t(b & 0x7F) << (7 * n);
            ++n;
            if (!(b & 0x80)) break;
        }
        m.id = id;
    }
    if (messageHasRoute(m.type)) {
        if (m.compressRoute) {
            if (bytes.size() - offset < 2) {
                setError(error, DecodeError::RoutePastEnd);
                return std::nullopt;
            }
            // Reads the two bytes high byte first, as encodeMessage writes them.
            m.routeCode = static_cast<uint16_t>((byte(offset) << 8) | byte(offset + 1));
            offset += 2;
        } else {
            if (offset >= bytes.size()) {
                setError(error, DecodeError::RoutePastEnd);
                return std::nullopt;
            }
            size_t len = byte(offset++);
            // Compared as bytes left so the check cannot overflow.
            if (len > bytes.size() - offset) {
                setError(error, DecodeError::RoutePastEnd);
                return std::nullopt;
            }
            m.route.assign(bytes.substr(offset, len));
            offset += len;
        }
    }
    // Whatever follows the id and route is the body, possibly empty.
    m.body = bytes.substr(offset);
    return m;
}

} // namespace pomelo
