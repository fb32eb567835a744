/*
 * Tests for the Pomelo wire codec: the base-128 id writer, message and package encoders, and their
 * decoders. Encoded messages are checked byte by byte, and decoding them again must give back the
 * same fields. Inputs that cannot be framed are refused by the encoders. Short, truncated or
 * unknown-typed input makes the decoders fail and report a specific DecodeError, which describe()
 * turns into text for failure messages. Decoded routes and bodies are views into the input, so
 * each test keeps its input string alive while it reads them.
 */
#include "chat/PomeloProtocol.h"

#include <gtest/gtest.h>

using namespace pomelo;

namespace {
// Each int is narrowed to char, so values from 0x80 to 0xFF become the matching raw byte.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}
// 32 characters long, which is why its length byte below is 0x20.
const std::string kGate = "gate.gateHandler.lookupConnector";
} // namespace

// Each byte carries 7 bits of the id, lowest group first, with 0x80 set while more bytes follow.
// For 300 (0b1_0010_1100), the low seven bits 0x2C plus 0x80 give 0xAC, and 300 >> 7 = 2 gives
// 0x02. 16384 is 2^14, so it takes two empty groups and then 0x01.
TEST(PomeloProtocol, IdsAreBase128LeastSignificantFirst) {
    struct Case { uint64_t id; std::string wire; } cases[] = {
        {1, bytes({0x01})},
        {127, bytes({0x7F})},
        {128, bytes({0x80, 0x01})},
        {300, bytes({0xAC, 0x02})},
        {16384, bytes({0x80, 0x80, 0x01})},
        {0, bytes({0x00})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeId(c.id), c.wire) << c.id;
        // A response carries an id but no route, so an empty route is allowed and the id survives
        // the round trip.
        auto m = encodeMessage(c.id, kMessageResponse, false, 0, "", "{}");
        ASSERT_TRUE(m);
        auto d = decodeMessage(*m);
        ASSERT_TRUE(d) << c.id;
        EXPECT_EQ(d->id, c.id);
    }
}

TEST(PomeloProtocol, RequestAndPackageBytes) {
    // Request layout: flag byte (type << 1 | compress bit), id, one route-length byte, route, then
    // body. Here that is 0x00, id 0x01, length 0x20.
    auto msg = encodeMessage(1, kMessageRequest, false, 0, kGate, "{}");
    ASSERT_TRUE(msg);
    ASSERT_EQ(kGate.size(), 32u);
    EXPECT_EQ(msg->substr(0, 3), bytes({0x00, 0x01, 0x20}));
    EXPECT_EQ(msg->substr(3, 32), kGate);
    EXPECT_EQ(msg->substr(35), "{}");

    // Package header: type byte, then the body length as three big-endian bytes. 37 = 3 header
    // bytes + 32 route bytes + 2 body bytes.
    auto pkg = encodePackage(kPackageData, *msg);
    ASSERT_TRUE(pkg);
    EXPECT_EQ(pkg->substr(0, 4), bytes({0x04, 0x00, 0x00, 37}));
    EXPECT_EQ(pkg->substr(4), *msg);

    // A route in the dictionary travels as its code.
    auto compressed = encodeMessage(2, kMessageRequest, true, 5, kGate, "{}");
    // Flag 0x01 is request type 0 with the compress bit set. Id 2 follows, then the route code as
    // two big-endian bytes (0x00 0x05) in place of the route text.
    EXPECT_EQ(*compressed, bytes({0x01, 0x02, 0x00, 0x05}) + "{}");
    // Notify: no id; push: no id; response: no route.
    EXPECT_EQ(*encodeMessage(0, kMessageNotify, false, 0, "a.b", "x"), bytes({0x02, 0x03}) + "a.bx");
    // Push is type 3 and compressed here: (3 << 1) | 1 = 0x07. The code 0x0102 goes out as 0x01
    // 0x02.
    EXPECT_EQ(*encodeMessage(0, kMessagePush, true, 0x0102, "", "x"), bytes({0x07, 0x01, 0x02}) + "x");
    // Response is type 2 (flag 0x04), and the given route is left out of the bytes.
    EXPECT_EQ(*encodeMessage(9, kMessageResponse, false, 0, "ignored", "x"), bytes({0x04, 0x09}) + "x");

    // A heartbeat with an empty body has a zero length field.
    EXPECT_EQ(*encodePackage(kPackageHeartbeat, ""), bytes({0x03, 0x00, 0x00, 0x00}));
    // 70000 = 0x011170, so the length bytes are 0x01 0x11 0x70.
    EXPECT_EQ(encodePackage(kPackageData, std::string(70000, 'a'))->substr(0, 4), bytes({0x04, 0x01, 0x11, 0x70}));
}

