/*
 * Keeps a single shared hidden volume view and reads the system volume from the volume slider
 * among its subviews.
 */
#include "room/QBPlayerLiveVolumeView.h"

QBPlayerLiveVolumeView::QBPlayerLiveVolumeView() : volumeViewSlider(std::make_shared<ui::Slider>()) {}

std::shared_ptr<QBPlayerLiveVolumeView> QBPlayerLiveVolumeView::sharedInstance()
{
    static std::shared_ptr<QBPlayerLiveVolumeView> shared = std::make_shared<QBPlayerLiveVolumeView>();
    return shared;
}

std::shared_ptr<ui::Slider> QBPlayerLiveVolumeView::findVolumeSlider() const
{
    for (const auto& v : subviews())
        if (auto s = std::dynamic_pointer_cast<ui::VolumeSlider>(v)) return s;
    return nullptr;
}

float QBPlayerLiveVolumeView::getSystemVolume()
{
    // A miss keeps the slider already held, so once found it stays in use.
    if (auto s = findVolumeSlider()) volumeViewSlider = s;
    return static_cast<float>(volumeViewSlider->value());
}
