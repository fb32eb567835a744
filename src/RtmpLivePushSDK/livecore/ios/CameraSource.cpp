/*
 * Runs the camera capture chain and turns each captured frame into a layer pushed to the video
 * graph. setupCamera checks camera permission and then builds the chain in setupChain; frames
 * arrive through the sbCallback delegate, which reaches this source weakly and calls
 * bufferCaptured, and orientation notifications come back the same way into reorient. mu_ guards
 * the session, the chosen device and the preview layer; toggling, torch and focus or exposure
 * changes act on that session and device, while stopCapture takes the session out to end capture.
 */
#include "RtmpLivePushSDK/livecore/ios/CameraSource.h"

#include "RtmpLivePushSDK/livecore/SystemVersion.h"
#include "RtmpLivePushSDK/livecore/apple/PixelBuffer.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace livecore::iOS {

void sbCallback::setSource(std::weak_ptr<CameraSource> source) {
    std::lock_guard<std::mutex> lk(mu_);
    source_ = std::move(source);
}

// The source is taken out of the weak pointer under mu_ and called after the lock is released, so
// the frame path never holds it; a destroyed source drops the frame.
void sbCallback::captureOutput(media::PixelBuffer* frame) {
    std::shared_ptr<CameraSource> source;
    {
        std::lock_guard<std::mutex> lk(mu_);
        source = source_.lock();
    }
    if (source) source->bufferCaptured(frame);
}

// Same pattern as captureOutput, for orientation changes.
void sbCallback::orientationChanged() {
    std::shared_ptr<CameraSource> source;
    {
        std::lock_guard<std::mutex> lk(mu_);
        source = source_.lock();
    }
    if (source) source->reorient();
}

CameraSource::CameraSource() = default;

// Posted to the main thread when called elsewhere; the lambda's copy of the token keeps its
// address, the observer identity, valid until removal runs.
CameraSource::~CameraSource() {
    if (observerToken_) {
        auto token = observerToken_;
        auto remove = [token] { base::NotificationCenter::defaultCenter().removeObserver(token.get()); };
        if (base::RunLoop::main().isLoopThread()) remove();
        else base::RunLoop::main().post(remove);
    }
    stopCapture();
}

// stopped_ is set under mu_ so a setupChain still waiting on permission will not install its
// session afterwards; the session itself is stopped outside the lock.
void CameraSource::stopCapture() {
    std::unique_ptr<media::CaptureSession> session;
    {
        std::lock_guard<std::mutex> lk(mu_);
        stopped_ = true;
        session = std::move(captureSession_);
    }
    if (session) session->stopRunning();
}

void CameraSource::setOutput(std::shared_ptr<IOutput> output) {
    std::lock_guard<std::mutex> lk(outputMu_);
    output_ = output;
}

std::shared_ptr<media::CaptureDevice> CameraSource::captureDevice() {
    std::lock_guard<std::mutex> lk(mu_);
    return captureDevice_;
}

void CameraSource::setupCamera(int fps, bool useFront, bool useInterfaceOrientation, const char* sessionPreset,
                               std::function<void()> callbackBlock) {
    // Stored before the permission request so setupChain, possibly run later from the access
    // callback, sees them.
    fps_.store(fps);
    useInterfaceOrientation_.store(useInterfaceOrientation);
    std::string preset = sessionPreset ? sessionPreset : "";
    // The completion holds the source weakly: if it is destroyed before access is settled, neither
    // the chain nor callbackBlock runs.
    std::weak_ptr<CameraSource> weak = weak_from_this();
    // callbackBlock runs whether access was granted or not, once this completion is called.
    auto granted = [weak, useFront, preset, callbackBlock](bool ok) {
        auto self = weak.lock();
        if (!self) return;
        if (ok) self->setupChain(useFront, nullptr);
        if (callbackBlock) callbackBlock();
    };
    // Below 7.0, and below 8.0 when not yet authorized, access is treated as granted without
    // asking.
    if (systemVersionBelow("7.0")) return granted(true);
    const int status = media::CaptureDevice::authorizationStatusForVideo();
    if (status == media::kAuthorizationAuthorized || systemVersionBelow("8.0")) return granted(true);
    if (status == media::kAuthorizationNotDetermined) {
        // The answer comes later through the platform's request, and setupChain then runs from
        // that callback.
        media::CaptureDevice::requestAccessForVideo([granted](bool ok) { granted(ok); });
        return;
    }
    // Denied or restricted: nothing more happens, the completion included.
    base::log("CameraSource: camera access denied or restricted (status " + std::to_string(status) +
              "); no capture");
}

