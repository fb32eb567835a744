/*
 * Captures microphone PCM and pushes each rendered block, with format metadata, to an output such
 * as the audio mixer. The constructor asks for record permission; once permission is granted,
 * setupUnit configures the session and an input unit whose callback calls inputCallback. Every
 * deferred callback reaches the source through alive_, a shared atomic pointer, and stop clears it
 * first so that late permission answers, input callbacks and interruption notifications do
 * nothing.
 */
#include "RtmpLivePushSDK/livecore/ios/MicSource.h"

#include "RtmpLivePushSDK/livecore/SystemVersion.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"

namespace livecore::iOS {

namespace {
// Runs inline on the main thread and is posted otherwise, so a caller on another thread returns
// before fn runs.
void onMain(std::function<void()> fn) {
    if (base::RunLoop::main().isLoopThread()) fn();
    else base::RunLoop::main().post(std::move(fn));
}
} // namespace

// Interruption type 1 stops the unit; any other value starts it.
void InterruptionHandler::handleInterruption(const base::Value& userInfo) {
    const long long type = base::intValue(base::member(userInfo, media::AudioSessionInterruptionTypeKey));
    media::AudioUnit* unit = source_->audioUnit();
    if (!unit) return;
    // Without the source's lock: stopping waits for a callback that may be taking it.
    if (type == 1) unit->stop();
    else unit->start();  // the audio session is not activated again
}

MicSource::MicSource(double sampleRate, int channelCount, AudioUnitHook hook)
    : sampleRate_(sampleRate), channelCount_(channelCount),
      alive_(std::make_shared<std::atomic<MicSource*>>(this)) {
    auto alive = alive_;
    auto answer = [alive, hook](bool granted) {
        if (!granted) return;
        // The source may be gone by the time the platform answers.
        if (MicSource* self = alive->load()) self->setupUnit(hook);
    };
    // Below 7.0, permission is treated as granted and the unit is set up inside the constructor.
    if (systemVersionBelow("7.0")) answer(true);
    else media::AudioSession::sharedInstance().requestRecordPermission(answer);
}

MicSource::~MicSource() { stop(); }

void MicSource::stop() {
    alive_->store(nullptr);  // a late permission answer sets nothing up
    std::unique_ptr<media::AudioUnit> unit;
    std::shared_ptr<InterruptionHandler> handler;
    {
        // The unit and handler are taken out under mu_ and stopped outside it, because the input
        // callback takes mu_. A second call finds both empty.
        std::lock_guard<std::mutex> lk(mu_);
        unit = std::move(audioUnit_);
        handler = std::move(interruptionHandler_);
    }
    // The posted lambda owns the handler, which keeps the observer's key valid until it is
    // removed.
    if (handler) onMain([handler] { base::NotificationCenter::defaultCenter().removeObserver(handler.get()); });
    if (unit) unit->stop();  // joins the unit's thread: no callback runs after this
}

void MicSource::setupUnit(AudioUnitHook hook) {
    std::lock_guard<std::mutex> lk(mu_);
    // Checked again under mu_, because stop may have cleared alive_ after the permission answer
    // loaded it.
    if (alive_->load() != this) return;
    auto& session = media::AudioSession::sharedInstance();
    session.setCategory(media::kAudioSessionCategoryPlayAndRecord, 9);
    session.setActive(true);
    audioUnit_ = media::AudioUnit::createRemoteIO();
    if (hook) hook(*audioUnit_);
    audioUnit_->setEnableIO(1, 1, true);
    media::AudioStreamBasicDescription f;
    f.sampleRate = sampleRate_;
    f.formatID = media::audioFormatCode("lpcm");
    f.formatFlags = 12;
    f.bitsPerChannel = 16;
    f.channelsPerFrame = uint32_t(channelCount_);
    f.framesPerPacket = 1;
    f.bytesPerFrame = f.bytesPerPacket = uint32_t(2 * channelCount_);
    audioUnit_->setStreamFormat(2, 1, f);
    auto alive = alive_;
    // Captures alive_ rather than this; after stop the callback returns 0 without touching the
    // source.
    audioUnit_->setInputCallback(0, 1, [alive](uint32_t frames) {
        MicSource* self = alive->load();
        return self ? self->inputCallback(frames) : 0;
    });
    interruptionHandler_ = std::make_shared<InterruptionHandler>(this);
    std::weak_ptr<InterruptionHandler> weakHandler = interruptionHandler_;
    auto handlerPtr = interruptionHandler_.get();
    // The observer reaches the handler through a weak reference, so a notification after stop
    // finds the handler gone or alive_ cleared.
    onMain([weakHandler, handlerPtr, alive] {
        base::NotificationCenter::defaultCenter().addObserver(
            handlerPtr, media::AudioSessionInterruptionNotification,
            [weakHandler, alive](const base::Notification& n) {
                auto h = weakHandler.lock();
                if (h && alive->load()) h->handleInterruption(n.userInfo);
            });
    });
    audioUnit_->initialize();
    audioUnit_->start();
    unitReady_.store(true);
}

media::AudioUnit* MicSource::audioUnit() {
    std::lock_guard<std::mutex> lk(mu_);
    return audioUnit_.get();
}

int MicSource::inputCallback(uint32_t frameCount) {
    // The list starts with no data; what gets pushed is the pointer and size that render leaves in
    // it.
    media::AudioBufferList1 list;
    list.buffers[0].numberChannels = 2;
    list.buffers[0].dataByteSize = 0;
    list.buffers[0].data = nullptr;
    media::AudioUnit* unit;
    {
        std::lock_guard<std::mutex> lk(mu_);
        unit = audioUnit_.get();
    }
    if (!unit) return 0;
    const int err = unit->render(frameCount, list);
    if (err) return err;
    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    if (!out) return 0;
    // The metadata repeats setupUnit's stream format and names this source weakly; the mixer keys
    // its gain and timing on that source.
    AudioFormatMetadata md(0, 0);
    md.setData<kAudioMetadataFrequencyHz>(int(sampleRate_));
    md.setData<kAudioMetadataBitsPerChannel>(16);
    md.setData<kAudioMetadataChannelCount>(channelCount_);
    md.setData<kAudioMetadataFormatFlags>(12);
    md.setData<kAudioMetadataBytesPerFrame>(2 * channelCount_);
    md.setData<kAudioMetadataFrameCount>(int(frameCount));
    md.setData<kAudioMetadataIsBufferList>(false);
    md.setData<kAudioMetadataSpareFlag>(false);
    md.setData<kAudioMetadataSource>(std::weak_ptr<ISource>(weak_from_this()));
    out->pushBuffer(static_cast<const uint8_t*>(list.buffers[0].data), list.buffers[0].dataByteSize, md);
    return 0;
}

void MicSource::setOutput(std::shared_ptr<IOutput> output) {
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        output_ = output;
    }
    // A mixer output registers this source with size 0, which leaves the ring size to the mixer;
    // shared_from_this needs the source to be owned by a shared_ptr.
    if (auto mixer = std::dynamic_pointer_cast<IAudioMixer>(output)) mixer->registerSource(shared_from_this(), 0);
}

} // namespace livecore::iOS
