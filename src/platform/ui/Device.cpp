/*
 * Keeps the one shared device record: its orientation, whose setter posts a change notification
 * and asks the controllers to rotate, and a system version that an environment variable can set.
 */
#include "platform/ui/Device.h"

#include <cstdlib>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Window.h"

namespace ui {

const char* const DeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

// Rotation lives with the controllers (Window.cpp): the top presented controller decides.
void attemptRotationToDeviceOrientation();

Device& Device::current() {
    static Device device;
    return device;
}

Device::Device() { reset(); }

void Device::setOrientation(int orientation) {
    // Values outside 0 to 6 are ignored; rotation is attempted even when the orientation did not
    // change.
    if (orientation < DeviceOrientationUnknown || orientation > 6) return;
    bool changed = orientation != orientation_;
    orientation_ = orientation;
    if (changed) base::NotificationCenter::defaultCenter().post(DeviceOrientationDidChangeNotification, {}, this);
    attemptRotationToDeviceOrientation();
}

void Device::reset() {
    orientation_ = DeviceOrientationPortrait;
    const char* v = std::getenv("QUIBRA_SYSTEM_VERSION");
    systemVersion_ = v && *v ? v : "9.0";
}

} // namespace ui
