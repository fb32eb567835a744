/*
 * Mixes PCM from several sources into a ring of ten fixed-size windows and sends one finished
 * window per frame duration. pushBuffer, on the caller's thread, snapshots the window being
 * filled, converts the data with resample and queues mixJob on a job queue. mixJob places the
 * samples by arrival time, snapped so that a source's consecutive buffers abut, and scales them by
 * that source's gain. mixThread holds mixMutex_ except while it waits for the next window
 * boundary, then sends the window before the current one and clears it, so late jobs get one
 * window of slack.
 */
#include "RtmpLivePushSDK/livecore/mixers/GenericAudioMixer.h"

#include "platform/base/Log.h"

#include <pthread.h>

#include <cmath>
#include <cstring>

namespace livecore {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Copies at most the free room, in up to two runs when it wraps. With capacity 8, 6 bytes used and
// write_ at 6, a 5-byte write copies 2 bytes and leaves write_ at 0.
size_t RingBuffer::write(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lk(mu_);
    const size_t cap = buffer_.capacity();
    size_t n = std::min(size, cap - used_);
    for (size_t i = 0; i < n;) {
        size_t run = std::min(n - i, cap - write_);
        std::memcpy(buffer_.data() + write_, data + i, run);
        write_ = (write_ + run) % cap;
        i += run;
    }
    used_ += n;
    return n;
}

// Only the contiguous part is returned: with capacity 8, read_ at 6 and 4 bytes used, at most 2
// come back now and the rest needs another call.
size_t RingBuffer::read(uint8_t* out, size_t size) {
    std::lock_guard<std::mutex> lk(mu_);
    const size_t cap = buffer_.capacity();
    size_t n = std::min({size, used_, cap - read_});
    if (n) std::memcpy(out, buffer_.data() + read_, n);
    if (cap) read_ = (read_ + n) % cap;
    used_ -= n;
    return n;
}

size_t RingBuffer::available() {
    std::lock_guard<std::mutex> lk(mu_);
    return used_;
}

// The hash of the source's address; every expired source gets the same key, 0.
uint64_t GenericAudioMixer::sourceKey(const std::weak_ptr<ISource>& source) {
    auto s = source.lock();
    return s ? uint64_t(std::hash<ISource*>()(s.get())) : 0;
}

GenericAudioMixer::GenericAudioMixer(int outChannelCount, int outFrequencyInHz, int outBitsPerChannel,
                                     double frameDuration)
    : jobQueue_("com.livecore.audiomix", 1), frameDuration_(frameDuration), minBufferDuration_(frameDuration),
      channelCount_(outChannelCount), frequency_(outFrequencyInHz),
      bytesPerSample_(outChannelCount * (outBitsPerChannel / 8)) {
    const auto now = std::chrono::steady_clock::now();
    timeOrigin_ = lastWindowStart_ = now;
    // One frame duration of output: 44100 Hz, 4 bytes per sample frame and 0.02 s give 3528 bytes.
    const size_t size = size_t(double(outFrequencyInHz) * bytesPerSample_ * frameDuration);
    for (int i = 0; i < kWindowCount; ++i) {
        windows_.push_back(std::make_unique<MixWindow>(size));
        windows_.back()->start = now;
    }
    for (int i = 0; i < kWindowCount; ++i) windows_[i]->next = windows_[(i + 1) % kWindowCount].get();
    currentWindow_ = windows_.front().get();
}

GenericAudioMixer::~GenericAudioMixer() {
    {
        std::lock_guard<std::mutex> lk(mixMutex_);
        exiting_.store(true);
        mixCond_.notify_all();
    }
    if (mixThread_.joinable()) mixThread_.join();
    jobQueue_.markExiting();
    jobQueue_.enqueueSync([] {});
}

void GenericAudioMixer::setTimeOrigin(TimePoint origin) {
    std::lock_guard<std::mutex> lk(mixMutex_);
    timeOrigin_ = origin;
    lastWindowStart_ = origin;
}

void GenericAudioMixer::start() {
    if (started_.exchange(true)) return;
    mixThread_ = std::thread([this] { mixThread(); });
}

void GenericAudioMixer::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

void GenericAudioMixer::registerSource(std::shared_ptr<ISource> source, size_t inBufferSize) {
    const uint64_t key = sourceKey(source);
    {
        std::lock_guard<std::mutex> lk(gainMu_);
        gains_[key] = 1.f;
    }
    // Sized as the mixer always sized it; nothing keeps it.
    double minBuffer;
    {
        std::lock_guard<std::mutex> lk(mixMutex_);
        minBuffer = minBufferDuration_;
    }
    size_t size = inBufferSize ? inBufferSize
                               : size_t(minBuffer * frequency_.load() * bytesPerSample_ * 4);
    RingBuffer discarded(size);
    (void)discarded;
}

void GenericAudioMixer::unregisterSource(std::shared_ptr<ISource> source) {
    const uint64_t key = sourceKey(source);
    // Queued behind the mix jobs already pending for this source, so they still find its gain.
    jobQueue_.enqueue([this, key] {
        std::lock_guard<std::mutex> lk(gainMu_);
        gains_.erase(key);
    });
}

void GenericAudioMixer::setGainForSource(std::weak_ptr<ISource> source, float gain) {
    if (source.expired()) return;
    const uint64_t key = sourceKey(source);
    // Clamped to 0..1 and raised to the power e: 0.5 stores about 0.152, and 1 stays 1.
    const float g = std::pow(std::clamp(gain, 0.f, 1.f), 2.7182817f);
    std::lock_guard<std::mutex> lk(gainMu_);
    gains_[key] = g;
}

float GenericAudioMixer::gainOf(const std::weak_ptr<ISource>& source) {
    std::lock_guard<std::mutex> lk(gainMu_);
    auto it = gains_.find(sourceKey(source));
    return it == gains_.end() ? 0.f : it->second;
}

void GenericAudioMixer::setOutputChannelCount(int channelCount) { channelCount_.store(channelCount); }
void GenericAudioMixer::setOutputSampleRate(float sampleRateHz) { frequency_.store(int(sampleRateHz)); }
void GenericAudioMixer::setMinBufferDuration(double seconds) {
    std::lock_guard<std::mutex> lk(mixMutex_);
    minBufferDuration_ = seconds;
}

void GenericAudioMixer::pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) {
    auto* md = dynamic_cast<AudioFormatMetadata*>(&metadata);
    if (!md) {
        base::log("GenericAudioMixer: dropped a buffer whose metadata is not an audio format");
        return;
    }
    // A buffer that names no source, or a source that is gone, is dropped.
    std::weak_ptr<ISource> source = md->getData<kAudioMetadataSource>();
    const TimePoint arrival = std::chrono::steady_clock::now();
    MixWindow* window;
    {
        std::lock_guard<std::mutex> lk(mixMutex_);
        window = currentWindow_;
    }
    auto src = source.lock();
    if (!src) return;
    std::shared_ptr<Buffer> converted = resample(data, size, *md);
    // null means the data already matches the output format and is copied as it is; an unsupported
    // format gives an empty buffer, which mixes nothing.
    if (!converted) {
        converted = std::make_shared<Buffer>(size);
        converted->put(data, size);
    }
    const uint64_t key = uint64_t(std::hash<ISource*>()(src.get()));
    jobQueue_.enqueue([this, arrival, key, source, window, converted] {
        mixJob(arrival, key, source, window, converted);
    });
}

