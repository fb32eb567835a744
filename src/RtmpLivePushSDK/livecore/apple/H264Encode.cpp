/*
 * Wraps the platform H.264 compression session as an encoder. The constructor builds and
 * configures the session, and pushBuffer feeds it pixel-buffer handles stamped in milliseconds.
 * The session's callback, compressionSessionOutput, turns each encoded sample into one or more
 * buffers for the current output. lock_ serialises use of the session across setup, encoding and
 * bitrate changes. outputMu_ only guards the weak output reference, which is copied out before any
 * call downstream.
 */
#include "RtmpLivePushSDK/livecore/apple/H264Encode.h"

#include <glm/mat4x4.hpp>

#include <cstring>
#include <vector>

namespace livecore::Apple {

using media::H264CompressionSession;
using Property = H264CompressionSession::Property;

// If session creation fails the object is still built, but without a session; pushBuffer then
// drops frames and setTargetBitrate only records the value.
H264Encode::H264Encode(int frame_w, int frame_h, int fps, int bitrate, bool useBaseline, int ctsOffset)
    : frameW_(frame_w), frameH_(frame_h), fps_(fps), bitrate_(bitrate), ctsOffset_(ctsOffset),
      useBaseline_(useBaseline) {
    setupCompressionSession(useBaseline);
}

// The session's output callback captures this, so the session is invalidated and released here,
// while the encoder is still whole.
H264Encode::~H264Encode() {
    if (session_) session_->invalidate();
    session_.reset();
}

void H264Encode::setupCompressionSession(bool useBaseline) {
    std::lock_guard<std::mutex> lk(lock_);
    H264CompressionSession::SourceAttributes attrs;
    attrs.pixelFormat = media::kPixelFormat32BGRA;
    attrs.width = frameW_;
    attrs.height = frameH_;
    attrs.openGLESCompatible = true;
    std::unique_ptr<H264CompressionSession> s;
    int err = H264CompressionSession::create(
        frameW_, frameH_, media::kCodecTypeH264, attrs,
        [this](int, uint32_t, const media::EncodedSample* sample) { compressionSessionOutput(sample); }, s);
    // On failure session_ stays empty and none of the properties below are applied.
    if (err != H264CompressionSession::kOK) return;
    session_ = std::move(s);

    // Each property is set only if every one before it succeeded. The key frame interval is two
    // seconds' worth of frames, e.g. 60 at 30 fps.
    err = session_->setProperty(Property::MaxKeyFrameInterval, fps_ * 2);
    if (err == 0) err = session_->setProperty(Property::ExpectedFrameRate, fps_);
    // Baseline profile has no B-frames, so frame reordering is allowed only for main profile.
    if (err == 0) err = session_->setProperty(Property::AllowFrameReordering, !useBaseline);
    if (err == 0) err = session_->setProperty(Property::AverageBitRate, bitrate_.load());
    if (err == 0) err = session_->setProperty(Property::RealTime, true);
    if (err == 0)
        err = session_->setProperty(Property::ProfileLevel, useBaseline
                                                                ? H264CompressionSession::kProfileLevelBaselineAuto
                                                                : H264CompressionSession::kProfileLevelMainAuto);
    // CABAC is a main-profile tool, so it is requested only then; the result of this call is not
    // checked.
    if (!useBaseline)
        session_->setProperty(Property::H264EntropyMode, H264CompressionSession::kEntropyModeCABAC);
    if (err == 0) session_->prepareToEncodeFrames();
}

void H264Encode::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

void H264Encode::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    if (!session_) return;
    std::lock_guard<std::mutex> lk(lock_);
    auto* pixelBuffer = reinterpret_cast<media::PixelBuffer*>(const_cast<uint8_t*>(data));
    // The timescale is 1000, so metadata.pts is read as milliseconds, shifted by ctsOffset_ and
    // truncated to whole units: pts 1000.7 with offset 200 gives 1200/1000 s. Each frame lasts one
    // fps-th of a second, and an fps of 0 is taken as 1.
    media::SampleTime pts = media::makeSampleTime(int64_t(metadata.pts + ctsOffset_), 1000);
    media::SampleTime duration = media::makeSampleTime(1, fps_ > 0 ? fps_ : 1);
    session_->encodeFrame(pixelBuffer, pts, duration);
}

void H264Encode::compressionSessionOutput(const media::EncodedSample* sample) {
    // The platform may report a dropped or failed frame without a sample.
    if (!sample) return;
    double pts = double(sample->presentationTime().value);
    // Never a negative decoding time: the stream's timestamps start at 0.
    double dts = double(std::max<int64_t>(0, sample->decodeTime().value));
    // An attached sample that depends on no others is a key frame. Its first two parameter sets go
    // out before it, each as its own buffer with the frame's timestamps and a 4-byte prefix that
    // counts itself, e.g. a 20-byte set becomes 24 bytes headed by 24.
    if (sample->hasAttachments() && !sample->dependsOnOthers()) {
        for (size_t i = 0; i < 2; ++i) {
            const uint8_t* ps = nullptr;
            size_t psSize = 0;
            // A missing or empty set is skipped without ending the loop.
            if (!sample->parameterSetAtIndex(i, &ps, &psSize) || !ps || !psSize) continue;
            std::vector<uint8_t> buf(psSize + 4);
            uint32_t total = uint32_t(psSize + 4);
            std::memcpy(buf.data(), &total, 4);  // native order; readers skip it
            std::memcpy(buf.data() + 4, ps, psSize);
            pushOut(buf.data(), buf.size(), pts, dts);
        }
    }
    pushOut(sample->data(), sample->size(), pts, dts);
}

void H264Encode::pushOut(const uint8_t* data, size_t size, double pts, double dts) {
    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    // Null or empty data never reaches the output, and with no live output the sample is dropped.
    if (!out || !data || !size) return;
    // The encoded stream is sent as the bottom layer (z 0) with the identity matrix and no
    // blending.
    VideoLayerMetadata md(pts, dts);
    md.setData<kVideoMetadataZIndex>(0);
    md.setData<kVideoMetadataMatrix>(glm::mat4(1.f));
    md.setData<kVideoMetadataBlends>(false);
    out->pushBuffer(data, size, md);
}

void H264Encode::setTargetBitrate(int bitrate) {
    if (bitrate == bitrate_.load()) return;
    bitrate_.store(bitrate);
    if (!session_) return;
    std::lock_guard<std::mutex> lk(lock_);
    // After a successful set, the session's own value is read back, so targetBitrate reports what
    // the session actually holds.
    if (session_->setProperty(Property::AverageBitRate, bitrate) == 0) {
        base::Value v;
        if (session_->copyProperty(Property::AverageBitRate, v) == 0 && v.is_number())
            bitrate_.store(int(v.get<double>()));
    }
    // The limit is given in bytes over a one-second window: 800000 bit/s gives {100000, 1}. It is
    // applied even when the average-rate call failed.
    session_->setProperty(Property::DataRateLimits, base::Value::array({bitrate / 8, 1}));
}

int H264Encode::targetBitrate() { return bitrate_.load(); }

} // namespace livecore::Apple
