/*
 * Encodes BGRA pixel buffers to H.264 with x264, converting each frame to I420 with swscale and
 * passing every output access unit to a callback as an EncodedSample. Properties are stored in
 * Impl under one mutex and applied when the encoder opens, either in prepareToEncodeFrames or
 * lazily on the first frame. After opening only the rate settings can change, through x264's
 * reconfigure call. SPS and PPS come from the encoder's headers rather than the stream and ride
 * with each sample as shared parameter sets. invalidate closes everything and makes every later
 * call fail.
 */
#include "platform/media/H264CompressionSession.h"

#include "platform/base/Log.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
#include <x264.h>
}

namespace media {

// The number of sets is reported even when the index is out of range; any out-pointer may be null.
bool EncodedSample::parameterSetAtIndex(size_t index, const uint8_t** data, size_t* size, size_t* count) const {
    size_t n = parameterSets_ ? parameterSets_->size() : 0;
    if (count) *count = n;
    if (index >= n) return false;
    const auto& ps = (*parameterSets_)[index];
    if (data) *data = ps.data();
    if (size) *size = ps.size();
    return true;
}

struct H264CompressionSession::Impl {
    int width, height;
    OutputCallback callback;
    // Guards every field below; each public method holds it for its whole call, including the
    // output callback.
    mutable std::mutex mu;

    // Properties as set; applied when the encoder opens.
    int keyInterval = 0;  // 0: encoder default
    int frameRate = 30;
    bool allowReordering = true;
    int averageBitRate = 0;
    bool realTime = false;
    std::string profileLevel = kProfileLevelMainAuto;
    std::string entropy;  // empty: profile default
    int limitBytes = 0, limitSeconds = 0;

    x264_t* enc = nullptr;
    x264_param_t param{};
    SwsContext* sws = nullptr;
    x264_picture_t pic{};
    bool picAllocated = false;
    bool invalid = false;
    // Counts frames handed to the encoder, including ones whose encoding then failed.
    int submitted = 0;
    // Replaced as a whole on each header refresh, so samples already handed out keep the sets they
    // were made with.
    std::shared_ptr<const std::vector<std::vector<uint8_t>>> parameterSets;
    // One sample reused for every output, so the pointer given to the callback is valid only
    // during that call.
    EncodedSample sample;

    ~Impl() { close(); }

    void close() {
        // Each resource is freed only when present and then cleared, so close is safe to repeat; a
        // later open builds everything again.
        if (enc) x264_encoder_close(enc);
        enc = nullptr;
        if (picAllocated) x264_picture_clean(&pic);
        picAllocated = false;
        if (sws) sws_freeContext(sws);
        sws = nullptr;
    }

    // Rates are stored in bit/s but x264 takes kbit/s: an average of 2,000,000 becomes i_bitrate
    // 2000, with a cap of 2000 and a buffer of 2000 kbit.
    void fillRateControl(x264_param_t& p) const {
        if (averageBitRate > 0) {
            p.rc.i_rc_method = X264_RC_ABR;
            p.rc.i_bitrate = averageBitRate / 1000;
        }
        if (limitBytes > 0 && limitSeconds > 0) {
            // The 64-bit product keeps limitBytes * 8 from overflowing; 1,000,000 bytes over 2 s
            // gives 4000 kbit/s and an 8000 kbit buffer.
            int kbps = int(int64_t(limitBytes) * 8 / limitSeconds / 1000);
            p.rc.i_vbv_max_bitrate = kbps;
            p.rc.i_vbv_buffer_size = kbps * limitSeconds;
        } else if (averageBitRate > 0) {
            // x264 can change the rate of a running encoder only when a VBV cap was on from the start: cap at the
            // average over one second.
            p.rc.i_vbv_max_bitrate = averageBitRate / 1000;
            p.rc.i_vbv_buffer_size = averageBitRate / 1000;
        }
    }

