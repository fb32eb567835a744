#pragma once
// Fonts: a point size and a bold flag (no glyphs here; see TextMetrics.h).
#include <string>

namespace ui {

struct Font {
    double size = 17;
    bool bold = false;
    std::string name;  // empty: the system font

    bool operator==(const Font&) const = default;

    static Font system(double size) { return {size, false, {}}; }
    static Font boldSystem(double size) { return {size, true, {}}; }
    // A named font; names containing "Bold" are bold.
    static Font named(const std::string& name, double size);
    Font withSize(double s) const { return {s, bold, name}; }

    // One line's height: 1.2 x size.
    double lineHeight() const { return size * 1.2; }
    std::string describe() const;
};

} // namespace ui
