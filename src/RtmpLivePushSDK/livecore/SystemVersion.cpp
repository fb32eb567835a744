/*
 * Compares dotted version strings piece by piece and tests the device's system version against
 * one.
 */
#include "RtmpLivePushSDK/livecore/SystemVersion.h"

#include "platform/ui/Device.h"

#include <cctype>
#include <cstdint>

namespace livecore {

// Missing pieces count as 0, so "8" equals "8.0"; a non-digit counts as a 0 digit, so "1a" reads
// as 10.
int compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.') x = x * 10 + (std::isdigit(uint8_t(a[i])) ? a[i] - '0' : 0), ++i;
        while (j < b.size() && b[j] != '.') y = y * 10 + (std::isdigit(uint8_t(b[j])) ? b[j] - '0' : 0), ++j;
        if (x != y) return x < y ? -1 : 1;
        // Steps over the dot that ended each piece.
        ++i;
        ++j;
    }
    return 0;
}

bool systemVersionBelow(const std::string& version) {
    return compareVersions(ui::Device::current().systemVersion(), version) < 0;
}

} // namespace livecore
