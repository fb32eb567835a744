#pragma once
// Colours: 0-255 red, green and blue components with an alpha of 0..1.
#include <optional>
#include <string>

namespace ui {

struct Color {
    int r = 0, g = 0, b = 0;
    double a = 0;  // a default colour is clear

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue, double alpha = 1.0) : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color&) const = default;

    static constexpr Color rgb(int red, int green, int blue, double alpha = 1.0) { return {red, green, blue, alpha}; }
    // Platform white-with-alpha: a grey level of 0..1.
    static Color white(double level, double alpha);
    // "#rrggbb" (or "rrggbb"; "#rrggbbaa" too). nullopt for anything else.
    static std::optional<Color> fromHex(const std::string& hex);
    // As fromHex, but bad input gives the fallback colour.
    static Color hex(const std::string& hex, Color fallback);
    static Color hex(const std::string& h) { return hex(h, Color{0, 0, 0, 0}); }

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {255, 255, 255, 1}; }
    static constexpr Color red() { return {255, 0, 0, 1}; }
    static constexpr Color green() { return {0, 255, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 255, 1}; }
    static constexpr Color yellow() { return {255, 255, 0, 1}; }
    static constexpr Color orange() { return {255, 128, 0, 1}; }
    static constexpr Color purple() { return {128, 0, 128, 1}; }
    static constexpr Color gray() { return {128, 128, 128, 1}; }
    static constexpr Color darkGray() { return {85, 85, 85, 1}; }
    static constexpr Color lightGray() { return {170, 170, 170, 1}; }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    bool isClear() const { return a <= 0; }
    // "#rrggbb" (alpha not included).
    std::string hexString() const;
    // "#rrggbb" or "#rrggbb@0.5" when not opaque; "clear" when alpha is 0.
    std::string describe() const;
};

} // namespace ui
