/*
 * Simulates a camera stack for tests. Process-wide settings under one mutex decide authorization,
 * the access answer, configuration-lock failure and frame size. Each device logs its setter calls
 * as strings and keeps its own settings under its own mutex. A running session owns a delivery
 * thread that wakes once per minimum frame duration of its first input's device. Each time, it
 * takes a BGRA buffer from a pool sized to the frame size, paints bars, a moving square and the
 * frame number, and hands the buffer to every output's delegate.
 */
#include "platform/media/VirtualCamera.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace media {

namespace {
// Guards every g-prefixed value below; devices and sessions lock their own mu_ instead.
std::mutex gMu;
int gStatus = kAuthorizationAuthorized;
bool gAnswer = true;
bool gLockFails = false;
int gWidth = 1280, gHeight = 720;
// Filled on the first devices() call and kept until resetForTesting, so repeated calls return the
// same device objects.
std::vector<std::shared_ptr<CaptureDevice>> gDevices;

// Formats at most two doubles into 96 bytes; snprintf cuts anything longer.
std::string fmt(const char* f, double a, double b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Saturated bars: red, green, blue, yellow, cyan, magenta, white, black (as B, G, R).
constexpr uint8_t kBars[8][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255},
                                 {255, 255, 0}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};
} // namespace

int CaptureDevice::authorizationStatusForVideo() {
    std::lock_guard<std::mutex> lk(gMu);
    return gStatus;
}

void CaptureDevice::requestAccessForVideo(std::function<void(bool)> completion) {
    // The completion runs on a new detached thread, never the caller's, after the status has been
    // set from the configured answer.
    std::thread([completion = std::move(completion)] {
        bool granted;
        {
            std::lock_guard<std::mutex> lk(gMu);
            granted = gAnswer;
            gStatus = granted ? kAuthorizationAuthorized : kAuthorizationDenied;
        }
        if (completion) completion(granted);
    }).detach();
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
    std::lock_guard<std::mutex> lk(gMu);
    // Back device first, so defaultDeviceWithMediaTypeVideo returns the back one.
    if (gDevices.empty())
        gDevices = {std::make_shared<CaptureDevice>(kCaptureDevicePositionBack),
                    std::make_shared<CaptureDevice>(kCaptureDevicePositionFront)};
    return gDevices;
}

void CaptureDevice::setAuthorizationStatus(int status) {
    std::lock_guard<std::mutex> lk(gMu);
    gStatus = status;
}
void CaptureDevice::setAccessAnswer(bool granted) {
    std::lock_guard<std::mutex> lk(gMu);
    gAnswer = granted;
}
void CaptureDevice::setLockFails(bool fails) {
    std::lock_guard<std::mutex> lk(gMu);
    gLockFails = fails;
}
void CaptureDevice::setFrameSize(int width, int height) {
    std::lock_guard<std::mutex> lk(gMu);
    gWidth = width;
    gHeight = height;
}
void CaptureDevice::frameSize(int& width, int& height) {
    std::lock_guard<std::mutex> lk(gMu);
    width = gWidth;
    height = gHeight;
}
void CaptureDevice::resetForTesting() {
    std::lock_guard<std::mutex> lk(gMu);
    gStatus = kAuthorizationAuthorized;
    gAnswer = true;
    gLockFails = false;
    gWidth = 1280;
    gHeight = 720;
    // The next devices() call creates fresh devices; holders of the old ones keep them through
    // their shared pointers.
    gDevices.clear();
}

void CaptureDevice::record(const std::string& call) const {
    std::lock_guard<std::mutex> lk(mu_);
    calls_.push_back(call);
}
std::vector<std::string> CaptureDevice::calls() const {
    std::lock_guard<std::mutex> lk(mu_);
    return calls_;
}
void CaptureDevice::clearCalls() {
    std::lock_guard<std::mutex> lk(mu_);
    calls_.clear();
}

