// What an ingest sends on the connection, before librtmp decodes or grows anything: commands nested past a sane
// depth and messages begun and never ended fail the connection as one that was not published.
#include "RtmpLivePushSDK/livecore/rtmp/RtmpConnection.h"
#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"
#include "platform/base/Log.h"
#include "support/IngestDouble.h"

#include <gtest/gtest.h>
#include <librtmp/amf.h>

#include <map>

using namespace livecore;
namespace wire = testsupport::rtmpwire;

namespace {

// How deep librtmp's own decoding of the values goes, or -1 when it refuses them.
int librtmpDepth(const std::string& bytes) {
    AMFObject top;
    if (AMF_Decode(&top, bytes.data(), int(bytes.size()), FALSE) < 0) {
        AMF_Reset(&top);  // what it decoded before failing
        return -1;
    }
    std::function<int(AMFObject&)> depth = [&](AMFObject& o) {
        int deepest = 0;
        for (int i = 0; i < o.o_num; ++i) {
            AMFObjectProperty& p = o.o_props[i];
            if (p.p_type == AMF_OBJECT || p.p_type == AMF_ECMA_ARRAY || p.p_type == AMF_STRICT_ARRAY)
                deepest = std::max(deepest, 1 + depth(p.p_vu.p_object));
        }
        return deepest;
    };
    const int d = depth(top);
    AMF_Reset(&top);
    return d;
}

std::string nestedEcmaArrays(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += char(8) + wire::bigEndian(1, 4) + std::string("\x00\x01" "a", 3);
    s += char(5);
    for (int i = 0; i < depth; ++i) s += std::string("\x00\x00\x09", 3);
    return s;
}

} // namespace

