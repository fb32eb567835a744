/*
 * Turns pixel buffers into an H.264 stream by way of movie files. Each frame is appended to the
 * current one of two asset writers, the new bytes of that file are split into length-prefixed
 * units, and whole pictures go to the output on later calls. Until the parameter sets are known,
 * the current file is finished after four frames so its avcC can be parsed. After that, the files
 * alternate every ten seconds or so, and the idle one is rebuilt on the job queue. mu_ guards the
 * writers, parameter sets and unit queue, and is taken both by pushBuffer and by the queued jobs.
 */
#include "RtmpLivePushSDK/livecore/ios/H264Encode.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace livecore::iOS {

BitReader::BitReader(const uint32_t* words, size_t count) : word(words), end(words + count) {
    current = count ? *word : 0;
}

// Takes up to n bits (capped at 32) from the top of current and moves into the next word when one
// runs dry. If the words run out, only the bits read are returned, and bitsRead counts just those.
uint32_t BitReader::readBits(int n) {
    if (n > 32) n = 32;
    uint32_t value = 0;
    int want = n;
    while (want > 0 && word < end) {
        int take = want < bitsLeft ? want : bitsLeft;
        // take == 32 is handled apart because shifting a 32-bit value by 32 is undefined in C++.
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

// Leading zeros are counted only within the current word. Then the zeros, the 1 and the suffix are
// read together as 2·zeros+1 bits: bits 011 give readBits(3) = 3 and a value of 2, and a lone 1
// gives 0.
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

// Writes the set behind its length as a 4-byte value in host byte order, unlike the big-endian
// lengths in the file.
void storeSet(Buffer& out, const uint8_t* set, size_t len) {
    out.resize(len + 4);
    std::vector<uint8_t> tmp(len + 4);
    const uint32_t n = uint32_t(len);
    std::memcpy(tmp.data(), &n, 4);
    std::memcpy(tmp.data() + 4, set, len);
    out.put(tmp.data(), tmp.size());
}
} // namespace

// Each of the three boxes is skipped by its big-endian size; the seek covers type and payload
// after the 4 size bytes just read. Only the first SPS and PPS of the first avcC are copied.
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
        // Offsets count from the 'a' of avcC, so the record starts at p+4. The SPS length sits at
        // p+10 and its bytes at p+12; the PPS length is at p+13+spsLen and its bytes at
        // p+15+spsLen (spsLen 25 puts them at p+40). Each check covers the last byte the next read
        // touches.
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
        // Comparing against the bytes left avoids overflow. For example, size 30 with a 10-byte
        // first unit leaves pos 14; a next length of 20 exceeds the 12 bytes left, so 14 is
        // returned.
        if (len > size - pos - 4) break;
        if (onUnit) onUnit(data + pos, len + 4);
        pos += 4 + len;
    }
    return pos;
}

bool H264FileReader::startsNewPicture(const uint8_t* unit, size_t size) {
    if (size < 5) return true;
    const int type = unit[4] & 0x1F;
    // Clearing the low bit maps types 0–5 to at most 4, so only those (IDR 5 included) go on to
    // the macroblock test.
    if ((type & ~1) > 4) return true;
    uint32_t words[4] = {};
    uint8_t bytes[16] = {};
    // At most 16 bytes after the NAL header are copied, which holds any code readUE accepts; short
    // units are zero-padded.
    std::memcpy(bytes, unit + 5, size - 5 < 16 ? size - 5 : 16);
    for (int i = 0; i < 4; ++i) words[i] = be32(bytes + 4 * i);
    BitReader reader(words, 4);
    // first_mb_in_slice is the slice header's first ue(v): a leading bit 1 decodes to 0 and starts
    // a picture, while 010 decodes to 1 and continues one.
    return reader.readUE() == 0;
}

} // namespace livecore::iOS

// ---- the file-writing encoder ----

#include "platform/base/AppFolders.h"

#include <filesystem>
#include <glm/mat4x4.hpp>

namespace livecore::iOS {

// A non-positive fps falls back to 30, as it sets both the time scale and the key-frame interval.
H264Encode::H264Encode(int frame_w, int frame_h, int fps, int bitrate)
    : frameW_(frame_w), frameH_(frame_h), fps_(fps > 0 ? fps : 30), bitrate_(bitrate) {
    const std::string tmp = base::AppFolders::tmp();
    paths_[0] = (std::filesystem::path(tmp) / "tmp1.mov").string();
    paths_[1] = (std::filesystem::path(tmp) / "tmp2.mov").string();
    queue_ = std::make_unique<JobQueue>("com.livecore.h264.7", 0);
    std::lock_guard<std::mutex> lk(mu_);
    // setupWriter fills writers_, which queued jobs also touch; the second writer is built only if
    // the first one could be.
    if (setupWriter(0)) setupWriter(1);
}

H264Encode::~H264Encode() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        writers_[0].reset();
        writers_[1].reset();
    }
    queue_.reset();
}

bool H264Encode::setupWriter(int slot) {
    std::error_code ec;
    std::filesystem::remove(paths_[slot], ec);
    media::AssetWriterVideoSettings settings;
    settings.width = frameW_;
    settings.height = frameH_;
    settings.averageBitRate = bitrate_.load();
    // Two seconds of frames between key frames, e.g. 60 at 30 fps.
    settings.maxKeyFrameInterval = 2 * fps_;
    settings.profileLevel = media::H264CompressionSession::kProfileLevelBaselineAuto;
    auto writer = std::make_unique<media::AssetWriter>(paths_[slot], settings, fps_);
    if (!writer->canAddInput()) {
        writers_[slot].reset();
        return false;
    }
    writer->startWriting();
    // The session starts at 0 with fps_ as time scale, so frameCount_ is each frame's time in
    // frames.
    writer->startSessionAtSourceTime({0, fps_});
    writers_[slot] = std::move(writer);
    return true;
}

