/*
 * Declares the slider's range, value, tint colours and per-state track and thumb images. The three
 * tracking overrides all set the value through track.
 */
#pragma once
// A slider: a value between a minimum and a maximum, set by dragging the thumb along the track.
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include <map>

namespace ui {

class Slider : public Control {
public:
    using Control::Control;

    double value() const { return value_; }
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }
    const Color& minimumTrackTintColor() const { return minTrack_; }
    void setMinimumTrackTintColor(const Color& c) { minTrack_ = c; }
    const Color& maximumTrackTintColor() const { return maxTrack_; }
    void setMaximumTrackTintColor(const Color& c) { maxTrack_ = c; }
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& c) { thumbTint_ = c; }
    // Images are kept per state. thumbImageForState falls back to the normal state's image and
    // then to an empty Image.
    void setThumbImage(const Image& i, unsigned state = ControlStateNormal) { thumbImages_[state] = i; }
    Image thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(const Image& i, unsigned state = ControlStateNormal) { minTrackImages_[state] = i; }
    void setMaximumTrackImage(const Image& i, unsigned state = ControlStateNormal) { maxTrackImages_[state] = i; }

    // The value at a point on the track (bounds coordinates).
    double valueAtPoint(Point p) const;

    bool beginTracking(const Touch& t) override;
    bool continueTracking(const Touch& t) override;
    void endTracking(const Touch& t) override;
    void describeDetails(std::string& out) const override;

private:
    // Sets the value from the touch. final is true only at the release of a non-continuous slider,
    // and then value-changed is sent even if the value did not change.
    void track(const Touch& t, bool final);
    double value_ = 0, min_ = 0, max_ = 1;
    // When off, the value still follows the drag, but value-changed is sent once, at release.
    bool continuous_ = true;
    Color minTrack_{0, 122, 255, 1}, maxTrack_{183, 183, 183, 1}, thumbTint_ = Color::white();
    std::map<unsigned, Image> thumbImages_, minTrackImages_, maxTrackImages_;
};

} // namespace ui