void GenericAudioMixer::mixJob(TimePoint arrival, uint64_t key, std::weak_ptr<ISource> source, MixWindow* window,
                               std::shared_ptr<Buffer> buffer) {
    if (!source.lock()) return;
    const int freq = frequency_.load();
    TimePoint t = arrival;
    const auto quarter = microseconds(int64_t(frameDuration_ * 250000));
    auto n = nextSampleTime_.find(key);
    // An arrival earlier than, or within a quarter frame after, the end of this source's last
    // buffer snaps to that end, so delivery jitter leaves no gaps or overlaps. With 0.02 s frames
    // that quarter is 5 ms.
    if (n != nextSampleTime_.end() && t - n->second < quarter) t = n->second;

    float g;
    {
        std::lock_guard<std::mutex> lk(gainMu_);
        g = gains_[key];  // a source without an entry is silent
    }
    // About 1/√2, which leaves headroom when sources add.
    g *= 0.70710677f;

    {
        std::lock_guard<std::mutex> lk(mixMutex_);
        const int64_t d = duration_cast<nanoseconds>(t - window->start).count();
        size_t pos = 0;
        // Under 1 µs, including arrivals before the window's start, writing begins at byte 0.
        // Otherwise the offset is rounded down to a whole sample frame and carried on through the
        // ring: 25 ms at 44100 Hz and 4 bytes gives 4410, rounded to 4408, which is byte 880 of
        // the next 3528-byte window.
        if (d >= 1000) {
            pos = size_t(float(d / 1000) / 1000000.f * float(freq) * float(bytesPerSample_));
            pos -= pos % size_t(bytesPerSample_);
            while (pos >= window->size) {
                pos -= window->size;
                window = window->next;
            }
        }
        const uint8_t* in = buffer->data();
        size_t left = buffer->size();
        while (left > 0) {
            size_t room = window->size - pos;
            size_t run = std::min(left, room);
            size_t pairs = run / 2;
            auto* w = reinterpret_cast<int16_t*>(window->buffer.data() + pos);
            for (size_t i = 0; i < pairs; ++i) {
                int16_t s;
                std::memcpy(&s, in + i * 2, 2);
                const int v = int(float(s) * g);
                const int cur = w[i];
                int r;
                // Two positive samples add less their product over 32767, and two negative ones
                // add plus their product over 32768, so the sum bends toward the limit: 20000 and
                // 20000 give 40000 - 12207 = 27793. Samples of opposite sign simply add.
                if (cur >= 1 && v >= 1) r = cur + v - (cur * v) / 32767;
                else if (cur < 0 && v < 0) r = cur + v + (cur * v) / 32768;
                else r = cur + v;
                w[i] = int16_t(r);
            }
            in += run;
            left -= run;
            pos = 0;
            window = window->next;
        }
    }
    // Records where this buffer ends: 4096 bytes at 44100 Hz and 4 bytes per frame last 23219 µs.
    const double seconds = double(buffer->size()) / (double(freq) * bytesPerSample_);
    nextSampleTime_[key] = t + microseconds(int64_t(seconds * 1e6));
}