TEST(PomeloProtocol, RefusesWhatCannotBeFramed) {
    // Type 4 is outside the four message types and is refused. The route length must fit in one
    // byte, so 255 is accepted and 256 is not. Bodies over kMaxBodyBytes cannot be packaged.
    EXPECT_FALSE(encodeMessage(1, 4, false, 0, "r", "{}"));
    EXPECT_FALSE(encodeMessage(1, kMessageRequest, false, 0, std::string(256, 'r'), "{}"));
    EXPECT_TRUE(encodeMessage(1, kMessageRequest, false, 0, std::string(255, 'r'), "{}"));
    EXPECT_FALSE(encodePackage(kPackageData, std::string(kMaxBodyBytes + 1, 'b')));
}

TEST(PomeloProtocol, DecodesPackagesAndMessages) {
    // Decoded views point into the input: keep it alive.
    const std::string frame = bytes({0x04, 0x00, 0x00, 0x02}) + "ab" + "trailing";
    // The header declares 2 bytes, so "trailing" is outside the package body.
    auto p = decodePackage(frame);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->type, kPackageData);
    EXPECT_EQ(p->body, "ab");  // only the first package of a frame counts

    // 0x06 is an uncompressed push with no id: route length 6 ("onChat"), then the rest is the
    // body.
    const std::string pushBytes = bytes({0x06, 0x06}) + "onChat" + "{\"a\":1}";
    auto push = decodeMessage(pushBytes);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->type, kMessagePush);
    EXPECT_EQ(push->id, 0u);
    EXPECT_FALSE(push->compressRoute);
    EXPECT_EQ(push->route, "onChat");
    EXPECT_EQ(push->body, "{\"a\":1}");

    // 0x07 is a compressed push, so the next two bytes are the route code, big-endian: 0x1234.
    const std::string compressedBytes = bytes({0x07, 0x12, 0x34}) + "{}";
    auto compressed = decodeMessage(compressedBytes);
    ASSERT_TRUE(compressed);
    EXPECT_TRUE(compressed->compressRoute);
    EXPECT_EQ(compressed->routeCode, 0x1234);

    // 0x04 is a response; 0xAC 0x02 decodes to 300 as in the id test.
    const std::string responseBytes = bytes({0x04, 0xAC, 0x02}) + "{}";
    auto response = decodeMessage(responseBytes);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->id, 300u);
    EXPECT_EQ(response->body, "{}");

    // A zero route length with nothing after it is valid and gives an empty route and body.
    const std::string emptyRouteBytes = bytes({0x06, 0x00});
    auto emptyRoute = decodeMessage(emptyRouteBytes);
    ASSERT_TRUE(emptyRoute);
    EXPECT_EQ(emptyRoute->route, "");
    EXPECT_EQ(emptyRoute->body, "");
}

TEST(PomeloProtocol, MalformedInputIsAnError) {
    // `package` picks decodePackage or decodeMessage. Message types come from the flag byte
    // shifted right once: 0x08 gives 4 and 0x0E gives 7. "huge length" declares 0xFFFFFF bytes
    // against an empty remainder. "id too long" is refused even though its sixth byte ends the id.
    // The route cases stop inside the route code, the length byte or the route text.
    struct Case { const char* name; std::string bytes; DecodeError error; bool package; } cases[] = {
        {"empty frame", "", DecodeError::ShortPackage, true},
        {"three bytes", bytes({0x04, 0x00, 0x00}), DecodeError::ShortPackage, true},
        {"length past frame", bytes({0x04, 0x00, 0x00, 0x05}) + "abcd", DecodeError::LengthPastFrame, true},
        {"huge length", bytes({0x04, 0xFF, 0xFF, 0xFF}), DecodeError::LengthPastFrame, true},
        {"empty message", "", DecodeError::EmptyMessage, false},
        {"type 4", bytes({0x08, 0x00}), DecodeError::UnknownMessageType, false},
        {"type 7", bytes({0x0E}), DecodeError::UnknownMessageType, false},
        {"id missing", bytes({0x04}), DecodeError::BadId, false},
        {"id runs off the end", bytes({0x04, 0x80, 0x80}), DecodeError::BadId, false},
        {"id too long", bytes({0x04, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), DecodeError::BadId, false},
        {"route code cut", bytes({0x07, 0x01}), DecodeError::RoutePastEnd, false},
        {"route length missing", bytes({0x06}), DecodeError::RoutePastEnd, false},
        {"route past end", bytes({0x06, 0x10}) + "short", DecodeError::RoutePastEnd, false},
        {"request route past end", bytes({0x00, 0x01, 0xFF}) + "x", DecodeError::RoutePastEnd, false},
    };
    for (const auto& c : cases) {
        // Starting at None means a decoder that fails without writing an error shows up as a
        // mismatch.
        DecodeError e = DecodeError::None;
        if (c.package) {
            EXPECT_FALSE(decodePackage(c.bytes, &e)) << c.name;
        } else {
            EXPECT_FALSE(decodeMessage(c.bytes, &e)) << c.name;
        }
        // describe() puts the error's text into the failure message.
        EXPECT_EQ(e, c.error) << c.name << ": " << describe(e);
    }
}
