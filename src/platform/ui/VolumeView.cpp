/*
 * Builds a volume view whose 34-high, full-width slider is registered with the application,
 * linking slider and system volume.
 */
#include "platform/ui/VolumeView.h"

#include "platform/ui/Application.h"

namespace ui {

VolumeView::VolumeView(const Rect& frame) : View(frame) {
    slider_ = std::make_shared<VolumeSlider>(Rect(0, 0, frame.width(), 34));
    slider_->setAutoresizingMask(AutoresizingFlexibleWidth);
    Application::shared().attachVolumeSlider(slider_);
    addSubview(slider_);
}

} // namespace ui
