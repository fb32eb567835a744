#pragma once
// Microphone PCM into the graph through the play-and-record audio session and the input unit.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/base/Value.h"
#include "platform/media/VirtualMicrophone.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace livecore::iOS {

class MicSource;

// Stops the unit when an interruption begins and starts it again when it ends.
class InterruptionHandler {
public:
    explicit InterruptionHandler(MicSource* source) : source_(source) {}
    void handleInterruption(const base::Value& userInfo);

private:
    MicSource* source_;
};

class MicSource : public ISource, public std::enable_shared_from_this<MicSource> {
public:
    using AudioUnitHook = std::function<void(media::AudioUnit&)>;
    // Asks for record permission; the unit is set up once it is granted.
    MicSource(double sampleRate = 44100., int channelCount = 2, AudioUnitHook hook = nullptr);
    ~MicSource() override;

    void setOutput(std::shared_ptr<IOutput> output) override;

    // The unit, once permission was granted (observation).
    media::AudioUnit* audioUnit();
    bool unitReady() const { return unitReady_.load(); }
    int inputCallback(uint32_t frameCount);
    // Ends capture for good and drops the unit. Called off the unit's thread, it returns once the block being
    // delivered has reached the output and let go of it: that block holds the graph behind this source.
    void stop();

private:
    friend class InterruptionHandler;
    void setupUnit(AudioUnitHook hook);

    std::shared_ptr<InterruptionHandler> interruptionHandler_;
    std::mutex mu_;
    std::unique_ptr<media::AudioUnit> audioUnit_;
    double sampleRate_;
    int channelCount_;
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::shared_ptr<std::atomic<MicSource*>> alive_;
    std::atomic<bool> unitReady_{false};
};

} // namespace livecore::iOS
