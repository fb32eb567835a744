#pragma once
// Image effects: blurred copies of an image. Nothing is drawn here: the copy is the same record tagged with
// the effect it carries, so screens and tests can tell which one they show.
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace ui {

class ImageEffects {
public:
    static constexpr const char* kDark = "dark";
    static constexpr const char* kTintBlack = "tint:black";

    // A darkened, blurred copy.
    static Image applyDarkEffect(const Image& image);
    // A blurred copy tinted with the colour ("tint:black" for black; "tint:R,G,B,A" otherwise).
    static Image applyTintEffectWithColor(const Image& image, const Color& color);
};

} // namespace ui