bool CaptureDevice::lockForConfiguration(std::string* error) {
    bool fails;
    {
        std::lock_guard<std::mutex> lk(gMu);
        fails = gLockFails;
    }
    // Both outcomes are logged, so tests can see a failed attempt as well.
    record(fails ? "lockForConfiguration:failed" : "lockForConfiguration");
    if (fails) {
        // On failure locked_ stays as it was and the caller gets a fixed error text.
        if (error) *error = "Error Domain=AVFoundationErrorDomain Code=-11817 \"Cannot Record\"";
        return false;
    }
    std::lock_guard<std::mutex> lk(mu_);
    locked_ = true;
    return true;
}
void CaptureDevice::unlockForConfiguration() {
    record("unlockForConfiguration");
    std::lock_guard<std::mutex> lk(mu_);
    locked_ = false;
}
void CaptureDevice::setActiveVideoMinFrameDuration(double s) {
    // This format has one value, so fmt's second argument is ignored.
    record(fmt("setActiveVideoMinFrameDuration(%g)", s, 0).c_str());
    std::lock_guard<std::mutex> lk(mu_);
    minDuration_ = s;
}
void CaptureDevice::setActiveVideoMaxFrameDuration(double s) {
    record(fmt("setActiveVideoMaxFrameDuration(%g)", s, 0).c_str());
    std::lock_guard<std::mutex> lk(mu_);
    maxDuration_ = s;
}
double CaptureDevice::activeVideoMinFrameDuration() const {
    std::lock_guard<std::mutex> lk(mu_);
    return minDuration_;
}
double CaptureDevice::activeVideoMaxFrameDuration() const {
    std::lock_guard<std::mutex> lk(mu_);
    return maxDuration_;
}
bool CaptureDevice::isTorchAvailable() const {
    std::lock_guard<std::mutex> lk(mu_);
    return torch_;
}
void CaptureDevice::setTorchMode(int mode) {
    record("setTorchMode(" + std::to_string(mode) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    // The call is logged even without a torch, but the mode only changes when the device has one.
    if (torch_) torchMode_ = mode;
}
int CaptureDevice::torchMode() const {
    std::lock_guard<std::mutex> lk(mu_);
    return torchMode_;
}
std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaTypeVideo() { return devices().front(); }
bool CaptureDevice::hasFlash() const {
    std::lock_guard<std::mutex> lk(mu_);
    return flash_;
}
void CaptureDevice::setFlashMode(int mode) {
    record("setFlashMode(" + std::to_string(mode) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    // As with the torch, the call is logged but the mode only changes when the device has a flash.
    if (flash_) flashMode_ = mode;
}
int CaptureDevice::flashMode() const {
    std::lock_guard<std::mutex> lk(mu_);
    return flashMode_;
}
void CaptureDevice::setHasFlash(bool flash) {
    std::lock_guard<std::mutex> lk(mu_);
    flash_ = flash;
}
bool CaptureDevice::isFocusModeSupported(int mode) const {
    std::lock_guard<std::mutex> lk(mu_);
    // Modes 0 to 2 count as supported whenever the device has focus modes at all.
    return focusModes_ && mode >= 0 && mode <= 2;
}
void CaptureDevice::setFocusMode(int mode) {
    record("setFocusMode(" + std::to_string(mode) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    // Stored without checking isFocusModeSupported.
    focusMode_ = mode;
}
int CaptureDevice::focusMode() const {
    std::lock_guard<std::mutex> lk(mu_);
    return focusMode_;
}
bool CaptureDevice::isFocusPointOfInterestSupported() const {
    std::lock_guard<std::mutex> lk(mu_);
    return focusPOI_;
}
void CaptureDevice::setFocusPointOfInterest(double x, double y) {
    record(fmt("setFocusPointOfInterest(%g,%g)", x, y));
    std::lock_guard<std::mutex> lk(mu_);
    focusX_ = x;
    focusY_ = y;
}
bool CaptureDevice::isExposureModeSupported(int mode) const {
    std::lock_guard<std::mutex> lk(mu_);
    return exposureModes_ && mode >= 0 && mode <= 2;
}
void CaptureDevice::setExposureMode(int mode) {
    record("setExposureMode(" + std::to_string(mode) + ")");
    std::lock_guard<std::mutex> lk(mu_);
    // Stored without checking isExposureModeSupported.
    exposureMode_ = mode;
}
int CaptureDevice::exposureMode() const {
    std::lock_guard<std::mutex> lk(mu_);
    return exposureMode_;
}
bool CaptureDevice::isExposurePointOfInterestSupported() const {
    std::lock_guard<std::mutex> lk(mu_);
    return exposurePOI_;
}
void CaptureDevice::setExposurePointOfInterest(double x, double y) {
    record(fmt("setExposurePointOfInterest(%g,%g)", x, y));
    std::lock_guard<std::mutex> lk(mu_);
    exposureX_ = x;
    exposureY_ = y;
}
void CaptureDevice::setCapabilities(bool torch, bool focusPOI, bool exposurePOI, bool focusModes,
                                    bool exposureModes) {
    std::lock_guard<std::mutex> lk(mu_);
    torch_ = torch;
    focusPOI_ = focusPOI;
    exposurePOI_ = exposurePOI;
    focusModes_ = focusModes;
    exposureModes_ = exposureModes;
}

void CaptureConnection::setVideoMirrored(bool on) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        calls_.push_back(std::string("setVideoMirrored(") + (on ? "1" : "0") + ")");
    }
    mirrored_.store(on);
}
void CaptureConnection::setVideoOrientation(int orientation) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        calls_.push_back("setVideoOrientation(" + std::to_string(orientation) + ")");
    }
    orientation_.store(orientation);
}
std::vector<std::string> CaptureConnection::calls() const {
    std::lock_guard<std::mutex> lk(mu_);
    return calls_;
}

