#pragma once
// Named and plain-colour images, always drawn in their own colours.
#include "app/QuibraTools.h"

class UIImageExtension {
public:
    static ui::Image imageWithNoRenderingImageNamed(const std::string& name) { return ui::Image::named(name); }
    static ui::Image imageWithColor(const ui::Color& color) { return QuibraTools::imageWithColor(color); }
};
