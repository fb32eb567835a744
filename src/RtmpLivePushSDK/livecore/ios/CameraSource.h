#pragma once
// Camera frames into the graph: the capture chain, the camera controls and orientation following.
#include "RtmpLivePushSDK/livecore/Interfaces.h"
#include "platform/media/VirtualCamera.h"

#include <glm/mat4x4.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace livecore::iOS {

class CameraSource;

// The capture output's delegate and the orientation observer; reaches its source weakly.
class sbCallback {
public:
    void setSource(std::weak_ptr<CameraSource> source);
    void captureOutput(media::PixelBuffer* frame);
    void captureOutputDidDrop() {}
    void orientationChanged();

private:
    std::mutex mu_;
    std::weak_ptr<CameraSource> source_;
};

struct PreviewLayer {
    std::string videoGravity;
};

class CameraSource : public ISource, public std::enable_shared_from_this<CameraSource> {
public:
    CameraSource();
    ~CameraSource() override;

    void setOrientationLocked(bool locked) { orientationLocked_.store(locked); }
    void setupCamera(int fps, bool useFront, bool useInterfaceOrientation, const char* sessionPreset,
                     std::function<void()> callbackBlock);
    void setOutput(std::shared_ptr<IOutput> output) override;
    void toggleCamera();
    bool setTorch(bool torchOn);
    bool setContinuousAutofocus(bool wantsContinuous);
    bool setContinuousExposure(bool wantsContinuous);
    bool setFocusPointOfInterest(float x, float y);
    bool setExposurePointOfInterest(float x, float y);
    std::shared_ptr<PreviewLayer> getPreviewLayer();
    // Ends capture for good. Called off the capture thread, it returns once the frame being delivered has reached
    // the output and let go of it: that frame holds the graph behind this source.
    void stopCapture();

    // The capture chain, for observation.
    media::CaptureSession* captureSession() { return captureSession_.get(); }
    std::shared_ptr<media::CaptureDevice> captureDevice();
    void reorient();
    void bufferCaptured(media::PixelBuffer* frame);

private:
    void setupChain(bool useFront, std::function<void()> callbackBlock);
    std::shared_ptr<media::CaptureDevice> firstInputDevice();

    glm::mat4 matrix_{1.f};
    std::mutex outputMu_;
    std::weak_ptr<IOutput> output_;
    std::mutex mu_;  // capture session, device, preview layer
    std::unique_ptr<media::CaptureSession> captureSession_;
    std::shared_ptr<media::CaptureDevice> captureDevice_;
    std::shared_ptr<sbCallback> callbackSession_;
    std::shared_ptr<PreviewLayer> previewLayer_;
    std::atomic<int> fps_{15};
    std::atomic<bool> torchOn_{false};
    std::atomic<bool> useInterfaceOrientation_{false};
    std::atomic<bool> orientationLocked_{false};
    std::atomic<bool> mirrorOutput_{false};
    bool stopped_ = false;  // under mu_
    std::shared_ptr<int> observerToken_;
};

} // namespace livecore::iOS