void CameraSource::setupChain(bool useFront, std::function<void()>) {
    // Every video device at the wanted position gets the frame duration, and the last one listed
    // is the one used.
    const int wanted = useFront ? media::kCaptureDevicePositionFront : media::kCaptureDevicePositionBack;
    std::shared_ptr<media::CaptureDevice> chosen;
    for (auto& d : media::CaptureDevice::devices()) {
        if (!d->hasMediaTypeVideo() || d->position() != wanted) continue;
        chosen = d;
        d->lockForConfiguration();  // result not checked
        if (!systemVersionBelow("7.0")) {
            // Minimum and maximum duration are equal to hold the rate fixed; fps is taken as at
            // least 1, so 15 gives 1/15 s, about 0.0667 s, and 0 gives 1 s.
            const double duration = 1.0 / double(std::max(1, fps_.load()));
            d->setActiveVideoMinFrameDuration(duration);
            d->setActiveVideoMaxFrameDuration(duration);
        }
        d->unlockForConfiguration();
    }
    auto session = std::make_unique<media::CaptureSession>();
    auto output = std::make_shared<media::VideoDataOutput>();
    // One callback object lives across calls; the delegate holds it weakly, so frames stop
    // reaching it once this source drops it.
    if (!callbackSession_) callbackSession_ = std::make_shared<sbCallback>();
    callbackSession_->setSource(weak_from_this());
    std::weak_ptr<sbCallback> cb = callbackSession_;
    output->setSampleBufferDelegate(
        [cb](media::PixelBuffer* frame) {
            if (auto c = cb.lock()) c->captureOutput(frame);
        },
        "com.livecore.camera");
    media::CaptureDeviceInput input{chosen};
    if (session->canAddInput(input)) session->addInput(input);
    if (session->canAddOutput(output)) session->addOutput(output);
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (stopped_) return;  // stopped while permission was being asked
        captureDevice_ = chosen;
        captureSession_ = std::move(session);
    }
    // Orientation and mirroring are applied before the session starts, so the first frames already
    // come out turned.
    reorient();
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (captureSession_) captureSession_->startRunning();
    }
    // The observer is added on the main run loop; the token's address is its identity and the
    // destructor removes it.
    if (!orientationLocked_.load()) {
        auto token = std::make_shared<int>(0);
        observerToken_ = token;
        const bool interface = useInterfaceOrientation_.load();
        base::RunLoop::main().post([token, cb, interface] {
            auto handler = [cb](const base::Notification&) {
                if (auto c = cb.lock()) c->orientationChanged();
            };
            base::NotificationCenter::defaultCenter().addObserver(
                token.get(),
                interface ? ui::ApplicationDidChangeStatusBarOrientationNotification
                          : ui::DeviceOrientationDidChangeNotification,
                handler);
        });
    }
}

void CameraSource::reorient() {
    std::lock_guard<std::mutex> lk(mu_);
    if (!captureSession_) return;
    const int statusBar = ui::Application::shared().statusBarOrientation();
    // Device orientation values 0, 5 and 6 fall back to the status bar's; only 1 to 4 are applied
    // to a connection, and only when it differs.
    int orientation = useInterfaceOrientation_.load() ? statusBar : ui::Device::current().orientation();
    if (orientation == 0 || orientation == 5 || orientation == 6) orientation = statusBar;
    for (auto& output : captureSession_->outputs()) {
        auto connection = output->connection();
        // Mirroring is set on every output, which is how toggleCamera's choice takes effect.
        connection->setVideoMirrored(mirrorOutput_.load());
        if (orientation >= 1 && orientation <= 4 && connection->videoOrientation() != orientation)
            connection->setVideoOrientation(orientation);
    }
    // A torch that was on is set again on the current input.
    if (torchOn_.load()) {
        // setTorch takes the lock itself.
        mu_.unlock();
        setTorch(true);
        mu_.lock();
    }
}

// Called through sbCallback for each captured frame.
void CameraSource::bufferCaptured(media::PixelBuffer* frame) {
    std::shared_ptr<IOutput> out;
    {
        std::lock_guard<std::mutex> lk(outputMu_);
        out = output_.lock();
    }
    if (!out || !frame) return;
    auto pb = std::make_shared<Apple::PixelBuffer>(frame, true);
    pb->setState(2);
    // The layer goes in at z index 1 with this source's matrix and no blending; the weak source is
    // the key the mixer files the frame under.
    VideoLayerMetadata md(0);
    md.setData<kVideoMetadataZIndex>(1);
    md.setData<kVideoMetadataMatrix>(matrix_);
    md.setData<kVideoMetadataBlends>(false);
    md.setData<kVideoMetadataSource>(std::weak_ptr<ISource>(shared_from_this()));
    // data is the address of the local shared_ptr and size is its size: the receiver reads the
    // shared_ptr back from it, so it is valid only during this call.
    out->pushBuffer(reinterpret_cast<const uint8_t*>(&pb), sizeof(pb), md);
}

// Caller must hold mu_ with a session present; returns the device of the first input.
std::shared_ptr<media::CaptureDevice> CameraSource::firstInputDevice() {
    auto inputs = captureSession_->inputs();
    return inputs.empty() ? nullptr : inputs.front().device;
}

