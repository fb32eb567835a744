/*
 * Parses six hex digits into an RGB colour with the given alpha, after trimming, upper-casing and
 * stripping a "0X" or "#" prefix.
 */
#include "app/UIColorCommon.h"

#include "platform/base/Utf16.h"

#include <algorithm>
#include <cctype>

namespace {

int hexPair(const std::string& s, size_t at)
{
    int value = 0;
    // Reads two characters, most significant first, so "8G" gives 8*16 + 0 = 128.
    for (size_t i = at; i < at + 2; ++i) {
        char c = s[i];
        value *= 16;
        if (c >= '0' && c <= '9') value += c - '0';
        else if (c >= 'A' && c <= 'F') value += c - 'A' + 10;
        // Any other character counts as 0.
    }
    return value;
}

} // namespace

ui::Color UIColorCommon::colorWithHexString(const std::string& color, double alpha)
{
    std::string s = base::trimBlanks(color, true);
    // Upper-casing lets lowercase digits and a "0x" prefix pass the upper-case-only checks, so
    // "#ff8000" becomes 255, 128, 0.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (s.size() < 6) return ui::Color::clear();
    if (s.rfind("0X", 0) == 0) s = s.substr(2);
    if (s.rfind("#", 0) == 0) s = s.substr(1);
    if (s.size() != 6) return ui::Color::clear();
    return ui::Color::rgb(hexPair(s, 0), hexPair(s, 2), hexPair(s, 4), alpha);
}