    int open() {
        // An already open encoder is reused unchanged, so properties stored later do not reach it.
        if (enc) return kOK;
        if (invalid) return kErrorInvalidSession;
        x264_param_t p;
        // The realtime setting picks x264's zero-latency tuning on top of the preset.
        if (x264_param_default_preset(&p, kX264Preset, realTime ? "zerolatency" : nullptr) < 0)
            return kErrorEncoderFailed;
        p.i_width = width;
        p.i_height = height;
        p.i_csp = X264_CSP_I420;
        p.i_fps_num = frameRate > 0 ? frameRate : 30;
        p.i_fps_den = 1;
        p.i_timebase_num = 1;
        // A millisecond time base, so picture timestamps and the sample times in emit are all
        // milliseconds.
        p.i_timebase_den = 1000;
        // Headers are not repeated in the stream; SPS and PPS are taken once from
        // x264_encoder_headers.
        p.b_repeat_headers = 0;
        // Without Annex B each unit carries a four-byte length prefix, which refreshHeaders strips
        // and emit keeps.
        p.b_annexb = 0;
        p.i_log_level = X264_LOG_ERROR;
        if (keyInterval > 0) p.i_keyint_max = keyInterval;
        // Reordering bounded to one unreferenced B-frame: decoding never runs more than a frame behind.
        p.i_bframe = allowReordering ? kMaxBFrames : 0;
        p.i_bframe_pyramid = X264_B_PYRAMID_NONE;
        // Nothing but the B-frame may hold a frame back: no lookahead, and threads that split a frame into slices
        // instead of working on several frames at once.
        p.rc.i_lookahead = 0;
        p.i_sync_lookahead = 0;
        p.rc.b_mb_tree = 0;
        p.b_sliced_threads = 1;
        // An empty entropy setting leaves the preset's choice.
        if (!entropy.empty()) p.b_cabac = entropy == kEntropyModeCABAC;
        fillRateControl(p);
        // Any stored value other than baseline or high maps to main; setProperty admits only the
        // three known values.
        const char* profile = profileLevel == kProfileLevelBaselineAuto ? "baseline"
                              : profileLevel == kProfileLevelHighAuto   ? "high"
                                                                        : "main";
        if (x264_param_apply_profile(&p, profile) < 0) return kErrorEncoderFailed;
        enc = x264_encoder_open(&p);
        if (!enc) return kErrorEncoderFailed;
        // Kept so copyProperty can report what the encoder actually runs with.
        param = p;
        if (x264_picture_alloc(&pic, X264_CSP_I420, width, height) < 0) {
            // Closing here also closes the encoder just opened, so a failed open leaves nothing
            // open and the next call tries again.
            close();
            return kErrorAllocationFailed;
        }
        picAllocated = true;
        // Same size on both sides, so this only converts BGRA to planar 4:2:0.
        sws = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                             nullptr, nullptr, nullptr);
        if (!sws) {
            close();
            return kErrorAllocationFailed;
        }
        refreshHeaders();
        return kOK;
    }

    void refreshHeaders() {
        x264_nal_t* nals = nullptr;
        int count = 0;
        // On failure the previous parameter sets, null before any success, are kept.
        if (x264_encoder_headers(enc, &nals, &count) < 0) return;
        // Slot 0 holds the SPS and slot 1 the PPS; a slot stays empty when its unit is missing or
        // too short.
        auto sets = std::make_shared<std::vector<std::vector<uint8_t>>>(2);
        for (int i = 0; i < count; ++i) {
            int idx = nals[i].i_type == NAL_SPS ? 0 : nals[i].i_type == NAL_PPS ? 1 : -1;
            // Payloads of four bytes or less are only a length prefix with no unit.
            if (idx < 0 || nals[i].i_payload <= 4) continue;
            (*sets)[idx].assign(nals[i].p_payload + 4, nals[i].p_payload + nals[i].i_payload);
        }
        parameterSets = sets;
    }

