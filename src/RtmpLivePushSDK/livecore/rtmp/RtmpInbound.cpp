#include "RtmpLivePushSDK/livecore/rtmp/RtmpInbound.h"

#include "platform/base/Log.h"

#include <librtmp/rtmp.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace livecore {

namespace {

uint32_t bigEndian(const uint8_t* p, int n) {
    uint32_t v = 0;
    while (n--) v = (v << 8) | *p++;
    return v;
}

enum Marker : uint8_t {
    kNumber = 0,
    kBoolean = 1,
    kString = 2,
    kObject = 3,
    kNull = 5,
    kUndefined = 6,
    kEcmaArray = 8,
    kStrictArray = 10,
    kDate = 11,
    kLongString = 12,
    kUnsupported = 13,
    kXmlDocument = 15,
    kAvmPlus = 17,
};

void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    base::log(std::string("RTMP ingest: ") + buf);
}

// Makes at least n bytes of the ingest's data wait unread in librtmp's socket buffer, where its own reads take
// them from.
bool buffered(RTMP* r, int n) {
    RTMPSockBuf& sb = r->m_sb;
    while (sb.sb_size < n) {
        if (sb.sb_start != sb.sb_buf) {
            std::memmove(sb.sb_buf, sb.sb_start, size_t(sb.sb_size));
            sb.sb_start = sb.sb_buf;
        }
        if (RTMPSockBuf_Fill(&sb) < 1) return false;
    }
    return true;
}

// The next chunk's stream and format, and the length its message declares when it starts one (formats 0 and 1).
struct ChunkHeader {
    int channel = 0;
    int format = 0;
    uint32_t declared = 0;
};

bool peekChunkHeader(RTMP* r, ChunkHeader& h) {
    if (!buffered(r, 1)) return false;
    const uint8_t first = uint8_t(r->m_sb.sb_start[0]);
    h.format = first >> 6;
    const int id = first & 0x3f;
    const int basic = id == 0 ? 2 : id == 1 ? 3 : 1;
    if (!buffered(r, basic + (h.format <= 1 ? 6 : 0))) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(r->m_sb.sb_start);
    h.channel = id == 0 ? 64 + p[1] : id == 1 ? 64 + p[1] + (p[2] << 8) : id;
    h.declared = h.format <= 1 ? bigEndian(p + basic + 3, 3) : 0;
    return true;
}

// What a command answers, as librtmp matches it to its calls: `_result` and `_error` by their transaction, which it
// reads as a number whatever value stands there (a boolean, a date, or the leftovers of a null).
enum class Answer { kNone, kNotANumber, kToTheConnect };

Answer answers(RTMP* r, const uint8_t* body, size_t size, const char** said) {
    static const struct {
        const char* name;
        const char* said;
    } kMatched[] = {{"_result", "a _result"}, {"_error", "an _error"}};
    if (size < 3 || body[0] != kString) return Answer::kNone;
    const size_t n = bigEndian(body + 1, 2);
    const auto matched = std::find_if(std::begin(kMatched), std::end(kMatched), [&](const auto& m) {
        return size - 3 >= n && std::strlen(m.name) == n && std::memcmp(body + 3, m.name, n) == 0;
    });
    if (matched == std::end(kMatched)) return Answer::kNone;
    *said = matched->said;
    if (size - 3 - n < 9 || body[3 + n] != kNumber) return Answer::kNotANumber;
    // Only an `_error` to the connect: librtmp would take it for a log-in challenge and connect again from inside
    // its handling, reading with its own loop.
    if (matched != kMatched + 1) return Answer::kNone;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | body[4 + n + i];
    double txn;
    std::memcpy(&txn, &bits, sizeof txn);
    // As librtmp's cast turns it into its int.
    const int num = txn >= -2147483648.0 && txn < 2147483648.0 ? int(txn) : INT_MIN;
    for (int i = 0; i < r->m_numCalls; ++i) {
        const AVal& call = r->m_methodCalls[i].name;
        if (r->m_methodCalls[i].num == num && call.av_len == 7 && std::memcmp(call.av_val, "connect", 7) == 0)
            return Answer::kToTheConnect;
    }
    return Answer::kNone;
}

