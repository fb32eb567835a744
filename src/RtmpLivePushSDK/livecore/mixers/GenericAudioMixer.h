#pragma once
// Places each source's PCM on a common time line by arrival time, mixes overlapping sources with per-source gain
// into a ring of fixed windows, and sends one window per frame duration.
#include "RtmpLivePushSDK/livecore/Buffer.h"
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "RtmpLivePushSDK/livecore/JobQueue.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace livecore {

struct MixWindow {
    explicit MixWindow(size_t size) : size(size), buffer(size, 0) {}
    void clear() { std::fill(buffer.begin(), buffer.end(), uint8_t(0)); }

    TimePoint start;
    size_t size;
    MixWindow* next = nullptr;
    std::vector<uint8_t> buffer;
};

// A byte ring with its own lock: writes copy at most the free room and wrap.
class RingBuffer {
public:
    explicit RingBuffer(size_t capacity) : buffer_(capacity) {}
    size_t write(const uint8_t* data, size_t size);
    // The contiguous part from the read position, at most size bytes; advances past it.
    size_t read(uint8_t* out, size_t size);
    size_t available();
    size_t capacity() const { return buffer_.capacity(); }

private:
    std::mutex mu_;
    Buffer buffer_;
    size_t read_ = 0, write_ = 0, used_ = 0;
};

class GenericAudioMixer : public IAudioMixer {
public:
    static constexpr int kWindowCount = 10;

    GenericAudioMixer(int outChannelCount, int outFrequencyInHz, int outBitsPerChannel, double frameDuration);
    ~GenericAudioMixer() override;

    void setTimeOrigin(TimePoint origin) override;
    // data is PCM described by an AudioFormatMetadata naming its source.
    void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) override;
    void setOutput(std::shared_ptr<IOutput> output) override;
    void registerSource(std::shared_ptr<ISource> source, size_t inBufferSize = 0) override;
    void unregisterSource(std::shared_ptr<ISource> source) override;
    void start() override;
    void setGainForSource(std::weak_ptr<ISource> source, float gain) override;
    void setOutputChannelCount(int channelCount) override;
    void setOutputSampleRate(float sampleRateHz) override;
    void setMinBufferDuration(double seconds) override;
    // Converts to the output format; an empty buffer when the data already is in it.
    virtual std::shared_ptr<Buffer> resample(const uint8_t* buffer, size_t size, AudioFormatMetadata& metadata);

    // Observation.
    static uint64_t sourceKey(const std::weak_ptr<ISource>& source);
    float gainOf(const std::weak_ptr<ISource>& source);
    size_t windowSize() const { return windows_.front()->size; }
    long windowsSent() const { return windowsSent_.load(); }
    int bytesPerSample() const { return bytesPerSample_; }
    // Waits until every queued mixing job has run.
    void drain() { jobQueue_.enqueueSync([] {}); }

protected:
    int outputChannelCount() const { return channelCount_.load(); }
    int outputFrequency() const { return frequency_.load(); }
    // Mixes a converted buffer at its place; runs on the job queue.
    void mixJob(TimePoint arrival, uint64_t key, std::weak_ptr<ISource> source, MixWindow* window,
                std::shared_ptr<Buffer> buffer);

private:
    void mixThread();

    std::vector<std::unique_ptr<MixWindow>> windows_;
    MixWindow* currentWindow_;
    MixWindow* previousWindow_ = nullptr;
    JobQueue jobQueue_;
    TimePoint timeOrigin_;
    TimePoint lastWindowStart_;
    double frameDuration_;
    double minBufferDuration_;
    std::thread mixThread_;
    std::mutex mixMutex_;  // windows, times: the mix loop and the mixing jobs
    std::condition_variable mixCond_;
    std::atomic<bool> exiting_{false};
    std::atomic<bool> started_{false};
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::mutex gainMu_;
    std::map<uint64_t, float> gains_;
    std::map<uint64_t, TimePoint> nextSampleTime_;  // job queue only
    std::atomic<int> channelCount_, frequency_;
    int bitsPerChannel_ = 16;
    int bytesPerSample_;
    std::atomic<long> windowsSent_{0};
};

} // namespace livecore