void H264Encode::releaseWriter(int slot) { writers_[slot].reset(); }

void H264Encode::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

std::shared_ptr<IOutput> H264Encode::liveOutput() {
    std::lock_guard<std::mutex> lk(outputMu_);
    return output_.lock();
}

bool H264Encode::parameterSetsKnown() const {
    std::lock_guard<std::mutex> lk(mu_);
    return sps_.size() > 0 && pps_.size() > 0;
}

void H264Encode::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    auto out = liveOutput();
    std::unique_lock<std::mutex> lk(mu_);
    // 1. One access unit per call, with this call's times.
    if (!frames_.empty() && out) {
        // An IDR first unit gets the stored SPS and PPS sent before it, each in storeSet's
        // length-then-bytes form.
        if ((frames_.front()->data()[4] & 0x1F) == 5) {
            out->pushBuffer(sps_.data(), sps_.size(), metadata);
            out->pushBuffer(pps_.data(), pps_.size(), metadata);
        }
        std::vector<uint8_t> unit(frames_.front()->data(), frames_.front()->data() + frames_.front()->size());
        frames_.pop_front();
        // Later slices are joined until one begins a new picture, so a multi-slice picture leaves
        // as one buffer.
        while (!frames_.empty() &&
               !H264FileReader::startsNewPicture(frames_.front()->data(), frames_.front()->size())) {
            unit.insert(unit.end(), frames_.front()->data(), frames_.front()->data() + frames_.front()->size());
            frames_.pop_front();
        }
        out->pushBuffer(unit.data(), unit.size(), metadata);
    }
    auto& writer = writers_[current_];
    // A missing or failed writer forces a switch to the other file, and this frame is dropped.
    if (!writer || writer->status() != media::AssetWriter::kStatusWriting) {
        swapWriters(true);
        return;
    }
    // A busy writer also drops the frame, and frameCount_ does not advance, so timestamps stay
    // contiguous.
    if (!writer->isReadyForMoreMediaData()) return;
    auto* pb = reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data));
    if (!pb) return;
    pb->lockBaseAddress(true);
    writer->appendPixelBuffer(pb, {frameCount_, fps_});
    pb->unlockBaseAddress(true);
    // Bytes are read right after the append, before swapWriters may change which file is current.
    readNewData(out);
    swapWriters(false);
}

void H264Encode::readNewData(const std::shared_ptr<IOutput>& out) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(paths_[current_], ec);
    if (ec || fileSize <= readPos_) return;
    std::vector<uint8_t> bytes(fileSize - readPos_);
    FILE* f = std::fopen(paths_[current_].c_str(), "rb");
    if (!f) return;
    std::fseek(f, long(readPos_), SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    const bool known = sps_.size() > 0 && pps_.size() > 0;
    // readPos_ advances by whole units only, so a unit the writer has not finished is read again
    // on the next call.
    readPos_ += H264FileReader::walkUnits(bytes.data(), bytes.size(), [&](const uint8_t* unit, size_t n) {
        const int type = unit[4] & 0x1F;
        // Only slice units are queued, and only once parameter sets are known and an output
        // exists. SPS and PPS go out from the stored copies instead.
        if (type <= 5 && known && out) {
            auto b = std::make_unique<Buffer>(n);
            b->put(unit, n);
            frames_.push_back(std::move(b));
        }
    });
}

void H264Encode::swapWriters(bool force) {
    const bool known = sps_.size() > 0 && pps_.size() > 0;
    bool due = false;
    // The post-increment counts the frame just appended: at 30 fps the check first passes at 301,
    // after 302 frames are in the file.
    if (!force) due = frameCount_++ > 10 * fps_ && known;
    const int old = current_;
    if (force || due) {
        current_ ^= 1;
        frameCount_ = 0;
        // The new current file is read from where its media data starts; the job rebuilding the
        // old writer takes mu_ itself.
        readPos_ = H264FileReader::kMediaDataStart;
        queue_->enqueue([this, old] {
            std::lock_guard<std::mutex> lk(mu_);
            releaseWriter(old);
            setupWriter(old);
        });
    } else if (!known && frameCount_ >= 4) {
        const int frames = frameCount_;
        current_ ^= 1;
        frameCount_ = 0;
        readPos_ = H264FileReader::kMediaDataStart;
        queue_->enqueue([this, old, frames] {
            std::lock_guard<std::mutex> lk(mu_);
            if (auto& w = writers_[old]) {
                w->endSessionAtSourceTime({frames, fps_});
                // Finishing the old file lets its avcC be parsed into sps_ and pps_ from the
                // completion.
                w->finishWriting([&] { H264FileReader::readParameterSets(paths_[old], sps_, pps_); });
            }
            releaseWriter(old);
            setupWriter(old);
        });
    }
}

// The bitrate is stored first because setupWriter reads it. The spare writer is rebuilt with it,
// and the forced swap makes that writer current while the old one is rebuilt on the queue.
void H264Encode::setTargetBitrate(int bitrate) {
    bitrate_.store(bitrate);
    std::lock_guard<std::mutex> lk(mu_);
    const int spare = current_ ^ 1;
    releaseWriter(spare);
    setupWriter(spare);
    swapWriters(true);
}

} // namespace livecore::iOS
