/*
 * One shared screen, built on first use. reset restores the defaults and then applies a
 * QUIBRA_SCREEN size such as "414x896", but only when both numbers parse.
 */
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ui {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

Screen::Screen() { reset(); }

void Screen::setSize(double width, double height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // A width of 414 or more gives scale 3, so 375 gives 2. A width or height of zero or less was
    // already ignored above.
    scale_ = width >= 414 ? 3 : 2;
}

void Screen::setBrightness(double value) { brightness_ = std::clamp(value, 0.0, 1.0); }

void Screen::reset() {
    width_ = 375, height_ = 667, scale_ = 2, brightness_ = 0.5, landscape_ = false;
    if (const char* s = std::getenv("QUIBRA_SCREEN")) {
        double w = 0, h = 0;
        if (std::sscanf(s, "%lfx%lf", &w, &h) == 2) setSize(w, h);
    }
}

} // namespace ui
