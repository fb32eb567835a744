/*
 * Provides the pieces the pipeline tests share. Capture records each body pushed to it, and
 * FlvFile writes packetizer bodies to a file so that ffprobe and ffmpeg can judge them. paintFrame
 * and tone produce the input frames. run, probe, decodeErrors and decodingTimeFault drive the
 * command-line tools and reduce their output to strings that the tests compare. TempDir supplies a
 * scratch folder and deletes it on destruction.
 */
#pragma once
// Shared pieces of the pipeline tests: a recording sink, synthetic frames and tones, and ffprobe/ffmpeg runs.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/PixelBuffer.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace pipelinetest {

// Keeps a copy of every buffer pushed to it.
class Capture : public livecore::IOutput {
public:
    // The RTMP fields stay zero or false unless the metadata pushed was RtmpPacketMetadata.
    struct Item {
        std::vector<uint8_t> data;
        double pts = 0, dts = 0;
        int32_t tag = 0;
        int timestamp = 0;
        int msgType = 0;
        int streamTag = 0;
        bool keyFrame = false;
    };
    void pushBuffer(const uint8_t* data, size_t size, livecore::IMetadata& md) override {
        Item it;
        it.data.assign(data, data + size);
        it.pts = md.pts;
        it.dts = md.dts;
        it.tag = md.type();
        if (auto* r = dynamic_cast<livecore::RtmpPacketMetadata*>(&md)) {
            it.timestamp = r->getData<livecore::kRtmpMetadataTimestamp>();
            it.msgType = r->getData<livecore::kRtmpMetadataMsgTypeId>();
            it.streamTag = r->getData<livecore::kRtmpMetadataStreamTag>();
            it.keyFrame = r->getData<livecore::kRtmpMetadataIsKeyframe>();
        }
        // The lock guards only the append, so a test thread can read items() while a pipeline
        // thread pushes.
        std::lock_guard<std::mutex> lk(mu_);
        items_.push_back(std::move(it));
    }
    // Returns a copy, so the caller can index into it after the lock is released.
    std::vector<Item> items() const {
        std::lock_guard<std::mutex> lk(mu_);
        return items_;
    }
    void clear() {
        std::lock_guard<std::mutex> lk(mu_);
        items_.clear();
    }

private:
    // Declared mutable so that the const items() can lock it.
    mutable std::mutex mu_;
    std::vector<Item> items_;
};

// A moving BGRA test pattern.
inline void paintFrame(media::PixelBuffer* pb, int index) {
    // Rows are reached through bytesPerRow, which may exceed width * 4. Every pixel is written as
    // 4 bytes.
    auto* base = static_cast<uint8_t*>(pb->baseAddress());
    for (int y = 0; y < pb->height(); ++y) {
        uint8_t* row = base + y * pb->bytesPerRow();
        for (int x = 0; x < pb->width(); ++x) {
            // Each frame index shifts the pattern so that consecutive frames differ. For example,
            // pixel (0,0) of frame 1 gets B=4, G=2, R=1, A=255.
            row[4 * x + 0] = uint8_t((x + index * 4) & 0xFF);
            row[4 * x + 1] = uint8_t((y + index * 2) & 0xFF);
            row[4 * x + 2] = uint8_t(((x ^ y) + index) & 0xFF);
            row[4 * x + 3] = 0xFF;
        }
    }
}

// Interleaved signed 16-bit stereo tone; `startFrame` keeps the phase across windows.
inline std::vector<uint8_t> tone(int frames, int channels, int rate, long startFrame, double hz = 440) {
    // Allocates two bytes per sample per channel; 1024 stereo frames take 4096 bytes.
    std::vector<uint8_t> out(size_t(frames) * channels * 2);
    auto* s = reinterpret_cast<int16_t*>(out.data());
    for (int i = 0; i < frames; ++i) {
        // The sample is taken at absolute frame startFrame + i, so a window that starts where the
        // last one ended continues the sine without a jump. The same value goes to every channel.
        int16_t v = int16_t(8000 * std::sin(2 * M_PI * hz * double(startFrame + i) / rate));
        for (int c = 0; c < channels; ++c) s[i * channels + c] = v;
    }
    return out;
}