void GenericAudioMixer::mixThread() {
    pthread_setname_np(pthread_self(), "com.livecore.au");  // the OS keeps 15 characters
    // The lock is held throughout except inside wait_until, so mix jobs get it only while the loop
    // waits.
    std::unique_lock<std::mutex> lk(mixMutex_);
    const auto D = nanoseconds(int64_t(frameDuration_ * 1e6) * 1000);
    lastWindowStart_ = timeOrigin_;
    currentWindow_->start = timeOrigin_;
    currentWindow_->next->start = timeOrigin_ + D;
    while (!exiting_.load()) {
        // Starts are derived from the current window's start, not from now, so the boundaries stay
        // on a fixed grid however late the thread wakes.
        if (std::chrono::steady_clock::now() >= currentWindow_->next->start) {
            currentWindow_->next->start = currentWindow_->start + D;
            currentWindow_->next->next->start = currentWindow_->start + 2 * D;
            // The start of the window about to be sent, in whole milliseconds after the origin;
            // with 20 ms frames the second send carries 20.
            const double ts = double(duration_cast<nanoseconds>(lastWindowStart_ - timeOrigin_).count() / 1000000);
            lastWindowStart_ = currentWindow_->start;
            std::shared_ptr<IOutput> out;
            {
                std::lock_guard<std::mutex> olk(outputMu_);
                out = output_.lock();
            }
            // The first boundary has no previous window, so each send lags one window behind the
            // one being filled. Clearing the sent window lets it start from silence when the ring
            // comes round.
            if (out && previousWindow_) {
                AudioFormatMetadata md(ts, ts);
                md.setData<kAudioMetadataFrequencyHz>(frequency_.load());
                md.setData<kAudioMetadataBitsPerChannel>(16);
                md.setData<kAudioMetadataChannelCount>(channelCount_.load());
                out->pushBuffer(previousWindow_->buffer.data(), previousWindow_->size, md);
                previousWindow_->clear();
                windowsSent_.fetch_add(1);
            }
            previousWindow_ = currentWindow_;
            currentWindow_ = currentWindow_->next;
        }
        if (!exiting_.load()) mixCond_.wait_until(lk, currentWindow_->next->start);
    }
}

