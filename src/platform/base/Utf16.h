#pragma once
// Text is UTF-8 in memory; lengths, ranges and order that the system measures are in UTF-16 code units.
// Malformed UTF-8 decodes to U+FFFD per bad byte; lone surrogates encode as U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// A location and length in UTF-16 code units.
struct Range {
    static constexpr size_t NotFound = static_cast<size_t>(-1);
    size_t location = NotFound;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool found() const { return location != NotFound; }
    bool operator==(const Range&) const = default;
};

std::u16string toUtf16(std::string_view utf8);
// Appends one code point as UTF-8 (surrogates and values past U+10FFFF become U+FFFD).
void appendUtf8(std::string& out, char32_t codePoint);
std::string fromUtf16(std::u16string_view utf16);

// Length in UTF-16 code units.
size_t utf16Length(std::string_view utf8);
// The UTF-16 range clamped to the text; a cut through a surrogate pair drops the half pair.
std::string utf16Substring(std::string_view utf8, size_t location, size_t length = Range::NotFound);
inline std::string utf16Substring(std::string_view utf8, Range r) { return utf16Substring(utf8, r.location, r.length); }
// Byte offset in the UTF-8 text of a UTF-16 position (clamped to the text's size).
size_t utf8OffsetOfUtf16(std::string_view utf8, size_t utf16Index);
// UTF-16 position of a UTF-8 byte offset.
size_t utf16OffsetOfUtf8(std::string_view utf8, size_t byteOffset);
// UTF-16 range of the first occurrence of needle at or after `from` (UTF-16), or NotFound.
Range utf16Find(std::string_view utf8, std::string_view needle, size_t from = 0);

// <0, 0, >0 comparing UTF-16 code unit by code unit (the order of the platform's literal compare).
int utf16Compare(std::string_view a, std::string_view b);
inline bool utf16Less(std::string_view a, std::string_view b) { return utf16Compare(a, b) < 0; }

// White space as the platform's character sets give it, through ICU: blanks are tab and every space
// separator (U+3000, the full-width space of Chinese keyboards, included); line breaks are
// U+000A-U+000D, U+0085, U+2028 and U+2029 (blanks and line breaks: ICU's White_Space property).
bool isBlank(char32_t codePoint);
bool isWhiteSpaceOrLineBreak(char32_t codePoint);
// The text without blanks (and, when asked, line breaks) at both ends.
std::string trimBlanks(std::string_view utf8, bool lineBreaksToo = false);

// Unicode code points.
size_t codePointCount(std::string_view utf8);
// User-perceived characters (grapheme clusters): an emoji with modifiers counts once.
size_t characterCount(std::string_view utf8);
// The first `count` user-perceived characters.
std::string prefixCharacters(std::string_view utf8, size_t count);

} // namespace base
