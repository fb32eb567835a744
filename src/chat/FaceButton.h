#pragma once
// One key of an emoji page: the face picture and the code it stands for.
#include "platform/ui/Button.h"

#include <string>

class FaceButton : public ui::Button {
public:
    using ui::Button::Button;
    using ui::Button::setImage;

    // The picture for the normal state and the code.
    void setImage(const ui::Image& image, const std::string& imageText);

    std::string imageText;
    ui::Image headerImage;
};
