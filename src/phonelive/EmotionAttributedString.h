#pragma once
// Chat text with "[f:N]" emoji codes (N from 1 to 104) turned into inline 15 x 15 images named "aN.png".
#include "phonelive/TQTextAttachment.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

#include <string>
#include <vector>

class EmotionAttributedString {
public:
    EmotionAttributedString() = delete;

    // The bounding rectangle of the rich text laid out in `size` (width 0: unlimited).
    static ui::Rect boundsWithSize(const ui::AttributedString& text, ui::Size size);
    // The 104 known codes in order, made afresh on every call.
    static std::vector<std::string> emojiStringArray();
    static ui::Rect boundsForString(const std::string& text, ui::Size size, const ui::TextAttributes& attributes = {});
    // The text with the attributes, each known code replaced by one image character (which carries only
    // the image, not the attributes).
    static ui::AttributedString emotionAttributedStringFrom(const std::string& text,
                                                            const ui::TextAttributes& attributes = {});
    // Replaces each known code in `text` by one blank; returns one attachment per code, in text order,
    // holding the code's image and the position of its blank.
    static std::vector<TQTextAttachment> attachmentsForAttributedString(ui::AttributedString& text);

    // Whether the text is one of the known codes.
    static bool isEmojiCode(std::u16string_view code);
};
