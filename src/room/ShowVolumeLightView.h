#pragma once
// The level badge shown while a swipe changes the volume or the screen brightness: an icon and a
// percentage on a dark rounded plate, centred on its host.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class ShowVolumeLightView : public ui::View {
public:
    ShowVolumeLightView();

    void showInView(ui::View& host);
    // v is a whole percentage; the icon changes only inside its steps (0, 2-25, 26-50, 51-75, 100).
    void setVolumeOrLight(int v, bool isVolume);
    void removeView();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> textLabel;

    static constexpr double kWidth = 100, kHeight = 40;

    void layoutSubviews() override;
};
