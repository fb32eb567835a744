/*
 * Formats doubles by a decimal pattern. setPositiveFormat counts the fraction digits, roundedValue
 * rounds to that many digits with halves going to even, and stringFromNumber prints the rounded
 * value with exactly that many digits.
 */
#include "platform/ui/NumberFormatter.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace ui {

void NumberFormatter::setPositiveFormat(const std::string& pattern) {
    pattern_ = pattern;
    fractionDigits_ = 0;
    auto dot = pattern.find('.');
    if (dot == std::string::npos) return;
    // Counting stops at the first character after the point that is neither '0' nor '#', so
    // "0.00x0" gives 2.
    for (size_t i = dot + 1; i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i) ++fractionDigits_;
}

double NumberFormatter::roundedValue(double value) const {
    if (!std::isfinite(value)) return value;
    double scale = std::pow(10.0, fractionDigits_);
    // nearbyint follows the current rounding mode: to nearest, ties to even.
    int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double r = std::nearbyint(value * scale) / scale;
    // The caller's rounding mode is put back, so formatting leaves the floating-point environment
    // as it found it.
    std::fesetround(saved);
    return r == 0 ? 0.0 : r;  // no "-0"
}

std::string NumberFormatter::stringFromNumber(double value) const {
    if (std::isnan(value)) return "NaN";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", fractionDigits_, roundedValue(value));
    return buf;
}

} // namespace ui
