/*
 * Converts colours to and from text: grey levels and hex strings in, hex strings and short
 * descriptions out.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ui {

Color Color::white(double level, double alpha) {
    // A level of 0.5 scales to 127.5 and lround gives 128; alpha is passed through unclamped.
    int v = static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
    return {v, v, v, alpha};
}

static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> Color::fromHex(const std::string& text) {
    std::string h = text;
    if (!h.empty() && h[0] == '#') h.erase(0, 1);
    else if (h.size() > 2 && h[0] == '0' && (h[1] == 'x' || h[1] == 'X')) h.erase(0, 2);
    if (h.size() != 6 && h.size() != 8) return std::nullopt;
    // Alpha defaults to 255 (opaque) when only six digits are given; "#ff800080" gives 255, 128, 0
    // and an alpha of 128/255.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < h.size(); i += 2) {
        int hi = hexDigit(h[i]), lo = hexDigit(h[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = hi * 16 + lo;
    }
    return Color(v[0], v[1], v[2], v[3] / 255.0);
}

Color Color::hex(const std::string& h, Color fallback) { return fromHex(h).value_or(fallback); }

std::string Color::hexString() const {
    // Eight bytes hold the "#", six digits and the terminator; each component is clamped so it
    // prints as exactly two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", std::clamp(r, 0, 255), std::clamp(g, 0, 255),
                  std::clamp(b, 0, 255));
    return buf;
}

std::string Color::describe() const {
    if (a <= 0) return "clear";
    if (a >= 1) return hexString();
    char buf[16];
    std::snprintf(buf, sizeof buf, "@%g", a);
    return hexString() + buf;
}

} // namespace ui
