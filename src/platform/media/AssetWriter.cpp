/*
 * Writes one H.264 video track into a QuickTime movie file. startWriting configures and opens an
 * H264CompressionSession and the libavformat "mov" output, and appendPixelBuffer feeds frames to
 * that session. The session's output callback hands each encoded sample to writeSample during the
 * same encodeFrame call. The first sample's SPS and PPS build the avcC record and the file header,
 * and each sample then becomes one packet flushed to disk. Status moves from unknown to writing,
 * then to completed in finishWriting or to failed on any encoder or muxer error.
 */
#include "platform/media/AssetWriter.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace media {

// Owns the encoder session and the muxer state; the session's callback writes through fmt and
// stream, so the session is torn down before them.
struct AssetWriter::Impl {
    std::unique_ptr<H264CompressionSession> session;
    AVFormatContext* fmt = nullptr;
    AVStream* stream = nullptr;
    bool headerWritten = false;
    SampleTime origin{0, 1};

    // Closing without a trailer leaves a started file as it is on disk.
    ~Impl() { close(false); }
    // Safe to call repeatedly: each resource is released only when present and the pointers are
    // cleared afterwards.
    void close(bool trailer) {
        // Invalidating first stops any further callbacks into writeSample while the muxer is being
        // freed.
        if (session) session->invalidate();
        session.reset();
        if (fmt) {
            // av_write_trailer needs a written header, which exists only once a first sample
            // arrived.
            if (trailer && headerWritten) av_write_trailer(fmt);
            if (fmt->pb) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        fmt = nullptr;
        stream = nullptr;
    }
};

// A non-positive frame rate falls back to 30, so the frame duration {1, frameRate_} never has a
// zero scale.
AssetWriter::AssetWriter(const std::string& path, const AssetWriterVideoSettings& settings, int frameRate)
    : impl_(new Impl), path_(path), settings_(settings), frameRate_(frameRate > 0 ? frameRate : 30) {}

AssetWriter::~AssetWriter() = default;

// Inputs can be set up only before writing starts, and only with positive even sizes, the same
// sizes the encoder's 4:2:0 conversion accepts.
bool AssetWriter::canAddInput() const {
    return status_ == kStatusUnknown && settings_.width > 0 && settings_.height > 0 && settings_.width % 2 == 0 &&
           settings_.height % 2 == 0;
}

bool AssetWriter::startWriting() {
    if (!canAddInput()) return false;
    auto& d = *impl_;
    H264CompressionSession::SourceAttributes attrs;
    attrs.width = settings_.width;
    attrs.height = settings_.height;
    // The callback runs synchronously inside encodeFrame, on the thread that appends, with the
    // session's mutex held.
    int rc = H264CompressionSession::create(
        settings_.width, settings_.height, kCodecTypeH264, attrs,
        [this](int, uint32_t, const EncodedSample* s) {
            if (s) writeSample(*s);
        },
        d.session);
    using P = H264CompressionSession::Property;
    // Each step runs only while rc is still 0, so the first failing property skips the rest and
    // leads to the cleanup below.
    if (rc == 0 && settings_.averageBitRate > 0) rc = d.session->setProperty(P::AverageBitRate, settings_.averageBitRate);
    if (rc == 0 && settings_.maxKeyFrameInterval > 0)
        rc = d.session->setProperty(P::MaxKeyFrameInterval, settings_.maxKeyFrameInterval);
    if (rc == 0) rc = d.session->setProperty(P::ExpectedFrameRate, frameRate_);
    if (rc == 0) rc = d.session->setProperty(P::AllowFrameReordering, false);
    if (rc == 0) rc = d.session->setProperty(P::RealTime, true);
    if (rc == 0) rc = d.session->setProperty(P::ProfileLevel, settings_.profileLevel);
    // Properties other than the rate ones are rejected once the encoder is open, so they must all
    // be set before this call.
    if (rc == 0) rc = d.session->prepareToEncodeFrames();
    // Any failure here, in the encoder or in the output context, stream or file, frees whatever
    // was made and marks the writer failed.
    if (rc != 0 || avformat_alloc_output_context2(&d.fmt, nullptr, "mov", path_.c_str()) < 0 || !d.fmt ||
        !(d.stream = avformat_new_stream(d.fmt, nullptr)) || avio_open(&d.fmt->pb, path_.c_str(), AVIO_FLAG_WRITE) < 0) {
        d.close(false);
        status_ = kStatusFailed;
        return false;
    }
    // Milliseconds, the same clock the session stamps its samples with.
    d.stream->time_base = AVRational{1, 1000};
    d.stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    d.stream->codecpar->codec_id = AV_CODEC_ID_H264;
    d.stream->codecpar->width = settings_.width;
    d.stream->codecpar->height = settings_.height;
    status_ = kStatusWriting;
    return true;
}

void AssetWriter::startSessionAtSourceTime(SampleTime time) { impl_->origin = time; }

bool AssetWriter::appendPixelBuffer(PixelBuffer* buffer, SampleTime presentationTime) {
    if (status_ != kStatusWriting || !impl_->session) return false;
    // The session counts in milliseconds.
    const int64_t ms = presentationTime.timescale > 0 ? presentationTime.value * 1000 / presentationTime.timescale : 0;
    if (impl_->session->encodeFrame(buffer, {ms, 1000}, {1, frameRate_}) != 0) return false;
    // writeSample may already have failed the writer during encodeFrame, so success is read back
    // from status_.
    return status_ == kStatusWriting;
}

void AssetWriter::writeSample(const EncodedSample& s) {
    auto& d = *impl_;
    // Samples arriving after close are dropped.
    if (!d.fmt) return;
    if (!d.headerWritten) {
        const uint8_t *sps = nullptr, *pps = nullptr;
        size_t spsLen = 0, ppsLen = 0;
        // The SPS must hold at least four bytes because bytes 1 to 3 are copied into the record
        // below.
        if (!s.parameterSetAtIndex(0, &sps, &spsLen) || !s.parameterSetAtIndex(1, &pps, &ppsLen) || spsLen < 4) {
            status_ = kStatusFailed;
            return;
        }
        // Builds the avcC record: fixed leading bytes with three bytes taken from the SPS, then
        // the SPS and the PPS, each after a two-byte big-endian length.
        std::vector<uint8_t> avcc = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1, uint8_t(spsLen >> 8), uint8_t(spsLen)};
        avcc.insert(avcc.end(), sps, sps + spsLen);
        avcc.push_back(1);
        avcc.push_back(uint8_t(ppsLen >> 8));
        avcc.push_back(uint8_t(ppsLen));
        avcc.insert(avcc.end(), pps, pps + ppsLen);
        // The extra zeroed padding is what libavformat expects after extradata; the buffer is
        // released with the context's codec parameters.
        auto* extra = static_cast<uint8_t*>(av_mallocz(avcc.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(extra, avcc.data(), avcc.size());
        d.stream->codecpar->extradata = extra;
        d.stream->codecpar->extradata_size = int(avcc.size());
        // The muxer may replace the stream's time base here, so timestamps below are rescaled
        // instead of copied.
        if (avformat_write_header(d.fmt, nullptr) < 0) {
            status_ = kStatusFailed;
            return;
        }
        d.headerWritten = true;
    }
    AVPacket* pkt = av_packet_alloc();
    // On allocation failure the packet is still freed (av_packet_free accepts a null packet)
    // before failing.
    if (!pkt || av_new_packet(pkt, int(s.size())) < 0) {
        av_packet_free(&pkt);
        status_ = kStatusFailed;
        return;
    }
    std::memcpy(pkt->data, s.data(), s.size());
    pkt->stream_index = d.stream->index;
    // Converts from the encoder's milliseconds into whatever time base the muxer settled on.
    pkt->pts = av_rescale_q(s.presentationTime().value, AVRational{1, 1000}, d.stream->time_base);
    pkt->dts = av_rescale_q(s.decodeTime().value, AVRational{1, 1000}, d.stream->time_base);
    // Samples that depend on no other frame are marked as sync points.
    if (!s.dependsOnOthers()) pkt->flags |= AV_PKT_FLAG_KEY;
    if (av_write_frame(d.fmt, pkt) < 0) status_ = kStatusFailed;
    // Readers follow the growing file.
    avio_flush(d.fmt->pb);
    av_packet_free(&pkt);
}

void AssetWriter::endSessionAtSourceTime(SampleTime) {}

// Only a writer that is still writing gets a trailer and becomes completed; completion is called
// in every case, synchronously.
void AssetWriter::finishWriting(const std::function<void()>& completion) {
    if (status_ == kStatusWriting) {
        impl_->close(true);
        status_ = kStatusCompleted;
    }
    if (completion) completion();
}

} // namespace media
