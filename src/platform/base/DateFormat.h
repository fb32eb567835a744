#pragma once
// Dates through ICU patterns ("yyyy-MM-dd HH:mm", "MM月dd日" ...), in the POSIX English locale.
// Default time zone: $QUIBRA_TZ when set (an IANA id), otherwise "Asia/Shanghai", the service's zone.
// The process TZ is deliberately not consulted, so machines in other zones show the same texts.
#include <optional>
#include <string>

namespace base {

std::string defaultTimeZone();
// Tests: overrides the default zone; empty goes back to $QUIBRA_TZ / Asia/Shanghai.
void setDefaultTimeZone(const std::string& zoneId);

// An empty zone means the default one; an unknown zone id falls back to GMT (ICU's behaviour).
std::string formatDate(double unixSeconds, const std::string& pattern, const std::string& zoneId = {});
// nullopt when the text does not match the pattern.
std::optional<double> parseDate(const std::string& text, const std::string& pattern, const std::string& zoneId = {});

} // namespace base