std::shared_ptr<Buffer> GenericAudioMixer::resample(const uint8_t* buffer, size_t size,
                                                    AudioFormatMetadata& metadata) {
    const int inFreq = metadata.getData<kAudioMetadataFrequencyHz>();
    const int inBits = metadata.getData<kAudioMetadataBitsPerChannel>();
    const int inChannels = metadata.getData<kAudioMetadataChannelCount>();
    const int flags = metadata.getData<kAudioMetadataFormatFlags>();
    const int outFreq = frequency_.load();
    if (inFreq == outFreq && inBits == bitsPerChannel_ && inChannels == channelCount_.load()) return nullptr;
    if (inFreq <= 0 || inChannels <= 0 || (inBits != 8 && inBits != 16 && inBits != 24 && inBits != 32))
        return std::make_shared<Buffer>();
    // Float to 16 bits, then nearest-sample resampling into 16-bit stereo pairs.
    const int bytesPerSample = inBits / 8;
    const size_t inFrames = size / size_t(bytesPerSample * inChannels);
    const double ratio = double(inFreq) / double(outFreq);
    // The output is always 16-bit stereo, 4 bytes per frame, and frame i takes input frame floor(i
    // * ratio). From 48000 to 44100 Hz, 480 frames give 441, and output frame 100 takes input
    // frame 108.
    const size_t outFrames = size_t(double(inFrames) / ratio);
    auto out = std::make_shared<Buffer>(outFrames * 4);
    auto* dst = reinterpret_cast<int16_t*>(out->data());
    auto sampleAt = [&](size_t frame, int channel) -> int16_t {
        // For a mono source, channel 1 reads channel 0.
        const uint8_t* p = buffer + (frame * inChannels + size_t(std::min(channel, inChannels - 1))) * bytesPerSample;
        switch (inBits) {
        case 8: return int16_t((int(p[0]) - 128) << 8);
        case 16: { int16_t v; std::memcpy(&v, p, 2); return v; }
        // 24-bit keeps the upper two bytes. 32-bit is read as float when flag bit 0x1 is set,
        // clamped to -1..1; otherwise it keeps the integer's top 16 bits.
        case 24: return int16_t(int(p[1]) | int(int8_t(p[2])) << 8);
        default:
            if (flags & 0x1) {
                float f;
                std::memcpy(&f, p, 4);
                return int16_t(std::clamp(f, -1.f, 1.f) * 32767.f);
            }
            int32_t v;
            std::memcpy(&v, p, 4);
            return int16_t(v >> 16);
        }
    };
    for (size_t i = 0; i < outFrames; ++i) {
        size_t f = std::min(inFrames - 1, size_t(double(i) * ratio));
        dst[i * 2] = sampleAt(f, 0);
        dst[i * 2 + 1] = sampleAt(f, 1);
    }
    out->setSize(outFrames * 4);
    return out;
}

} // namespace livecore