// An Abort names a chunk stream whose unfinished message the ingest gave up: its next one starts afresh.
void abortMessage(RTMP* r, const uint8_t* body, size_t size, uint64_t& unfinished) {
    if (size < 4) return;
    const uint32_t channel = bigEndian(body, 4);
    if (channel >= uint32_t(r->m_channelsAllocatedIn) || !r->m_vecChannelsIn[channel]) return;
    RTMPPacket* held = r->m_vecChannelsIn[channel];
    if (!held->m_body) return;
    unfinished -= held->m_nBodySize;
    RTMPPacket_Free(held);
    held->m_nBytesRead = 0;
}

// librtmp logs strings of a command with %s as if they ended in a zero: the body it gets has one after its end.
bool terminatedCopy(RTMPPacket& packet) {
    RTMPPacket copy = packet;
    if (!RTMPPacket_Alloc(&copy, packet.m_nBodySize + 1)) return false;
    std::memcpy(copy.m_body, packet.m_body, packet.m_nBodySize);
    copy.m_body[packet.m_nBodySize] = 0;
    RTMPPacket_Free(&packet);
    packet = copy;
    return true;
}

} // namespace

bool amfDecodable(const uint8_t* d, size_t size, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // levels[0] is the run of values at the top, which ends as an object does.
    struct Level {
        bool array;
        uint32_t left;  // a strict array's values still to come
    } levels[kMaxAmfNesting + 1];
    int depth = 0;
    levels[0] = {false, 0};
    size_t at = 0;
    for (;;) {
        Level& level = levels[depth];
        if (level.array) {
            if (level.left == 0) {
                --depth;
                continue;
            }
            --level.left;
        } else {
            // librtmp ends an object at the end marker or at the end of the bytes; a strict array around it still
            // wants its values.
            if (at >= size) {
                if (depth == 0) return true;
                --depth;
                continue;
            }
            if (size - at >= 3 && bigEndian(d + at, 3) == 9) {
                if (depth == 0) return true;
                at += 3;
                --depth;
                continue;
            }
            if (depth > 0) {
                // librtmp wants a name's length and at least two more bytes.
                if (size - at < 4 || size - at - 2 < bigEndian(d + at, 2)) return refuse("a name cut short");
                at += 2 + bigEndian(d + at, 2);
            }
        }
        if (at >= size) return refuse("a value missing");
        const uint8_t marker = d[at++];
        const size_t left = size - at;
        uint64_t skip = 0;
        switch (marker) {
        case kNumber: skip = 8; break;
        case kBoolean: skip = 1; break;
        case kDate: skip = 10; break;
        case kString: skip = left < 2 ? 2 : 2 + uint64_t(bigEndian(d + at, 2)); break;
        case kLongString:
        case kXmlDocument: skip = left < 4 ? 4 : 4 + uint64_t(bigEndian(d + at, 4)); break;
        case kNull:
        case kUndefined:
        case kUnsupported: break;
        case kObject:
        case kEcmaArray:
        case kStrictArray: {
            uint32_t count = 0;
            if (marker != kObject) {
                if (left < 4) return refuse("a count cut short");
                count = bigEndian(d + at, 4);
                at += 4;
            }
            if (depth == kMaxAmfNesting) return refuse("nested too deep");
            // librtmp takes the count as a signed int: a negative one holds no values.
            levels[++depth] = {marker == kStrictArray, count > 0x7fffffffu ? 0 : count};
            continue;
        }
        case kAvmPlus: return refuse("AMF3 values");
        // librtmp gives up the whole command at a type it does not read, and loses what it had decoded of it.
        default: return refuse("a value of a type librtmp does not read");
        }
        if (left < skip) return refuse("a value cut short");
        at += size_t(skip);
    }
}

