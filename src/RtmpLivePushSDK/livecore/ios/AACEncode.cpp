/*
 * Encodes interleaved 16-bit PCM into AAC through the platform's audio converter and passes the
 * result to a weakly held output. The constructor describes both sides of the conversion, creates
 * the converter, reads its largest output packet size and builds the two-byte AudioSpecificConfig.
 * pushBuffer then cuts the input into 1024-frame windows, feeds each through inputProc and
 * fillComplexBuffer, and forwards the config once before the first encoded bytes. The converter is
 * guarded by lock_ and the output pointer by outputMu_, so bitrate changes and teardown can run
 * beside encoding.
 */
#include "RtmpLivePushSDK/livecore/ios/AACEncode.h"

namespace livecore::iOS {

namespace {

struct InputContext {
    const uint8_t* data;
    uint32_t size;
    uint32_t bytesPerFrame;
};

// Hands the converter the whole current window in one buffer and clamps the packet request to the
// frames present, one PCM frame per packet; a 4096-byte stereo window at 4 bytes a frame gives at
// most 1024.
int inputProc(media::AacConverter*, uint32_t* ioNumberDataPackets, media::AudioBufferList* ioData,
              media::AudioStreamPacketDescription**, void* userData) {
    auto* ctx = static_cast<InputContext*>(userData);
    uint32_t frames = ctx->size / ctx->bytesPerFrame;
    if (*ioNumberDataPackets > frames) *ioNumberDataPackets = frames;
    ioData->numberBuffers = 1;
    ioData->buffers[0].numberChannels = 1;
    ioData->buffers[0].dataByteSize = ctx->size;
    ioData->buffers[0].data = const_cast<uint8_t*>(ctx->data);
    return 0;
}

// Both entries name the AAC encoder, the software one listed first and the hardware one second;
// createConverter passes both.
const media::AudioClassDescription kDescriptions[2] = {
    {media::audioFormatCode("aenc"), media::kAudioFormatMPEG4AAC, media::AudioCodecManufacturer::Software},
    {media::audioFormatCode("aenc"), media::kAudioFormatMPEG4AAC, media::AudioCodecManufacturer::Hardware},
};

} // namespace

// Position of hz in the standard's sampling-frequency table, e.g. 44100 gives 4 and 8000 gives 11.
int AACEncode::sampleRateIndex(int hz) {
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000,
                                 7350};
    for (int i = 0; i < 13; ++i)
        if (kRates[i] == hz) return i;
    return -1;
}

AACEncode::AACEncode(int frequencyInHz, int channelCount, int averageBitrate) : bitrate_(averageBitrate) {
    in_.sampleRate = frequencyInHz;
    in_.formatID = media::kAudioFormatLinearPCM;
    in_.formatFlags = media::kAudioFormatFlagIsSignedInteger | media::kAudioFormatFlagIsPacked;
    in_.channelsPerFrame = uint32_t(channelCount);
    in_.framesPerPacket = 1;
    in_.bitsPerChannel = 16;
    in_.bytesPerFrame = in_.bytesPerPacket = uint32_t(2 * channelCount);

    out_.sampleRate = frequencyInHz;
    out_.formatID = media::kAudioFormatMPEG4AAC;
    out_.channelsPerFrame = uint32_t(channelCount);
    out_.framesPerPacket = kFramesPerPacket;

    std::lock_guard<std::mutex> lk(lock_);
    // Any failure below returns with bytesPerFrame_ still 0, and pushBuffer then drops every
    // buffer.
    if (!createConverter()) return;
    if (converter_->setProperty(media::AacConverter::Property::EncodeBitRate, uint32_t(averageBitrate)) != 0) return;
    uint32_t maxSize = 0;
    if (converter_->getProperty(media::AacConverter::Property::MaximumOutputPacketSize, maxSize) != 0) return;
    outputPacketMaxSize_ = maxSize;
    const int index = sampleRateIndex(frequencyInHz);
    // Rates outside the standard's table would need the escape form; such an encoder stays idle.
    if (index < 0) return;
    bytesPerFrame_ = 2 * channelCount;
    // AudioSpecificConfig: five bits of object type 2 (AAC-LC), four of frequency index, four of
    // channel count, three zero. For 44100 Hz stereo, index 4 gives 0x10|2 = 0x12 and
    // (0<<7)|(2<<3) = 0x10; for 48000 Hz stereo, index 3 gives 0x11 and 0x80|0x10 = 0x90.
    asc_[0] = uint8_t(0x10 | (index >> 1));
    asc_[1] = uint8_t(((index & 1) << 7) | ((channelCount & 0x0F) << 3));
}

