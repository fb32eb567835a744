#pragma once
// The platform version test the pipeline makes: numeric comparison, piece by piece ("10.0" is above "8.0").
#include <string>

namespace livecore {

// True when the running system's version is below `version`.
bool systemVersionBelow(const std::string& version);
// -1, 0 or 1, comparing dotted numbers.
int compareVersions(const std::string& a, const std::string& b);

} // namespace livecore