// Runs a shell command; returns its standard output (and error when asked).
inline std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // If popen fails, the result is an empty string, the same as a command that printed nothing.
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

inline std::string probe(const std::string& path, const std::string& entries) {
    // Produces key=value lines, with errors merged in through 2>&1, so a missing file shows up in
    // the returned text.
    return run("ffprobe -v error " + entries + " -of default=noprint_wrappers=1 '" + path + "' 2>&1");
}

// What a full decode reports; empty when every frame decodes.
inline std::string decodeErrors(const std::string& path) {
    // Decodes every packet into the null muxer. At -v error, anything printed is a decode error.
    return run("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1");
}

// The first place where a track's decoding times stop rising ("" when every track rises throughout).
inline std::string decodingTimeFault(const std::string& path) {
    const std::string packets =
        run("ffprobe -v error -show_entries packet=stream_index,dts -of csv=p=0 '" + path + "' 2>&1");
    // Holds the last dts seen for each stream index; packets of different streams may interleave
    // freely.
    std::map<int, long> last;
    std::istringstream in(packets);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        int stream = 0;
        long dts = 0;
        if (line.empty()) continue;
        if (std::sscanf(line.c_str(), "%d,%ld", &stream, &dts) != 2) return "unreadable line: " + line;
        ++count;
        auto it = last.find(stream);
        // A repeated dts also counts as a fault. For example, 33 followed by 33 on stream 0
        // returns "stream 0 goes from 33 to 33 at packet N".
        if (it != last.end() && dts <= it->second)
            return "stream " + std::to_string(stream) + " goes from " + std::to_string(it->second) + " to " +
                   std::to_string(dts) + " at packet " + std::to_string(count);
        last[stream] = dts;
    }
    // A file with no packets is reported as a fault rather than passing.
    return count ? "" : "no packets";
}

} // namespace pipelinetest

namespace pipelinetest {

// Writes FLV tags from packetizer bodies, so the CLI tools can judge what the packetizers made.
class FlvFile : public livecore::IOutput {
public:
    explicit FlvFile(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) {
        // Holds the FLV signature, version 1, flags 5 (audio and video present), a 9-byte header
        // size, and a zero first previous-tag-size.
        const uint8_t header[13] = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
        if (f_) std::fwrite(header, 1, sizeof header, f_);
    }
    ~FlvFile() override { close(); }
    // Nulls f_ after closing, so the destructor's second call does nothing.
    void close() {
        if (f_) std::fclose(f_);
        f_ = nullptr;
    }
    void pushBuffer(const uint8_t* data, size_t size, livecore::IMetadata& md) override {
        auto* r = dynamic_cast<livecore::RtmpPacketMetadata*>(&md);
        if (!f_ || !r) return;
        const uint32_t ts = uint32_t(r->getData<livecore::kRtmpMetadataTimestamp>());
        // The tag header is the message type, a 24-bit body size, the low 24 bits of the
        // timestamp, its high byte as the extended byte, and a zero 3-byte stream id.
        const uint8_t tag[11] = {r->getData<livecore::kRtmpMetadataMsgTypeId>(),
                                 uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                                 uint8_t(ts >> 16), uint8_t(ts >> 8), uint8_t(ts), uint8_t(ts >> 24), 0, 0, 0};
        // The trailer repeats the tag's full length, which is the 11-byte header plus the body; a
        // 4-byte body gives 15.
        const uint32_t prev = uint32_t(size + 11);
        const uint8_t prevBytes[4] = {uint8_t(prev >> 24), uint8_t(prev >> 16), uint8_t(prev >> 8), uint8_t(prev)};
        std::fwrite(tag, 1, 11, f_);
        std::fwrite(data, 1, size, f_);
        std::fwrite(prevBytes, 1, 4, f_);
    }

private:
    FILE* f_;
};

// A fresh temporary folder, removed with its contents.
struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/quibra-pipeline-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        // If mkdtemp fails, the path falls back to /tmp itself, which the destructor then leaves
        // in place.
        path = made ? made : "/tmp";
    }
    ~TempDir() {
        if (path != "/tmp") run("rm -rf '" + path + "'");
    }
};

} // namespace pipelinetest
