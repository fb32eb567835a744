#pragma once
// The system volume view: a view holding the system volume slider. Setting that slider's value sets
// the system volume (Application::systemVolume reads it back), and a volume change moves the slider.
#include <memory>

#include "platform/ui/Slider.h"
#include "platform/ui/View.h"

namespace ui {

// The slider of the system volume; found among a volume view's subviews by its type.
class VolumeSlider : public Slider {
public:
    using Slider::Slider;
};

class VolumeView : public View {
public:
    explicit VolumeView(const Rect& frame = {});
    std::shared_ptr<VolumeSlider> volumeSlider() const { return slider_; }

private:
    std::shared_ptr<VolumeSlider> slider_;
};

} // namespace ui
