/*
 * Builds the level badge once with an icon and a right-aligned bold label. showInView styles the
 * badge, centres it on the host and attaches it. setVolumeOrLight then writes the percentage and
 * picks an icon named by kind and step.
 */
#include "room/ShowVolumeLightView.h"

#include "platform/ui/Image.h"

#include <optional>
#include <string>

ShowVolumeLightView::ShowVolumeLightView()
{
    imageView = std::make_shared<ui::ImageView>();
    textLabel = std::make_shared<ui::Label>();
    textLabel->setFont(ui::Font::boldSystem(16));
    textLabel->setTextColor(ui::Color::white());
    textLabel->setTextAlignment(ui::TextAlignment::Right);
    addSubview(imageView);
    addSubview(textLabel);
}

void ShowVolumeLightView::showInView(ui::View& host)
{
    setBackgroundColor(ui::Color::rgb(32, 32, 32));
    layer().cornerRadius = 8;
    setClipsToBounds(true);
    // Centred on the host whatever its size becomes.
    setFrame({(host.width() - kWidth) / 2, (host.height() - kHeight) / 2, kWidth, kHeight});
    setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin |
                        ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin);
    host.addSubview(self());
    // Called directly so the children have frames at once, before any layout pass.
    layoutSubviews();
}

void ShowVolumeLightView::layoutSubviews()
{
    // Icon 30×30 at the left, vertically centred (y 5 at height 40); the label takes x 50 to width
    // - 10.
    imageView->setFrame({10, (height() - 30) / 2, 30, 30});
    textLabel->setFrame({50, 0, width() - 60, height()});
}

void ShowVolumeLightView::setVolumeOrLight(int v, bool isVolume)
{
    textLabel->setText(std::to_string(v) + "%");
    std::optional<std::string> step;
    // For example, 60 loads "volume75" or "light75"; 1 and 76 to 99 keep the icon already shown.
    if (v == 0) step = "0";
    else if (v >= 2 && v <= 25) step = "25";
    else if (v >= 26 && v <= 50) step = "50";
    else if (v >= 51 && v <= 75) step = "75";
    else if (v == 100) step = "100";
    if (step) imageView->setImage(ui::Image::named((isVolume ? "volume" : "light") + *step));
}

void ShowVolumeLightView::removeView() { removeFromSuperview(); }
