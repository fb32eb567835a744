#pragma once
// The H.264 encoder for systems without a compression session: it records frames into two alternating movie
// files and reads the H.264 units back out of the growing file.
#include "RtmpLivePushSDK/livecore/Buffer.h"
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"
#include "platform/media/AssetWriter.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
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

class H264Encode : public IEncoder {
public:
    H264Encode(int frame_w, int frame_h, int fps, int bitrate);
    ~H264Encode() override;

    // data is the platform pixel buffer handle (media::PixelBuffer*).
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void setTargetBitrate(int bitrate) override;
    int targetBitrate() override { return bitrate_.load(); }

    bool parameterSetsKnown() const;
    const std::string& filePath(int slot) const { return paths_[slot & 1]; }

private:
    bool setupWriter(int slot);
    void releaseWriter(int slot);
    void swapWriters(bool force);
    void readNewData(const std::shared_ptr<IOutput>& out);
    std::shared_ptr<IOutput> liveOutput();

    int frameW_, frameH_, fps_;
    std::atomic<int> bitrate_;
    std::string paths_[2];
    mutable std::mutex mu_;  // writers, parameter sets: shared with the job queue
    std::unique_ptr<media::AssetWriter> writers_[2];
    int current_ = 0;
    Buffer sps_, pps_;
    std::deque<std::unique_ptr<Buffer>> frames_;
    size_t readPos_ = 0;
    int frameCount_ = 0;
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::unique_ptr<JobQueue> queue_;
};

} // namespace livecore::iOS