void VideoDataOutput::setSampleBufferDelegate(SampleBufferDelegate delegate, std::string queueLabel) {
    std::lock_guard<std::mutex> lk(mu_);
    delegate_ = std::move(delegate);
    label_ = std::move(queueLabel);
}
std::string VideoDataOutput::queueLabel() const {
    std::lock_guard<std::mutex> lk(mu_);
    return label_;
}

CaptureSession::CaptureSession() = default;

// Stops the delivery thread before the outputs it delivers to are dropped.
CaptureSession::~CaptureSession() {
    stopRunning();
    std::lock_guard<std::mutex> lk(mu_);
    outputs_.clear();
}

void CaptureSession::addInput(const CaptureDeviceInput& input) {
    std::lock_guard<std::mutex> lk(mu_);
    inputs_.push_back(input);
}
void CaptureSession::removeInput(const CaptureDeviceInput& input) {
    std::lock_guard<std::mutex> lk(mu_);
    for (auto it = inputs_.begin(); it != inputs_.end(); ++it)
        if (it->device == input.device) {
            inputs_.erase(it);
            break;
        }
}
std::vector<CaptureDeviceInput> CaptureSession::inputs() const {
    std::lock_guard<std::mutex> lk(mu_);
    return inputs_;
}
void CaptureSession::addOutput(std::shared_ptr<VideoDataOutput> output) {
    std::lock_guard<std::mutex> lk(mu_);
    outputs_.push_back(std::move(output));
}
std::vector<std::shared_ptr<VideoDataOutput>> CaptureSession::outputs() const {
    std::lock_guard<std::mutex> lk(mu_);
    return outputs_;
}
void CaptureSession::beginConfiguration() {
    std::lock_guard<std::mutex> lk(mu_);
    // Nested begin/commit pairs are counted, and the delivery loop skips frames while any pair is
    // open.
    ++configuring_;
}
void CaptureSession::commitConfiguration() {
    std::lock_guard<std::mutex> lk(mu_);
    // A commit without a begin leaves the count at zero.
    if (configuring_ > 0) --configuring_;
    cv_.notify_all();
}

void CaptureSession::startRunning() {
    std::lock_guard<std::mutex> lk(mu_);
    // Starting a session that is already running does nothing.
    if (running_.load()) return;
    stop_ = false;
    running_.store(true);
    // Each run gets a fresh released flag, and the thread holds its own copy. The thread can still
    // read the flag after the session is destroyed.
    released_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, released = released_] { loop(released); });
}

