/*
 * Interfaces the pipeline stages are built from: a source sends buffers to an IOutput, a transform
 * is itself an output that forwards to another one, mixers take registered sources and start,
 * encoders carry a target bit rate, and an output session ends the chain with session parameters,
 * a throughput callback and an end flag. Every buffer goes with an IMetadata record.
 */
#pragma once
// The operations every pipeline component offers to its neighbours.
#include "RtmpLivePushSDK/livecore/Metadata.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace livecore {

// Declared only; the interfaces below use them by pointer or reference.
class FilterFactory;
class ISource;
class IVideoFilter;

using TimePoint = std::chrono::steady_clock::time_point;

class IOutput {
public:
    // Does nothing unless an output overrides it.
    virtual void setTimeOrigin(TimePoint origin) {}
    // data is borrowed for the call only.
    virtual void pushBuffer(const uint8_t* data, size_t size, IMetadata& metadata) = 0;
    virtual ~IOutput() = default;
};

class ITransform : public IOutput {
public:
    // Where this stage sends what it produces.
    virtual void setOutput(std::shared_ptr<IOutput> output) = 0;
};

class IMixer : public ITransform {
public:
    // 0 leaves the input buffer size to the mixer.
    virtual void registerSource(std::shared_ptr<ISource> source, size_t inBufferSize = 0) = 0;
    virtual void unregisterSource(std::shared_ptr<ISource> source) = 0;
    virtual void start() = 0;
};

class IVideoMixer : public IMixer {
public:
    // Sources are named by weak_ptr, so naming one here does not keep it alive.
    virtual void setFilterForSource(std::weak_ptr<ISource> source, IVideoFilter* filter) = 0;
    virtual FilterFactory& getFilterFactory() = 0;
    virtual void setSyncPoint() = 0;
};

class IAudioMixer : public IMixer {
public:
    // Weak for the same reason as in setFilterForSource.
    virtual void setGainForSource(std::weak_ptr<ISource> source, float gain) = 0;
    virtual void setOutputChannelCount(int channelCount) = 0;
    virtual void setOutputSampleRate(float sampleRateHz) = 0;
    virtual void setMinBufferDuration(double seconds) = 0;
};

class IEncoder : public ITransform {
public:
    virtual void setTargetBitrate(int bitrate) = 0;
    virtual int targetBitrate() = 0;
};

// (bandwidth trend, measured throughput, unused)
using ThroughputCallback = std::function<void(float, float, int)>;

class IOutputSession : public IOutput {
public:
    // Takes the record as IMetadata; RtmpSessionParams in Metadata.h carries width, height, frame
    // duration, video bit rate, audio frequency and stereo.
    virtual void setSessionParameters(IMetadata& parameters) = 0;
    virtual void setThroughputCallback(ThroughputCallback callback) = 0;
    virtual void setEndFlag(int value) = 0;
};

class ISource {
public:
    virtual void setOutput(std::shared_ptr<IOutput> output) = 0;
    // Nothing calls these two; kept for the layout sources share.
    virtual void setExtra(void*) {}
    virtual void* handle() { return nullptr; }
    virtual ~ISource() = default;
};

class IFilter {
public:
    virtual ~IFilter() = default;
    virtual void initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual void bind() = 0;
    virtual void unbind() = 0;
    virtual std::string name() = 0;
};

class IVideoFilter : public IFilter {
public:
    // Shader text, or null.
    virtual const char* vertexShaderSource() = 0;
    virtual const char* fragmentShaderSource() = 0;
};

class IPixelBuffer {
public:
    virtual ~IPixelBuffer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual uint32_t pixelFormat() const = 0;  // four-letter code
    virtual void* baseAddress() = 0;
    // readOnly defaults to false; unlock takes the same flag.
    virtual void lock(bool readOnly = false) = 0;
    virtual void unlock(bool readOnly = false) = 0;
    virtual void setState(int state) = 0;
    virtual int state() const = 0;
    virtual bool isTemporary() const = 0;
    virtual void setTemporary(bool temporary) = 0;
};

} // namespace livecore
