#include "RtmpLivePushSDK/livecore/ios/H264Encode.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace livecore::iOS {

BitReader::BitReader(const uint32_t* words, size_t count) : word(words), end(words + count) {
    current = count ? *word : 0;
}

uint32_t BitReader::readBits(int n) {
    if (n > 32) n = 32;
    uint32_t value = 0;
    int want = n;
    while (want > 0 && word < end) {
        int take = want < bitsLeft ? want : bitsLeft;
        uint32_t bits = take == 32 ? current : (current >> (32 - take));
        value = take == 32 ? bits : ((value << take) | bits);
        current = take == 32 ? 0 : (current << take);
        bitsLeft -= take;
        want -= take;
        if (bitsLeft == 0) {
            ++word;
            bitsLeft = 32;
            current = word < end ? *word : 0;
        }
    }
    bitsRead += n - want;
    lastSize = n;
    return value;
}

uint32_t BitReader::readUE() {
    int zeros = 0;
    // Leading zeros of what is left of the current word.
    while (zeros < bitsLeft && !(current & (0x80000000u >> zeros))) ++zeros;
    if (zeros >= 16) return 0;  // longer codes cannot start a slice header here
    return readBits(2 * zeros + 1) - 1;
}

namespace {
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

void storeSet(Buffer& out, const uint8_t* set, size_t len) {
    out.resize(len + 4);
    std::vector<uint8_t> tmp(len + 4);
    const uint32_t n = uint32_t(len);
    std::memcpy(tmp.data(), &n, 4);
    std::memcpy(tmp.data() + 4, set, len);
    out.put(tmp.data(), tmp.size());
}
} // namespace

bool H264FileReader::readParameterSets(const std::string& path, Buffer& sps, Buffer& pps) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (int box = 0; box < 3; ++box) {
        uint8_t size[4];
        if (!in.read(reinterpret_cast<char*>(size), 4)) return false;
        const uint32_t n = be32(size);
        if (n < 8) return false;  // 64-bit or open-ended boxes are not written by the movie writer
        in.seekg(n - 4, std::ios::cur);
    }
    std::vector<uint8_t> rest((std::istreambuf_iterator<char>(in)), {});
    for (size_t i = 0; i + 4 <= rest.size(); ++i) {
        if (std::memcmp(rest.data() + i, "avcC", 4) != 0) continue;
        const uint8_t* p = rest.data() + i;
        const size_t avail = rest.size() - i;
        if (avail < 12) return false;
        const size_t spsLen = be16(p + 10);
        if (avail < 15 + spsLen) return false;
        const size_t ppsLen = be16(p + 13 + spsLen);
        if (avail < 15 + spsLen + ppsLen) return false;
        storeSet(sps, p + 12, spsLen);
        storeSet(pps, p + 15 + spsLen, ppsLen);
        return true;
    }
    return false;
}

size_t H264FileReader::walkUnits(const uint8_t* data, size_t size,
                                 const std::function<void(const uint8_t*, size_t)>& onUnit) {
    size_t pos = 0;
    while (pos + 4 <= size) {
        const size_t len = be32(data + pos);
        if (len > size - pos - 4) break;
        if (onUnit) onUnit(data + pos, len + 4);
        pos += 4 + len;
    }
    return pos;
}

bool H264FileReader::startsNewPicture(const uint8_t* unit, size_t size) {
    if (size < 5) return true;
    const int type = unit[4] & 0x1F;
    if ((type & ~1) > 4) return true;
    uint32_t words[4] = {};
    uint8_t bytes[16] = {};
    std::memcpy(bytes, unit + 5, size - 5 < 16 ? size - 5 : 16);
    for (int i = 0; i < 4; ++i) words[i] = be32(bytes + 4 * i);
    BitReader reader(words, 4);
    return reader.readUE() == 0;
}

} // namespace livecore::iOS