    void emit(x264_nal_t* nals, int count, const x264_picture_t& out) {
        // The units are joined with their length prefixes, the form written into the movie's media
        // data.
        sample.data_.clear();
        for (int i = 0; i < count; ++i) {
            // x264's version banner SEI would lead the first key frame; consumers type a frame by its first unit.
            if (nals[i].i_type == NAL_SEI) continue;
            sample.data_.insert(sample.data_.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
        }
        // An access unit made only of SEI produces no sample.
        if (sample.data_.empty()) return;
        sample.pts_ = {out.i_pts, 1000};
        sample.dts_ = {out.i_dts, 1000};
        sample.keyFrame_ = out.b_keyframe != 0;
        sample.parameterSets_ = parameterSets;
        // The callback runs with the mutex held, so it must not call back into this session's
        // locking methods.
        if (callback) callback(kOK, 0, &sample);
    }
};

H264CompressionSession::H264CompressionSession(int width, int height, OutputCallback cb) : impl_(new Impl) {
    impl_->width = width;
    impl_->height = height;
    impl_->callback = std::move(cb);
}

H264CompressionSession::~H264CompressionSession() = default;

int H264CompressionSession::create(int width, int height, uint32_t codecType, const SourceAttributes& attributes,
                                   OutputCallback callback, std::unique_ptr<H264CompressionSession>& out) {
    // Cleared first so every failure leaves out empty.
    out.reset();
    // 4:2:0 needs even sizes.
    if (codecType != kCodecTypeH264 || attributes.pixelFormat != kPixelFormat32BGRA || width <= 0 || height <= 0 ||
        width % 2 || height % 2 || width > 8192 || height > 8192)
        return kErrorParameter;
    out.reset(new H264CompressionSession(width, height, std::move(callback)));
    return kOK;
}

// Every property except the two rate ones is accepted only before the encoder opens.
int H264CompressionSession::setProperty(Property key, const base::Value& v) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    auto& d = *impl_;
    if (d.invalid) return kErrorInvalidSession;
    // Accepts numbers and booleans, converted to int.
    auto asInt = [&](int& field) {
        if (!v.is_number() && !v.is_boolean()) return int(kErrorParameter);
        field = int(base::intValue(v));
        return int(kOK);
    };
    switch (key) {
    case Property::MaxKeyFrameInterval:
        if (d.enc) return kErrorPropertyNotSupported;
        return asInt(d.keyInterval);
    case Property::ExpectedFrameRate:
        if (d.enc) return kErrorPropertyNotSupported;
        return asInt(d.frameRate);
    case Property::AllowFrameReordering:
        // Only a real boolean is accepted here.
        if (d.enc || !v.is_boolean()) return d.enc ? kErrorPropertyNotSupported : kErrorParameter;
        d.allowReordering = v.get<bool>();
        return kOK;
    case Property::RealTime:
        if (d.enc || !v.is_boolean()) return d.enc ? kErrorPropertyNotSupported : kErrorParameter;
        d.realTime = v.get<bool>();
        return kOK;
    case Property::ProfileLevel: {
        if (d.enc || !v.is_string()) return d.enc ? kErrorPropertyNotSupported : kErrorParameter;
        auto s = v.get<std::string>();
        if (s != kProfileLevelBaselineAuto && s != kProfileLevelMainAuto && s != kProfileLevelHighAuto)
            return kErrorParameter;
        d.profileLevel = s;
        return kOK;
    }
    case Property::H264EntropyMode: {
        if (d.enc || !v.is_string()) return d.enc ? kErrorPropertyNotSupported : kErrorParameter;
        auto s = v.get<std::string>();
        if (s != kEntropyModeCABAC && s != kEntropyModeCAVLC) return kErrorParameter;
        // Baseline has no CABAC.
        if (s == kEntropyModeCABAC && d.profileLevel == kProfileLevelBaselineAuto) return kErrorPropertyNotSupported;
        d.entropy = s;
        return kOK;
    }
    case Property::AverageBitRate:
    case Property::DataRateLimits: {
        if (key == Property::AverageBitRate) {
            int rate = 0;
            // Non-positive rates are rejected.
            if (asInt(rate) != kOK || rate <= 0) return kErrorParameter;
            d.averageBitRate = rate;
        } else {
            // Expects [bytes, seconds]; zero in either turns the cap off in fillRateControl.
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return kErrorParameter;
            d.limitBytes = int(base::intValue(v[0]));
            d.limitSeconds = int(base::intValue(v[1]));
        }
        // On a running encoder the current parameters are read back, refilled with the new rates
        // and applied from the next frame.
        if (d.enc) {
            x264_param_t p;
            x264_encoder_parameters(d.enc, &p);
            d.fillRateControl(p);
            // Takes effect from the next frame; x264 applies rate limits only when they were on from the start.
            if (x264_encoder_reconfig(d.enc, &p) < 0) return kErrorEncoderFailed;
            // Mirrors the applied rate into param so copyProperty reports it.
            d.param.rc.i_bitrate = p.rc.i_bitrate;
        }
        return kOK;
    }
    }
    return kErrorPropertyNotSupported;
}

