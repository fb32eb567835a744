#pragma once
// The main screen: its size in points (375 x 667 unless a test or setting says otherwise) and brightness.
#include <string>

namespace ui {

class Screen {
public:
    static Screen& mainScreen();

    double width() const { return width_; }
    double height() const { return height_; }
    double scale() const { return scale_; }
    // Tests and the QUIBRA_SCREEN setting ("WxH") pick the device size.
    void setSize(double width, double height);

    // 0..1; values outside are clamped, as the platform does.
    double brightness() const { return brightness_; }
    void setBrightness(double value);

    // Tests: back to the default size (or the QUIBRA_SCREEN setting) and brightness.
    void reset();

private:
    Screen();
    double width_ = 375, height_ = 667, scale_ = 2, brightness_ = 0.5;
};

} // namespace ui
