#pragma once
// Pieces of the file-writing H.264 encoder for systems without a compression session: it records frames into
// alternating movie files and reads the H.264 units back out of the growing file. The movie writer itself is a
// platform service this build does not have, so only the file-side logic lives here: finding the parameter sets
// in a finished movie, walking length-prefixed units, and telling where a new picture starts.
#include "RtmpLivePushSDK/livecore/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace livecore::iOS {

// Reads bits from 32-bit words, most significant bit first.
struct BitReader {
    const uint32_t* word = nullptr;
    int bitsLeft = 32;  // in *word
    uint32_t current = 0;
    int bitsRead = 0;
    int lastSize = 0;
    const uint32_t* end = nullptr;

    BitReader(const uint32_t* words, size_t count);
    uint32_t readBits(int n);
    // Unsigned exp-Golomb value (ue(v)).
    uint32_t readUE();
};

class H264FileReader {
public:
    // Where media data starts in the movie files the writer produces.
    static constexpr size_t kMediaDataStart = 36;

    // Finds "avcC" after the first three top-level boxes; stores each set behind 4 bytes holding its length
    // (little-endian). False when the file or the record is missing or cut short.
    static bool readParameterSets(const std::string& path, Buffer& sps, Buffer& pps);

    // Walks whole length-prefixed units (4-byte big-endian length); returns the bytes walked. A unit cut short is
    // left for the next read.
    static size_t walkUnits(const uint8_t* data, size_t size,
                            const std::function<void(const uint8_t* unit, size_t size)>& onUnit);

    // For a unit with its 4-byte prefix: true when it begins a new picture (non-slice units always do; a slice
    // does when its first macroblock is 0).
    static bool startsNewPicture(const uint8_t* unit, size_t size);
};

} // namespace livecore::iOS