void CameraSource::toggleCamera() {
    std::lock_guard<std::mutex> lk(mu_);
    if (!captureSession_) return;
    captureSession_->beginConfiguration();
    auto current = firstInputDevice();
    if (current) {
        current->lockForConfiguration();
        captureSession_->removeInput({current});
        current->unlockForConfiguration();
    }
    // Back camera switches to front with mirroring; any other case, no current input included,
    // goes to back without it.
    int wanted;
    if (current && current->position() == media::kCaptureDevicePositionBack) {
        mirrorOutput_.store(true);
        wanted = media::kCaptureDevicePositionFront;
    } else {
        mirrorOutput_.store(false);
        wanted = media::kCaptureDevicePositionBack;
    }
    std::shared_ptr<media::CaptureDevice> next;
    for (auto& d : media::CaptureDevice::devices())
        if (d->position() == wanted) {
            next = d;
            break;
        }
    if (next) {
        next->lockForConfiguration();
        captureSession_->addInput({next});
        captureDevice_ = next;
        next->unlockForConfiguration();
    }
    captureSession_->commitConfiguration();
    mu_.unlock();
    reorient();
    mu_.lock();
}

// Returns, and records in torchOn_, whether the device reports the torch on afterwards; any
// failure records off, so reorient will not turn it back on.
bool CameraSource::setTorch(bool torchOn) {
    bool ret = false;
    std::lock_guard<std::mutex> lk(mu_);
    if (!captureSession_) return false;
    captureSession_->beginConfiguration();
    auto device = firstInputDevice();
    if (device && device->isTorchAvailable()) {
        std::string error;
        if (device->lockForConfiguration(&error)) {
            device->setTorchMode(torchOn ? media::kTorchModeOn : media::kTorchModeOff);
            device->unlockForConfiguration();
            ret = device->torchMode() == media::kTorchModeOn;
        } else {
            base::log("Error while locking device for torch: " + error);
        }
    } else {
        base::log("Torch not available in current camera input");
    }
    captureSession_->commitConfiguration();
    torchOn_.store(ret);
    return ret;
}

namespace {
// Sets a mode or a point under the device's configuration lock, logging the platform's texts on failure.
bool configure(const std::shared_ptr<media::CaptureDevice>& device, bool supported, const std::string& lockMessage,
               const std::string& unsupportedMessage, const std::function<void(media::CaptureDevice&)>& change) {
    // Null device or unsupported mode: logs the unsupported text and changes nothing.
    if (!device || !supported) {
        base::log(unsupportedMessage);
        return false;
    }
    std::string error;
    if (!device->lockForConfiguration(&error)) {
        base::log(lockMessage + error);
        return false;
    }
    change(*device);
    device->unlockForConfiguration();
    return true;
}
} // namespace

bool CameraSource::setContinuousAutofocus(bool wantsContinuous) {
    // The device is copied out under mu_ and configured without holding it.
    auto device = captureDevice();
    const int mode = wantsContinuous ? media::kFocusModeContinuousAutoFocus : media::kFocusModeAutoFocus;
    return configure(device, device && device->isFocusModeSupported(mode), "Error while locking device for autofocus: ",
                     std::string("Focus mode not supported: ") +
                         (wantsContinuous ? "AVCaptureFocusModeContinuousAutoFocus" : "AVCaptureFocusModeAutoFocus"),
                     [mode](media::CaptureDevice& d) { d.setFocusMode(mode); });
}

bool CameraSource::setContinuousExposure(bool wantsContinuous) {
    auto device = captureDevice();
    const int mode =
        wantsContinuous ? media::kExposureModeContinuousAutoExposure : media::kExposureModeAutoExpose;
    return configure(device, device && device->isExposureModeSupported(mode),
                     "Error while locking device for exposure: ",
                     std::string("Exposure mode not supported: ") +
                         (wantsContinuous ? "AVCaptureExposureModeContinuousAutoExposure"
                                          : "AVCaptureExposureModeAutoExpose"),
                     [mode](media::CaptureDevice& d) { d.setExposureMode(mode); });
}

bool CameraSource::setFocusPointOfInterest(float x, float y) {
    auto device = captureDevice();
    return configure(device, device && device->isFocusPointOfInterestSupported(),
                     "Error while locking device for focus POI: ", "Focus POI not supported",
                     [x, y](media::CaptureDevice& d) {
                         d.setFocusPointOfInterest(x, y);
                         // Setting the current mode again after the point is what makes the device
                         // act on the new point.
                         d.setFocusMode(d.focusMode());
                     });
}

bool CameraSource::setExposurePointOfInterest(float x, float y) {
    auto device = captureDevice();
    return configure(device, device && device->isExposurePointOfInterestSupported(),
                     "Error while locking device for exposure POI: ", "Exposure POI not supported",
                     [x, y](media::CaptureDevice& d) {
                         d.setExposurePointOfInterest(x, y);
                         // Same as for focus: the current exposure mode is set again so the new
                         // point is used.
                         d.setExposureMode(d.exposureMode());
                     });
}

// Made once, on first request, with aspect-fill gravity; later calls return the same layer.
std::shared_ptr<PreviewLayer> CameraSource::getPreviewLayer() {
    std::lock_guard<std::mutex> lk(mu_);
    if (!previewLayer_) {
        previewLayer_ = std::make_shared<PreviewLayer>();
        previewLayer_->videoGravity = "AVLayerVideoGravityResizeAspectFill";
    }
    return previewLayer_;
}

} // namespace livecore::iOS