int H264CompressionSession::copyProperty(Property key, base::Value& out) const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    const auto& d = *impl_;
    if (d.invalid) return kErrorInvalidSession;
    switch (key) {
    case Property::MaxKeyFrameInterval: out = d.keyInterval; return kOK;
    case Property::ExpectedFrameRate: out = d.frameRate; return kOK;
    case Property::AllowFrameReordering: out = d.allowReordering; return kOK;
    case Property::RealTime: out = d.realTime; return kOK;
    case Property::ProfileLevel: out = d.profileLevel; return kOK;
    case Property::H264EntropyMode:
        // No entropy mode was set, so there is nothing to report.
        if (d.entropy.empty()) return kErrorPropertyNotSupported;
        out = d.entropy;
        return kOK;
    case Property::AverageBitRate:
        // What the running encoder took, in whole kbit/s.
        out = d.enc ? d.param.rc.i_bitrate * 1000 : d.averageBitRate;
        return kOK;
    case Property::DataRateLimits:
        out = base::Value::array({d.limitBytes, d.limitSeconds});
        return kOK;
    }
    return kErrorPropertyNotSupported;
}

int H264CompressionSession::prepareToEncodeFrames() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    // Opening here fixes the properties and surfaces encoder errors before the first frame.
    return impl_->open();
}

int H264CompressionSession::encodeFrame(PixelBuffer* buffer, SampleTime pts, SampleTime duration) {
    std::lock_guard<std::mutex> lk(impl_->mu);
    auto& d = *impl_;
    if (d.invalid) return kErrorInvalidSession;
    if (!buffer || buffer->pixelFormatType() != kPixelFormat32BGRA || buffer->width() != d.width ||
        buffer->height() != d.height || pts.timescale <= 0) {
        // Bad input is also reported through the callback, with no sample.
        if (d.callback) d.callback(kErrorParameter, 0, nullptr);
        return kErrorParameter;
    }
    // Opens lazily when prepareToEncodeFrames was not called.
    int rc = d.open();
    if (rc != kOK) return rc;
    buffer->lockBaseAddress(true);
    const uint8_t* src[1] = {static_cast<const uint8_t*>(buffer->baseAddress())};
    const int srcStride[1] = {int(buffer->bytesPerRow())};
    sws_scale(d.sws, src, srcStride, 0, d.height, d.pic.img.plane, d.pic.img.i_stride);
    buffer->unlockBaseAddress(true);
    // Converts to milliseconds: {1, 30} becomes 33.
    d.pic.i_pts = pts.value * 1000 / pts.timescale;
    d.pic.i_type = X264_TYPE_AUTO;
    // Counted before encoding, so a failed encode still counts.
    ++d.submitted;
    x264_picture_t out;
    x264_nal_t* nals = nullptr;
    int count = 0;
    int size = x264_encoder_encode(d.enc, &nals, &count, &d.pic, &out);
    if (size < 0) {
        if (d.callback) d.callback(kErrorEncoderFailed, 0, nullptr);
        return kErrorEncoderFailed;
    }
    // A size of zero means x264 is holding the frame back and there is no output yet.
    if (size > 0) d.emit(nals, count, out);
    return kOK;
}

void H264CompressionSession::invalidate() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->close();
    // Later calls then return kErrorInvalidSession, and open refuses to reopen.
    impl_->invalid = true;
}

int H264CompressionSession::framesSubmitted() const {
    std::lock_guard<std::mutex> lk(impl_->mu);
    return impl_->submitted;
}

} // namespace media
