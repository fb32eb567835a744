/*
 * Returns copies of an image tagged with an effect string; null images come back unchanged. The
 * black tint uses kTintBlack, and any other color a "tint:r,g,b,a" string.
 */
#include "platform/ui/ImageEffects.h"

#include <cstdio>

namespace ui {

Image ImageEffects::applyDarkEffect(const Image& image) {
    if (image.isNull()) return image;
    Image copy = image;
    copy.effect = kDark;
    return copy;
}

Image ImageEffects::applyTintEffectWithColor(const Image& image, const Color& color) {
    if (image.isNull()) return image;
    Image copy = image;
    if (color == Color::black()) {
        copy.effect = kTintBlack;
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "tint:%d,%d,%d,%g", color.r, color.g, color.b, color.a);
        copy.effect = buf;
    }
    return copy;
}

} // namespace ui
