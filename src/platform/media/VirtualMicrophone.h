#pragma once
// The phone's audio session and RemoteIO input unit, as the microphone source uses them, over a virtual
// microphone: real-time paced blocks of 16-bit PCM (a sine tone or silence) in memory the unit supplies.
// Record permission is answered asynchronously and is scriptable; category, activation and unit properties are
// recorded; interruptions are posted on the notification centre.
#include "platform/media/AacConverter.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media {

extern const char* const AudioSessionInterruptionNotification;
extern const char* const AudioSessionInterruptionTypeKey;
constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

class AudioSession {
public:
    static AudioSession& sharedInstance();
    // Answers on a thread of its own.
    void requestRecordPermission(std::function<void(bool granted)> answer);
    void setCategory(const std::string& category, int options);
    void setActive(bool active);
    std::string category() const;
    int categoryOptions() const;
    bool isActive() const;
    std::vector<std::string> calls() const;

    // --- test controls ---
    void setRecordPermissionAnswer(bool granted);
    // Posts the interruption notification (main thread): began = type 1, ended = type 0.
    static void postInterruption(bool began);
    void resetForTesting();

private:
    mutable std::mutex mu_;
    bool answer_ = true;
    std::string category_;
    int options_ = 0;
    bool active_ = false;
    std::vector<std::string> calls_;
};

struct AudioBufferList1 {
    uint32_t numberBuffers = 1;
    AudioBuffer buffers[1];
};

// The RemoteIO unit's input side.
class AudioUnit {
public:
    enum Signal { kSine, kSilence };
    // Called on the unit's real-time thread for each block; the callback renders it with render().
    using InputCallback = std::function<int(uint32_t frameCount)>;

    static std::unique_ptr<AudioUnit> createRemoteIO();
    ~AudioUnit();

    void setEnableIO(int scope, int element, bool on);
    void setStreamFormat(int scope, int element, const AudioStreamBasicDescription& format);
    void setInputCallback(int scope, int element, InputCallback callback);
    int initialize();
    int start();
    int stop();
    bool isRunning() const { return running_.load(); }
    // Fills the list's first buffer with the unit's own memory when its data pointer is null; returns 0 or an
    // error (before start, or a format the unit does not deliver).
    int render(uint32_t frameCount, AudioBufferList1& list);

    std::vector<std::string> calls() const;
    long blocksDelivered() const { return blocks_.load(); }

    // --- test controls (process-wide) ---
    static void setSignal(Signal signal);
    static void setBlockFrames(uint32_t frames);
    static long liveCount();

private:
    AudioUnit() = default;
    void loop();
    void record(const std::string& call);

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> calls_;
    AudioStreamBasicDescription format_{};
    InputCallback callback_;
    bool inputEnabled_ = false;
    bool initialized_ = false;
    bool stop_ = false;
    std::atomic<bool> running_{false};
    std::atomic<long> blocks_{0};
    std::thread thread_;
    std::vector<int16_t> memory_;
    double phase_ = 0;
};

} // namespace media
