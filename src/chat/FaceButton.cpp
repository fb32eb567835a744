/*
 * Sets the key's normal picture and keeps the picture and its code alongside it.
 */
#include "chat/FaceButton.h"

void FaceButton::setImage(const ui::Image& image, const std::string& text) {
    ui::Button::setImage(image, ui::ControlStateNormal);
    imageText = text;
    headerImage = image;
}