bool readUntilPublished(RTMP* r) {
    // Plain or TLS framing only: the chunk headers are looked at in librtmp's socket buffer.
    if (r->Link.protocol & (RTMP_FEATURE_HTTP | RTMP_FEATURE_ENC)) {
        logLine("only rtmp:// and rtmps:// are read");
        return false;
    }
    r->m_mediaChannel = 0;
    uint64_t unfinished = 0;
    while (!r->m_bPlaying && RTMP_IsConnected(r)) {
        ChunkHeader h;
        if (!peekChunkHeader(r, h)) return false;
        RTMPPacket* held = h.channel < r->m_channelsAllocatedIn ? r->m_vecChannelsIn[h.channel] : nullptr;
        const bool continues = held && held->m_body;
        // librtmp would write the new message into the old one's body, sized for the old length.
        if (continues && h.format <= 1) {
            logLine("a new message on chunk stream %d before its last one ended", h.channel);
            return false;
        }
        const uint32_t size = h.format <= 1 ? h.declared : held ? held->m_nBodySize : 0;
        const bool starts = !continues && size > 0;
        if (starts && unfinished + size > kMaxUnfinishedBytes) {
            logLine("a message of %u bytes on chunk stream %d over %llu bytes of unfinished ones", size, h.channel,
                    (unsigned long long)unfinished);
            return false;
        }
        RTMPPacket packet{};
        if (!RTMP_ReadPacket(r, &packet)) {
            // A body librtmp allocated for this call is not in its tables yet.
            if (starts) RTMPPacket_Free(&packet);
            return false;
        }
        const bool ready = RTMPPacket_IsReady(&packet);
        if (starts && !ready) unfinished += size;
        if (continues && ready) unfinished -= size;
        if (!ready || packet.m_nBodySize == 0) continue;

        const auto* body = reinterpret_cast<const uint8_t*>(packet.m_body);
        size_t length = packet.m_nBodySize;
        // What librtmp does with a publisher's messages. Whatever it only logs, or decodes for a player (media,
        // metadata, shared objects, aggregates), is dropped here; the rest reaches it only whole.
        bool pass = false;
        switch (packet.m_packetType) {
        case RTMP_PACKET_TYPE_CHUNK_SIZE:
        case RTMP_PACKET_TYPE_CONTROL: pass = true; break;  // both look at the length
        case 0x02: abortMessage(r, body, length, unfinished); break;
        case RTMP_PACKET_TYPE_SERVER_BW:
        case RTMP_PACKET_TYPE_CLIENT_BW: pass = length >= 4; break;  // read as four bytes whatever the length
        case RTMP_PACKET_TYPE_FLEX_MESSAGE:
            // librtmp decodes it from its second byte on, without looking at the length.
            if (length < 2) break;
            ++body;
            --length;
            [[fallthrough]];
        case RTMP_PACKET_TYPE_INVOKE: {
            std::string why;
            if (!amfDecodable(body, length, &why)) {
                logLine("a command of %zu bytes refused: %s", length, why.c_str());
                RTMPPacket_Free(&packet);
                return false;
            }
            const char* said = nullptr;
            const Answer answer = answers(r, body, length, &said);
            if (answer != Answer::kNone) {
                if (answer == Answer::kNotANumber)
                    logLine("%s whose transaction is not a number", said);
                else
                    logLine("the connect was refused");
                RTMPPacket_Free(&packet);
                return false;
            }
            pass = terminatedCopy(packet);
            break;
        }
        default: break;
        }
        // librtmp may close the link in its handling (a refused publish); its tables go with it.
        if (pass) RTMP_ClientPacket(r, &packet);
        RTMPPacket_Free(&packet);
    }
    return r->m_bPlaying;
}

} // namespace livecore
