#pragma once
// The system volume view the room keeps hidden; its slider is the system volume.
#include "platform/ui/Slider.h"
#include "platform/ui/VolumeView.h"

#include <memory>

class QBPlayerLiveVolumeView : public ui::VolumeView {
public:
    QBPlayerLiveVolumeView();
    // One for the whole process, created on first use.
    static std::shared_ptr<QBPlayerLiveVolumeView> sharedInstance();

    // The system slider among the subviews (by type), or null.
    std::shared_ptr<ui::Slider> findVolumeSlider() const;
    // Keeps the found slider as volumeViewSlider and answers its value (the placeholder's when none).
    float getSystemVolume();

    // A fresh unattached slider until getSystemVolume finds the system one.
    std::shared_ptr<ui::Slider> volumeViewSlider;
};
