#pragma once
// The phone's capture objects, as the camera source uses them, over a virtual camera: a back and a front device
// that draw BGRA test patterns (different per device, with saturated colour areas and the frame number in their
// pixels) at the configured frame rate from a recycling pool. Every call on a device or connection is recorded;
// authorisation, its request and the configuration lock are scriptable by tests.
#include "platform/media/PixelBuffer.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace media {

enum CaptureDevicePosition { kCaptureDevicePositionUnspecified = 0, kCaptureDevicePositionBack = 1,
                             kCaptureDevicePositionFront = 2 };
enum AuthorizationStatus { kAuthorizationNotDetermined = 0, kAuthorizationRestricted = 1, kAuthorizationDenied = 2,
                           kAuthorizationAuthorized = 3 };
enum { kFocusModeLocked = 0, kFocusModeAutoFocus = 1, kFocusModeContinuousAutoFocus = 2 };
enum { kExposureModeLocked = 0, kExposureModeAutoExpose = 1, kExposureModeContinuousAutoExposure = 2 };
enum { kTorchModeOff = 0, kTorchModeOn = 1 };
enum { kFlashModeOff = 0, kFlashModeOn = 1 };

class CaptureDevice {
public:
    static int authorizationStatusForVideo();
    // Answers on a platform thread of its own, like the phone.
    static void requestAccessForVideo(std::function<void(bool granted)> completion);
    // The two devices, back first. The same objects every time until resetForTesting.
    static std::vector<std::shared_ptr<CaptureDevice>> devices();
    // The default video device: the back camera.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaTypeVideo();

    int position() const { return position_; }
    bool hasMediaTypeVideo() const { return true; }

    // False (with a message) when tests made the lock fail.
    bool lockForConfiguration(std::string* error = nullptr);
    void unlockForConfiguration();
    void setActiveVideoMinFrameDuration(double seconds);
    void setActiveVideoMaxFrameDuration(double seconds);
    double activeVideoMinFrameDuration() const;
    double activeVideoMaxFrameDuration() const;

    bool isTorchAvailable() const;
    void setTorchMode(int mode);
    int torchMode() const;
    bool hasTorch() const { return isTorchAvailable(); }
    bool hasFlash() const;
    void setFlashMode(int mode);
    int flashMode() const;
    bool isFocusModeSupported(int mode) const;
    void setFocusMode(int mode);
    int focusMode() const;
    bool isFocusPointOfInterestSupported() const;
    void setFocusPointOfInterest(double x, double y);
    bool isExposureModeSupported(int mode) const;
    void setExposureMode(int mode);
    int exposureMode() const;
    bool isExposurePointOfInterestSupported() const;
    void setExposurePointOfInterest(double x, double y);

    // Every call above, as "name(args)", in order.
    std::vector<std::string> calls() const;
    void clearCalls();

    // --- test controls (process-wide) ---
    static void setAuthorizationStatus(int status);
    // What a request answers (after which the status is 3 or 2).
    static void setAccessAnswer(bool granted);
    static void setLockFails(bool fails);
    // Frame size while the connection is landscape (default 1280 x 720).
    static void setFrameSize(int width, int height);
    static void frameSize(int& width, int& height);
    // Capabilities of this device.
    void setCapabilities(bool torch, bool focusPOI, bool exposurePOI, bool focusModes, bool exposureModes);
    void setHasFlash(bool flash);
    // Back to two fresh devices, status authorised, answers granted, 1280 x 720.
    static void resetForTesting();

    explicit CaptureDevice(int position) : position_(position) {}

private:
    void record(const std::string& call) const;
    int position_;
    mutable std::mutex mu_;
    mutable std::vector<std::string> calls_;
    double minDuration_ = 1.0 / 30, maxDuration_ = 1.0 / 30;
    bool locked_ = false;
    bool torch_ = true, focusPOI_ = true, exposurePOI_ = true, focusModes_ = true, exposureModes_ = true;
    bool flash_ = true;
    int flashMode_ = kFlashModeOff;
    int torchMode_ = kTorchModeOff, focusMode_ = kFocusModeAutoFocus, exposureMode_ = kExposureModeAutoExpose;
    double focusX_ = 0.5, focusY_ = 0.5, exposureX_ = 0.5, exposureY_ = 0.5;
};

struct CaptureDeviceInput {
    std::shared_ptr<CaptureDevice> device;
};

class CaptureConnection {
public:
    bool isVideoMirrored() const { return mirrored_.load(); }
    void setVideoMirrored(bool on);
    bool isVideoOrientationSupported() const { return true; }
    // 1 portrait, 2 portrait upside down, 3 and 4 landscape.
    int videoOrientation() const { return orientation_.load(); }
    void setVideoOrientation(int orientation);
    std::vector<std::string> calls() const;

private:
    mutable std::mutex mu_;
    std::vector<std::string> calls_;
    std::atomic<bool> mirrored_{false};
    std::atomic<int> orientation_{3};
};

// Delivers captured frames to its delegate on a serial thread named by the given label.
class VideoDataOutput {
public:
    using SampleBufferDelegate = std::function<void(PixelBuffer* frame)>;
    void setSampleBufferDelegate(SampleBufferDelegate delegate, std::string queueLabel);
    std::string queueLabel() const;
    std::shared_ptr<CaptureConnection> connection() const { return connection_; }
    uint32_t pixelFormat() const { return kPixelFormat32BGRA; }

private:
    friend class CaptureSession;
    mutable std::mutex mu_;
    SampleBufferDelegate delegate_;
    std::string label_;
    std::shared_ptr<CaptureConnection> connection_ = std::make_shared<CaptureConnection>();
};

class CaptureSession {
public:
    CaptureSession();
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void setSessionPreset(const std::string& preset) { preset_ = preset; }
    bool canAddInput(const CaptureDeviceInput& input) const { return input.device != nullptr; }
    void addInput(const CaptureDeviceInput& input);
    void removeInput(const CaptureDeviceInput& input);
    std::vector<CaptureDeviceInput> inputs() const;
    bool canAddOutput(const std::shared_ptr<VideoDataOutput>& output) const { return output != nullptr; }
    void addOutput(std::shared_ptr<VideoDataOutput> output);
    std::vector<std::shared_ptr<VideoDataOutput>> outputs() const;
    void beginConfiguration();
    void commitConfiguration();
    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_.load(); }
    long framesDelivered() const { return frames_.load(); }

private:
    void loop(std::shared_ptr<std::atomic<bool>> released);
    void paint(PixelBuffer* pb, int position, long index);

    std::string preset_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::vector<CaptureDeviceInput> inputs_;
    std::vector<std::shared_ptr<VideoDataOutput>> outputs_;
    int configuring_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<long> frames_{0};
    bool stop_ = false;
    std::thread thread_;
    // Set when the session is stopped from one of its own frame callbacks (its last owner let go there).
    std::shared_ptr<std::atomic<bool>> released_;
    std::unique_ptr<PixelBufferPool> pool_;
    std::vector<uint8_t> background_;
    int backgroundKey_[3] = {0, 0, 0};
    // What the loop last painted into each pooled buffer: a buffer that comes back unchanged needs only the moving
    // parts painted again, not the whole picture. Loop thread only.
    struct Painted {
        uint64_t generation = 0;
        int key[3] = {0, 0, 0};
        int squareX = 0, squareY = 0, side = 0;
    };
    std::map<const PixelBuffer*, Painted> painted_;
};

} // namespace media
