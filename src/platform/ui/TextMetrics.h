#pragma once
// Text measurement without fonts: a code point in U+0020..U+007E advances 0.5 x the font size, any other
// 1.0 x (bold the same); a line is 1.2 x the size high; wrapping breaks between characters; "\n" ends a
// line. Lengths are UTF-16 code units.
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TextMetrics {
public:
    static double advance(char32_t cp, const Font& font);
    // Width of one line of text (newlines count as nothing).
    static double width(std::string_view utf8, const Font& font);
    // Lines the text breaks into at `maxWidth` (<= 0: no wrapping). maxLines 0: unlimited.
    static std::vector<std::string> lines(std::string_view utf8, const Font& font, double maxWidth, int maxLines = 0);
    // The size the text needs in the constraint: width of the widest line, height lines x line height.
    static Size size(std::string_view utf8, const Font& font, Size constraint = {0, 0}, int maxLines = 0);
    static double lineHeight(const Font& font) { return font.size * 1.2; }

    // UTF-8 helpers shared by the text classes.
    static std::u32string codePoints(std::string_view utf8);
    static std::string fromCodePoints(std::u32string_view cps);
    static std::u16string toUtf16(std::string_view utf8);
    static std::string fromUtf16(std::u16string_view u16);
    static size_t utf16Length(std::string_view utf8);
    // UTF-16 length of the last code point (what one backspace removes).
    static size_t lastCharacterLength(std::string_view utf8);
};

} // namespace ui