TEST(RtmpInbound, CommandsNestedPastTheLimitAreRefusedAsLibrtmpWouldReadThem) {
    using namespace wire;
    const std::string status = amfString("onStatus") + amfNumber(0) + char(5) + char(3) + amfString("level").substr(1) +
                               amfString("status") + amfString("code").substr(1) +
                               amfString("NetStream.Publish.Start") + std::string("\x00\x00\x09", 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool decodable;
        int depth;  // as librtmp decodes it; -1 where it refuses
    };
    constexpr int kNotCompared = -2;
    const Case cases[] = {
        {"a publish status", status, true, 1},
        {"objects 64 deep", nestedObjects(64), true, 64},
        {"objects 65 deep", nestedObjects(65), false, 65},
        {"strict arrays 65 deep", nestedStrictArrays(65), false, 65},
        {"ECMA arrays 65 deep", nestedEcmaArrays(65), false, 65},
        // librtmp takes the count as a signed int: the values after it are read beside the array, not in it.
        {"a strict array of 2^31 + 1 values, then objects 64 deep",
         char(10) + bigEndian(0x80000001u, 4) + nestedObjects(64), true, 64},
        {"a strict array of 2^31 + 1 values, then objects 65 deep",
         char(10) + bigEndian(0x80000001u, 4) + nestedObjects(65), false, 65},
        // librtmp stops at the end marker: nothing after it is decoded.
        {"objects 65 deep after the top's end marker", amfNumber(1) + std::string("\x00\x00\x09", 3) +
                                                           nestedObjects(65), true, 0},
        // A type it does not read fails the whole command.
        {"objects 65 deep after a reference", std::string("\x07\x00\x01", 3) + nestedObjects(65), false, -1},
        {"a typed object after a number", amfNumber(1) + char(0x10), false, -1},
        {"an object's end marker as a value", amfNumber(1) + char(9), false, -1},
        // Each property of an object takes at least four bytes.
        {"an object ending in a nameless null", char(3) + std::string("\x00\x00\x05", 3), false, -1},
        {"an object ending in a nameless number", char(3) + std::string(2, '\0') + amfNumber(1), true, 1},
        // An object ends with the bytes, the strict array around it does not (librtmp loses the array it began).
        {"a strict array of two values, the first an object the bytes end in", char(10) + bigEndian(2, 4) + char(3),
         false, kNotCompared},
        {"an AMF3 value", amfNumber(1) + char(0x11) + char(0x0A) + char(0x0B), false, kNotCompared},
        {"a string cut short", char(2) + bigEndian(10, 2) + "abc", false, -1},
        // librtmp reads the count past the end.
        {"a strict array's count cut short", char(10) + std::string(2, '\0'), false, kNotCompared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(amfDecodable(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &why), c.decodable)
            << why;
        if (!c.decodable) EXPECT_FALSE(why.empty());
        if (c.depth != kNotCompared) EXPECT_EQ(librtmpDepth(c.bytes), c.depth);
    }
}

TEST(RtmpInbound, AHostileIngestFailsTheConnectionWithItsReason) {
    const std::map<std::string, std::string> reasons = {
        {"an object nested 50000 deep", "refused: nested too deep"},
        {"a strict array nested 50000 deep", "refused: nested too deep"},
        {"64 chunk streams each starting a 16 MB message", "bytes of unfinished ones"},
        {"one chunk stream starting its 16 MB message 64 times", "on chunk stream 3 before its last one ended"},
        {"an unfinished message made longer", "on chunk stream 3 before its last one ended"},
        {"an _error to the connect asking to log in", "the connect was refused"},
        {"the same _error whose transaction is true", "an _error whose transaction is not a number"},
        {"the same _error whose transaction is a date of 1.0", "an _error whose transaction is not a number"},
    };
    for (const auto& a : testsupport::hostileAnswers()) {
        SCOPED_TRACE(a.what);
        testsupport::IngestDouble ingest(a.answer);
        base::LogCapture logs;
        RtmpConnection connection(ingest.url());
        EXPECT_EQ(connection.connect(), -4);
        EXPECT_FALSE(connection.linkUp());
        EXPECT_EQ(ingest.handshakes(), 1);
        EXPECT_TRUE(logs.contains(reasons.at(a.what))) << logs.joined();
    }
}

TEST(RtmpInbound, AnHonestIngestPublishes) {
    for (const auto& a : testsupport::honestAnswers()) {
        SCOPED_TRACE(a.what);
        testsupport::IngestDouble ingest(a.answer);
        base::LogCapture logs;
        RtmpConnection connection(ingest.url());
        EXPECT_EQ(connection.connect(), 0) << logs.joined();
        EXPECT_TRUE(connection.linkUp());
    }
}

// librtmp matches `_result` and `_error` to its calls by the transaction, reading whatever value stands there as a
// number: only a number can be told apart from the connect's.
TEST(RtmpInbound, ResultsAndErrorsAreMatchedToCallsOnlyByANumber) {
    using namespace wire;
    const std::string failed = char(5) + status("error", "NetStream.Failed");
    struct Case {
        const char* what;
        std::string answer;
        const char* refusal;  // null where the stream is published
    };
    const Case cases[] = {
        {"a _result to the connect whose transaction is true",
         command("_result", amfTrue(), char(5) + status("status", "NetConnection.Connect.Success")) + publishAnswer(),
         "a _result whose transaction is not a number"},
        {"an _error whose transaction is null", command("_error", std::string(1, char(5)), failed),
         "an _error whose transaction is not a number"},
        {"an _error with no transaction", command("_error", "", ""), "an _error whose transaction is not a number"},
        {"an _error to no call", publishAnswer(command("_error", amfNumber(7), failed)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::IngestDouble ingest(testsupport::answerWith(c.answer));
        base::LogCapture logs;
        RtmpConnection connection(ingest.url());
        EXPECT_EQ(connection.connect(), c.refusal ? -4 : 0) << logs.joined();
        if (c.refusal) EXPECT_TRUE(logs.contains(c.refusal)) << logs.joined();
    }
}