AACEncode::~AACEncode() {
    // Taken so the converter is not destroyed while pushBuffer is inside fillComplexBuffer.
    std::lock_guard<std::mutex> lk(lock_);
    converter_.reset();
}

bool AACEncode::createConverter() {
    converter_.reset();
    return media::AacConverter::createSpecific(in_, out_, kDescriptions, 2, converter_) == 0 && converter_;
}

void AACEncode::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

void AACEncode::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    if (bytesPerFrame_ <= 0 || !data) return;
    // Whole windows only: stereo at 4 bytes a frame, 10000 bytes are 2500 frames, so 2 windows of
    // 4096 bytes, and the last 1808 bytes are not encoded.
    const size_t packets = size_t(int64_t(size) / bytesPerFrame_) / kFramesPerPacket;
    if (packets == 0) return;
    if (outputBuffer_.capacity() < packets * outputPacketMaxSize_) outputBuffer_.resize(packets * outputPacketMaxSize_);

    size_t written = 0;
    const uint8_t* readPos = data;
    const uint32_t windowBytes = uint32_t(kFramesPerPacket * bytesPerFrame_);
    for (size_t i = 0; i < packets; ++i) {
        media::AudioBufferList list;
        list.numberBuffers = 1;
        list.buffers[0].numberChannels = in_.channelsPerFrame;
        list.buffers[0].dataByteSize = outputPacketMaxSize_;
        list.buffers[0].data = outputBuffer_.data() + written;
        // One output packet is asked for per window; a call that yields none leaves packetCount
        // other than 1 and adds nothing.
        uint32_t packetCount = 1;
        media::AudioStreamPacketDescription desc{};
        InputContext ctx{readPos, windowBytes, uint32_t(bytesPerFrame_)};
        {
            std::lock_guard<std::mutex> lk(lock_);
            if (converter_) converter_->fillComplexBuffer(inputProc, &ctx, &packetCount, &list, &desc);
        }
        // Packets are packed back to back in outputBuffer_, so one pushBuffer downstream carries
        // every packet of this call.
        if (packetCount == 1) written += desc.dataByteSize;
        readPos += windowBytes;
    }
    outputBuffer_.setSize(written);
    if (written == 0) return;

    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    if (!out) return;
    // The config goes out once, ahead of the first encoded bytes, and only once an output is
    // attached and something was encoded.
    if (!sentConfig_) {
        out->pushBuffer(asc_.data(), asc_.size(), metadata);
        sentConfig_ = true;
    }
    out->pushBuffer(outputBuffer_.data(), written, metadata);
}

void AACEncode::setTargetBitrate(int bitrate) {
    // Compared with the rate the converter last accepted, which can differ from what was asked.
    if (bitrate == bitrate_.load()) return;
    std::lock_guard<std::mutex> lk(lock_);
    // One encoder across rate changes: a new one would start with a silent priming window again.
    if (!converter_ && !createConverter()) return;
    if (converter_->setProperty(media::AacConverter::Property::EncodeBitRate, uint32_t(bitrate)) == 0) {
        uint32_t accepted = 0;
        // What the converter reports is stored, not the request, so targetBitrate reflects the
        // rate in use.
        if (converter_->getProperty(media::AacConverter::Property::EncodeBitRate, accepted) == 0)
            bitrate_.store(int(accepted));
    }
}

} // namespace livecore::iOS
