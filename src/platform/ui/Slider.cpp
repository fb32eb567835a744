/*
 * value_ stays within [min_, max_] on every set and every change of the bounds. A touch's x across
 * the width maps linearly to a value. Tracking sends value-changed on each change when continuous,
 * and otherwise once on release.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cstdio>

namespace ui {

// The bound setters keep max_ at or above min_, so the range never inverts.
void Slider::setValue(double v, bool) { value_ = std::clamp(v, min_, std::max(min_, max_)); }

void Slider::setMinimumValue(double v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    setValue(value_);
}

void Slider::setMaximumValue(double v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    setValue(value_);
}

Image Slider::thumbImageForState(unsigned state) const {
    auto it = thumbImages_.find(state);
    if (it == thumbImages_.end()) it = thumbImages_.find(ControlStateNormal);
    return it == thumbImages_.end() ? Image() : it->second;
}

double Slider::valueAtPoint(Point p) const {
    if (width() <= 0) return value_;
    double f = std::clamp(p.x / width(), 0.0, 1.0);
    // Example: width 200, min 0, max 10 and x 50 give 2.5. Points beyond the track clamp to an
    // end.
    return min_ + f * (max_ - min_);
}

void Slider::track(const Touch& t, bool final) {
    double before = value_;
    setValue(valueAtPoint(t.locationIn(this)));
    if ((continuous_ || final) && (value_ != before || final)) sendActionsForControlEvents(ControlEventValueChanged);
}

bool Slider::beginTracking(const Touch& t) {
    track(t, false);
    return true;
}

bool Slider::continueTracking(const Touch& t) {
    track(t, false);
    return true;
}

void Slider::endTracking(const Touch& t) {
    if (!continuous_) track(t, true);
}

void Slider::describeDetails(std::string& out) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, " value=%g", value_);
    out += buf;
    Control::describeDetails(out);
}

} // namespace ui
