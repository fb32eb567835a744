/*
 * Turns a chat line's content into rich text in the given font, with emoji codes replaced by
 * pictures.
 */
#include "legacyroom/ChatLineText.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "phonelive/EmotionAttributedString.h"

ui::AttributedString ChatLineText::richText(const std::string& content, const ui::Font& font) {
    return EmotionAttributedString::emotionAttributedStringFrom(content, legacyroom::fontAttributes(font));
}
