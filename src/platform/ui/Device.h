#pragma once
// The device: its forced orientation and the system version.
#include <string>

namespace ui {

// Device orientation values as the platform numbers them (the "orientation" value screens force).
enum DeviceOrientation : int {
    DeviceOrientationUnknown = 0,
    DeviceOrientationPortrait = 1,
    DeviceOrientationPortraitUpsideDown = 2,
    DeviceOrientationLandscapeLeft = 3,
    DeviceOrientationLandscapeRight = 4,
};

// Interface orientations: the same numbers, with the landscape names crossed (device turned left ->
// interface turned right).
enum InterfaceOrientation : int {
    InterfaceOrientationUnknown = 0,
    InterfaceOrientationPortrait = 1,
    InterfaceOrientationPortraitUpsideDown = 2,
    InterfaceOrientationLandscapeRight = 3,
    InterfaceOrientationLandscapeLeft = 4,
};

// Bit masks of the supported interface orientations (1 << orientation).
enum InterfaceOrientationMask : unsigned {
    InterfaceOrientationMaskPortrait = 1u << InterfaceOrientationPortrait,
    InterfaceOrientationMaskPortraitUpsideDown = 1u << InterfaceOrientationPortraitUpsideDown,
    InterfaceOrientationMaskLandscapeLeft = 1u << InterfaceOrientationLandscapeLeft,
    InterfaceOrientationMaskLandscapeRight = 1u << InterfaceOrientationLandscapeRight,
    InterfaceOrientationMaskLandscape = InterfaceOrientationMaskLandscapeLeft | InterfaceOrientationMaskLandscapeRight,
    InterfaceOrientationMaskAllButUpsideDown = InterfaceOrientationMaskPortrait | InterfaceOrientationMaskLandscape,
    InterfaceOrientationMaskAll = InterfaceOrientationMaskAllButUpsideDown | InterfaceOrientationMaskPortraitUpsideDown,
};

inline bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

extern const char* const DeviceOrientationDidChangeNotification;

class Device {
public:
    static Device& current();

    int orientation() const { return orientation_; }
    // The "orientation" value screens force (1 portrait, 3 landscape). A change posts
    // DeviceOrientationDidChangeNotification and lets the key window's controllers rotate
    // when they allow it.
    void setOrientation(int orientation);

    // "9.0" unless a test or QUIBRA_SYSTEM_VERSION says otherwise.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(const std::string& v) { systemVersion_ = v; }
    std::string systemName() const { return "iOS"; }
    std::string model() const { return "iPhone"; }

    // Tests: portrait, default version.
    void reset();

private:
    Device();
    int orientation_ = DeviceOrientationPortrait;
    std::string systemVersion_;
};

} // namespace ui
