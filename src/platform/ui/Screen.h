#pragma once
// The main screen: its size in points (375 x 667 unless a test or setting says otherwise) and brightness.
#include <string>

namespace ui {

class Screen {
public:
    static Screen& mainScreen();

    // Follow the interface orientation: the longer side is the width in landscape.
    double width() const { return landscape_ ? height_ : width_; }
    double height() const { return landscape_ ? width_ : height_; }
    double portraitWidth() const { return width_; }
    double portraitHeight() const { return height_; }
    bool isLandscape() const { return landscape_; }
    void setLandscape(bool l) { landscape_ = l; }
    double scale() const { return scale_; }
    // Tests and the QUIBRA_SCREEN setting ("WxH") pick the device size (portrait width and height).
    void setSize(double width, double height);

    // 0..1; values outside are clamped, as the platform does.
    double brightness() const { return brightness_; }
    void setBrightness(double value);

    // Tests: back to the default size (or the QUIBRA_SCREEN setting) and brightness.
    void reset();

private:
    Screen();
    double width_ = 375, height_ = 667, scale_ = 2, brightness_ = 0.5;
    bool landscape_ = false;
};

} // namespace ui
