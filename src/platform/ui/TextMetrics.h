#pragma once
// Text measurement without fonts: a code point in U+0020..U+007E advances 0.5 x the font size, any other
// 1.0 x (bold the same); a line is 1.2 x the size high; wrapping breaks between characters; "\n" ends a
// line. Lengths are UTF-16 code units.
#include "platform/base/Utf16.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// Where wrapping stands at the end of a text, so that text added at its end wraps on from there alone.
struct TextWrap {
    size_t breaks = 0;     // lines ended so far
    double lineWidth = 0;  // of the line still open
    bool lineEmpty = true;
};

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
    // Where wrapping stands after the text, at `maxWidth` as `lines` wraps, going on from `from`.
    static TextWrap wrap(std::string_view utf8, const Font& font, double maxWidth, TextWrap from = {});
    // The height `size` gives a non-empty text that wraps to this state.
    static double height(const TextWrap& w, const Font& font) { return double(w.breaks + 1) * lineHeight(font); }

    // UTF-8 helpers shared by the text classes.
    static std::u32string codePoints(std::string_view utf8);
    static std::string fromCodePoints(std::u32string_view cps);
    static std::u16string toUtf16(std::string_view utf8);
    static std::string fromUtf16(std::u16string_view u16);
    static size_t utf16Length(std::string_view utf8);
    // UTF-16 length of the last code point (what one backspace removes), without reading the rest.
    static size_t lastCharacterLength(std::string_view utf8);

    // The text classes edit well-formed text in place, so an edit costs what it touches, not the whole text.
    // The text as it reads: each malformed byte becomes U+FFFD.
    static std::string wellFormed(std::string_view utf8);
    // Byte offset of a UTF-16 position in well-formed text of `length` units, walked from the nearer end; a
    // position inside a surrogate pair stays before the pair.
    static size_t byteOffset(std::string_view wellFormed, size_t length, size_t utf16Position);
    // Replaces a UTF-16 range (clamped) of well-formed text of `length` units in place, keeping `length`; the
    // replacement goes in well-formed. Returns the range, clamped, and the UTF-16 length of what went in.
    static std::pair<base::Range, size_t> replace(std::string& wellFormed, size_t& length, base::Range r,
                                                  std::string_view replacement);
};

} // namespace ui
