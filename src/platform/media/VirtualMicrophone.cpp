#include "platform/media/VirtualMicrophone.h"

#include "platform/base/NotificationCenter.h"

#include <pthread.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace media {

const char* const AudioSessionInterruptionNotification = "AVAudioSessionInterruptionNotification";
const char* const AudioSessionInterruptionTypeKey = "AVAudioSessionInterruptionTypeKey";

namespace {
// Read by every unit: render checks the signal for each block and the loop reads the block size
// before each block, so a test can change both while units are running.
std::atomic<int> gSignal{AudioUnit::kSine};
std::atomic<uint32_t> gBlockFrames{1024};
std::atomic<long> gUnits{0};
} // namespace

// A function-local static, so it is built once, on first use, even when threads race to it.
AudioSession& AudioSession::sharedInstance() {
    static AudioSession s;
    return s;
}

void AudioSession::requestRecordPermission(std::function<void(bool)> answer) {
    bool granted;
    {
        std::lock_guard<std::mutex> lk(mu_);
        calls_.push_back("requestRecordPermission");
        granted = answer_;
    }
    // The answer is read under the lock before the thread starts, so a later
    // setRecordPermissionAnswer does not change a request already made. The completion never runs
    // inside this call.
    std::thread([answer = std::move(answer), granted] {
        if (answer) answer(granted);
    }).detach();
}

void AudioSession::setCategory(const std::string& category, int options) {
    std::lock_guard<std::mutex> lk(mu_);
    calls_.push_back("setCategory(" + category + "," + std::to_string(options) + ")");
    category_ = category;
    options_ = options;
}
void AudioSession::setActive(bool active) {
    std::lock_guard<std::mutex> lk(mu_);
    calls_.push_back(std::string("setActive(") + (active ? "1" : "0") + ")");
    active_ = active;
}
std::string AudioSession::category() const {
    std::lock_guard<std::mutex> lk(mu_);
    return category_;
}
int AudioSession::categoryOptions() const {
    std::lock_guard<std::mutex> lk(mu_);
    return options_;
}
bool AudioSession::isActive() const {
    std::lock_guard<std::mutex> lk(mu_);
    return active_;
}
std::vector<std::string> AudioSession::calls() const {
    std::lock_guard<std::mutex> lk(mu_);
    return calls_;
}
void AudioSession::setRecordPermissionAnswer(bool granted) {
    std::lock_guard<std::mutex> lk(mu_);
    answer_ = granted;
}
// Type 1 means the interruption began and 0 that it ended. It is posted through the default
// notification centre.
void AudioSession::postInterruption(bool began) {
    base::Value info = base::Value::object();
    info[AudioSessionInterruptionTypeKey] = began ? 1 : 0;
    base::NotificationCenter::defaultCenter().post(AudioSessionInterruptionNotification, info);
}
void AudioSession::resetForTesting() {
    std::lock_guard<std::mutex> lk(mu_);
    answer_ = true;
    category_.clear();
    options_ = 0;
    active_ = false;
    calls_.clear();
}

std::unique_ptr<AudioUnit> AudioUnit::createRemoteIO() {
    // Balanced by the decrement in the destructor, so liveCount tells tests how many units have
    // not yet been destroyed.
    gUnits.fetch_add(1);
    return std::unique_ptr<AudioUnit>(new AudioUnit);
}

AudioUnit::~AudioUnit() {
    stop();
    gUnits.fetch_sub(1);
}

void AudioUnit::record(const std::string& call) {
    std::lock_guard<std::mutex> lk(mu_);
    calls_.push_back(call);
}
std::vector<std::string> AudioUnit::calls() const {
    std::lock_guard<std::mutex> lk(mu_);
    return calls_;
}

