#pragma once
// Process-wide values set at launch and read by screens of several subsystems.
#include <cstdint>

// Screens that force a device orientation set it just before the change and clear it after;
// the modal navigation controller rotates only while it is set.
extern bool allowAutorotate;
// Seconds of the earlier room screens' free-bean countdown.
extern std::int32_t freeBeanCountdown;
// The last network report said cellular data.
extern bool isCellularNetwork;
