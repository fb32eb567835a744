#pragma once
// The body of an earlier chat line as rich text: the content in the row font with its emoji codes shown
// as pictures.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

#include <string>

class ChatLineText {
public:
    ChatLineText() = delete;
    static ui::AttributedString richText(const std::string& content, const ui::Font& font);
};