void AudioUnit::setEnableIO(int scope, int element, bool on) {
    // record takes mu_ itself and the mutex is not recursive, so the call is recorded before this
    // method locks. Only scope 1, element 1 turns input on; any other pair is only recorded.
    record("EnableIO(" + std::to_string(scope) + "," + std::to_string(element) + "," + (on ? "1" : "0") + ")");
    std::lock_guard<std::mutex> lk(mu_);
    if (scope == 1 && element == 1) inputEnabled_ = on;
}
void AudioUnit::setStreamFormat(int scope, int element, const AudioStreamBasicDescription& f) {
    record("StreamFormat(" + std::to_string(scope) + "," + std::to_string(element) + "," +
           std::to_string(int(f.sampleRate)) + "," + std::to_string(f.formatFlags) + "," +
           std::to_string(f.bitsPerChannel) + "," + std::to_string(f.channelsPerFrame) + "," +
           std::to_string(f.bytesPerFrame) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    // Only scope 2, element 1 sets the format that render and the loop's pacing use.
    if (scope == 2 && element == 1) format_ = f;
}
void AudioUnit::setInputCallback(int scope, int element, InputCallback callback) {
    record("SetInputCallback(" + std::to_string(scope) + "," + std::to_string(element) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    callback_ = std::move(callback);
}
int AudioUnit::initialize() {
    record("Initialize");
    std::lock_guard<std::mutex> lk(mu_);
    initialized_ = true;
    return 0;
}

int AudioUnit::start() {
    // A second start while the unit is running returns 0 and does not start a second thread.
    record("Start");
    std::lock_guard<std::mutex> lk(mu_);
    if (!initialized_) return -10867;  // not initialised
    if (running_.load()) return 0;
    stop_ = false;
    running_.store(true);
    thread_ = std::thread([this] { loop(); });
    return 0;
}

int AudioUnit::stop() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (initialized_) calls_.push_back("Stop");
        if (!running_.load()) return 0;
        stop_ = true;
        cv_.notify_all();
    }
    // When the input callback itself stops the unit, it is on the loop thread, and joining that
    // thread would deadlock. The loop still ends, because stop_ is now set.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    running_.store(false);
    return 0;
}

int AudioUnit::render(uint32_t frameCount, AudioBufferList1& list) {
    std::lock_guard<std::mutex> lk(mu_);
    if (!running_.load() || !inputEnabled_) return -10863;  // cannot do in current context
    const AudioStreamBasicDescription& f = format_;
    // For example, a format of 16 bits, 2 channels and 48000 Hz passes this check; 32-bit or
    // 0-channel formats return -10868.
    if (f.bitsPerChannel != 16 || f.channelsPerFrame < 1 || f.sampleRate <= 0) return -10868;  // format
    const int channels = int(f.channelsPerFrame);
    memory_.resize(size_t(frameCount) * channels);
    const bool sine = gSignal.load() == kSine;
    // 440 Hz tone: at 48000 Hz each frame advances the phase by about 0.0576 rad. Every channel of
    // a frame gets the same sample, with a peak of 8000.
    const double step = 2 * M_PI * 440.0 / f.sampleRate;
    for (uint32_t i = 0; i < frameCount; ++i) {
        int16_t v = sine ? int16_t(8000 * std::sin(phase_)) : 0;
        phase_ += step;
        for (int c = 0; c < channels; ++c) memory_[size_t(i) * channels + c] = v;
    }
    // The phase is wrapped each block so that it stays small and the sine keeps its precision over
    // long runs.
    phase_ = std::fmod(phase_, 2 * M_PI);
    AudioBuffer& b = list.buffers[0];
    if (!b.data) b.data = memory_.data();
    else std::memcpy(b.data, memory_.data(), std::min<size_t>(b.dataByteSize, memory_.size() * 2));
    // 2 bytes per 16-bit sample: 1024 frames in stereo give 2048 samples and 4096 bytes. A null
    // data pointer is set to the unit's memory, which the next render reuses.
    b.dataByteSize = uint32_t(memory_.size() * 2);
    b.numberChannels = uint32_t(channels);
    return 0;
}

void AudioUnit::loop() {
    pthread_setname_np(pthread_self(), "AURemoteIO::IOT");
    auto start = std::chrono::steady_clock::now();
    long block = 0;
    std::unique_lock<std::mutex> lk(mu_);
    while (!stop_) {
        const uint32_t frames = gBlockFrames.load();
        const double rate = format_.sampleRate > 0 ? format_.sampleRate : 44100;
        // Due times count from the fixed start, not from the previous wake-up, so late wake-ups do
        // not add up. With 1024 frames at 44100 Hz, block 0 is due after about 23219 µs and block
        // 1 after about 46439 µs.
        auto due = start + std::chrono::microseconds(int64_t(double(block + 1) * frames * 1e6 / rate));
        if (cv_.wait_until(lk, due, [this] { return stop_; })) break;
        ++block;
        // The callback is copied under the lock. The lock is then released for the call, because
        // the callback calls render(), which takes mu_.
        auto cb = callback_;
        lk.unlock();
        if (cb) cb(frames);
        blocks_.fetch_add(1);
        lk.lock();
    }
}

void AudioUnit::setSignal(Signal signal) { gSignal.store(signal); }
// 0 falls back to the default of 1024 frames.
void AudioUnit::setBlockFrames(uint32_t frames) { gBlockFrames.store(frames ? frames : 1024); }
long AudioUnit::liveCount() { return gUnits.load(); }

} // namespace media