void CaptureSession::stopRunning() {
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (!running_.load()) return;
        stop_ = true;
        cv_.notify_all();
    }
    if (thread_.joinable()) {
        // A frame callback may hold the session's last owner: then the delivery thread ends on its own.
        if (thread_.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself, so it is detached and told through the flag to return
            // without touching the session.
            released_->store(true);
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    running_.store(false);
    pool_.reset();
}

// The background depends only on size and position, so it is rebuilt only when the three-part key
// changes.
void CaptureSession::paint(PixelBuffer* pb, int position, long index) {
    const int w = pb->width(), h = pb->height();
    if (backgroundKey_[0] != w || backgroundKey_[1] != h || backgroundKey_[2] != position) {
        background_.assign(size_t(w) * h * 4, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Back: vertical bars; front: horizontal bars in the reverse order.
                int bar = position == kCaptureDevicePositionFront ? 7 - (y * 8 / h) : x * 8 / w;
                uint8_t* p = &background_[(size_t(y) * w + x) * 4];
                p[0] = kBars[bar][0];
                p[1] = kBars[bar][1];
                p[2] = kBars[bar][2];
                p[3] = 255;
            }
        backgroundKey_[0] = w;
        backgroundKey_[1] = h;
        backgroundKey_[2] = position;
    }
    auto* base = static_cast<uint8_t*>(pb->baseAddress());
    const size_t row = size_t(w) * 4;
    auto was = painted_.find(pb);
    // A buffer's record counts only when nothing was written since this paint (same generation)
    // and the background key still matches.
    if (was != painted_.end() && was->second.generation == pb->writeGeneration() &&
        std::equal(std::begin(was->second.key), std::end(was->second.key), std::begin(backgroundKey_))) {
        // The picture this buffer still holds: only the square's old place goes back to the background (the
        // frame number's blocks are all painted again below).
        const Painted& p = was->second;
        // Restores only the rows of the old square, from the background at the same offsets.
        for (int y = p.squareY; y < p.squareY + p.side && y < h; ++y)
            std::memcpy(base + y * pb->bytesPerRow() + size_t(p.squareX) * 4,
                        &background_[size_t(y) * row + size_t(p.squareX) * 4], size_t(p.side) * 4);
    } else {
        // The buffer's rows are padded past w * 4, so the tightly packed background is copied row
        // by row.
        for (int y = 0; y < h; ++y) std::memcpy(base + y * pb->bytesPerRow(), &background_[y * row], row);
    }
    // A grey square that moves one step per frame.
    const int side = std::max(8, std::min(w, h) / 10);
    // The square moves 8 pixels per frame and wraps. Width 1280 and side 72 give x = index * 8 mod
    // 1208.
    const int sx = int((index * 8) % std::max(1, w - side)), sy = h / 2 - side / 2;
    for (int y = sy; y < sy + side && y < h; ++y)
        std::memset(base + y * pb->bytesPerRow() + size_t(sx) * 4, 0x80, size_t(side) * 4);
    // The frame number, 16 bits as 16 blocks along the top edge: white for 1, black for 0.
    const int block = std::max(2, std::min(16, w / 16));
    for (int bit = 0; bit < 16; ++bit) {
        uint8_t v = (index >> bit) & 1 ? 0xFF : 0x00;
        for (int y = 0; y < block && y < h; ++y) {
            uint8_t* p = base + y * pb->bytesPerRow() + size_t(bit) * block * 4;
            for (int x = 0; x < block; ++x) {
                p[4 * x] = p[4 * x + 1] = p[4 * x + 2] = v;
                p[4 * x + 3] = 0xFF;
            }
        }
    }
    // Bumping the generation and storing the new value lets the next paint of this buffer know it
    // still holds this picture. A markWritten by anyone else forces a full repaint.
    pb->markWritten();
    Painted& now = painted_[pb];
    now.generation = pb->writeGeneration();
    std::copy(std::begin(backgroundKey_), std::end(backgroundKey_), std::begin(now.key));
    now.squareX = sx;
    now.squareY = sy;
    now.side = side;
}

// Runs on the delivery thread holding mu_, except while painting and delivering, so delegates run
// without the session lock.
void CaptureSession::loop(std::shared_ptr<std::atomic<bool>> released) {
    std::string named;
    auto next = std::chrono::steady_clock::now();
    long index = 0;
    std::unique_lock<std::mutex> lk(mu_);
    while (!stop_) {
        // Sleeps until the next frame time, and only stop_ ends the wait early.
        if (cv_.wait_until(lk, next, [this] { return stop_; })) break;
        std::shared_ptr<CaptureDevice> device = inputs_.empty() ? nullptr : inputs_.front().device;
        // The outputs are copied so delivery can go on after mu_ is released.
        auto outputs = outputs_;
        double duration = device ? device->activeVideoMinFrameDuration() : 1.0 / 30;
        if (duration <= 0) duration = 1.0 / 30;
        // The schedule advances even for skipped frames; a duration of 1/30 s adds 33333
        // microseconds.
        next += std::chrono::microseconds(int64_t(duration * 1e6));
        if (!device || outputs.empty() || configuring_ > 0) continue;
        int w, h;
        // The size is read every frame, so setFrameSize takes effect at the next frame.
        CaptureDevice::frameSize(w, h);
        int orientation = outputs.front()->connection()->videoOrientation();
        // Orientations 1 and 2 swap the sides, so the default 1280x720 becomes a 720x1280 buffer.
        if (orientation == 1 || orientation == 2) std::swap(w, h);
        if (!pool_ || pool_->width() != w || pool_->height() != h) {
            // A new size replaces the pool, which keeps at most 6 free buffers. The paint records
            // are dropped because their keys are the old pool's buffers.
            pool_ = std::make_unique<PixelBufferPool>(w, h, kPixelFormat32BGRA, 6);
            painted_.clear();
        }
        // Pool buffers come back between frames, which is what lets paint restore only the
        // square's old place.
        PixelBuffer* pb = pool_->create();
        lk.unlock();
        if (pb) {
            paint(pb, device->position(), index++);
            for (auto& out : outputs) {
                VideoDataOutput::SampleBufferDelegate delegate;
                std::string label;
                {
                    std::lock_guard<std::mutex> olk(out->mu_);
                    delegate = out->delegate_;
                    label = out->label_;
                }
                if (label != named) {
                    // Linux thread names hold 15 characters, hence the cut. The thread is renamed
                    // only when the label changes.
                    pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
                    named = label;
                }
                // The session's own reference is released right after every delegate has run, so a
                // delegate that keeps the buffer must retain it.
                if (delegate) delegate(pb);
            }
            PixelBuffer::release(pb);
            if (released->load()) return;  // the session is gone: touch nothing of it
            frames_.fetch_add(1);
        }
        lk.lock();
        // After a stall, start again from now instead of catching up with a burst.
        auto now = std::chrono::steady_clock::now();
        if (next < now - std::chrono::milliseconds(200)) next = now;
    }
}

} // namespace media
