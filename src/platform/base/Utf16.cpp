/*
 * Converts text between UTF-8 and UTF-16 and measures, slices and searches UTF-8 text in UTF-16
 * positions, mostly without building a UTF-16 copy. decodeOne is the shared decoder that every
 * byte walk advances through, so a malformed byte always counts as one U+FFFD, one UTF-16 unit and
 * one code point. Positions map both ways by rescanning from the start of the text. Grapheme
 * counting uses ICU's character break iterator, and white-space tests and trimming use ICU's
 * character properties.
 */
#include "platform/base/Utf16.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/unistr.h>

#include <memory>

namespace base {

namespace {

// Decodes one code point at s[i]; advances i. Malformed input yields U+FFFD and consumes one byte.
char32_t decodeOne(std::string_view s, size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may encode; min rejects overlong forms, e.g. C0 80 decodes to 0, below 0x80, and
    // yields U+FFFD.
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Too few bytes are left for the sequence: only the lead byte is consumed, so the bytes after
    // it are decoded on their own.
    if (i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Values past U+10FFFF and surrogate values are not code points; like any error, they consume
    // only the lead byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    // Example: U+00E9 takes the two-byte branch, 0xC0|3 and 0x80|0x29, giving C3 A9.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

inline size_t units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

} // namespace

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, and four bytes yield a pair, so the byte
    // count bounds the result.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decodeOne(utf8, i);
        // U+1F600 minus 0x10000 is 0xF600; its top ten bits 0x3D and low ten bits 0x200 give the
        // pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate joins only a low one right after it; any other surrogate, lone or
        // reversed, becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

size_t utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size();) n += units(decodeOne(utf8, i));
    return n;
}

std::string utf16Substring(std::string_view utf8, size_t location, size_t length) {
    // A length of NotFound, or one whose end overflows past location, means to the end of the
    // text.
    size_t end = (length == Range::NotFound || location + length < location) ? Range::NotFound : location + length;
    std::string out;
    size_t pos = 0;
    for (size_t i = 0; i < utf8.size() && pos < end;) {
        size_t start = i;
        char32_t cp = decodeOne(utf8, i);
        size_t u = units(cp);
        // A code point is kept only when both of its units fall in the range.
        if (pos >= location && pos + u <= end) {
            // A decode error also yields U+FFFD, so the bytes are copied as written only when they
            // are valid or really spell U+FFFD; a malformed byte is written as the three bytes of
            // U+FFFD.
            if (cp == 0xFFFD && !(i - start == 3 && utf8.substr(start, 3) == "\xEF\xBF\xBD"))
                appendUtf8(out, cp);
            else
                out.append(utf8.substr(start, i - start));
        }
        pos += u;
    }
    return out;
}

size_t utf8OffsetOfUtf16(std::string_view utf8, size_t utf16Index) {
    // Example: in "a😀" with utf16Index 2, 'a' reaches position 1 and the emoji would end at 3, so
    // byte offset 1 is returned.
    size_t pos = 0, i = 0;
    while (i < utf8.size() && pos < utf16Index) {
        size_t before = i;
        size_t u = units(decodeOne(utf8, i));
        if (pos + u > utf16Index) return before; // inside a surrogate pair: stay before it
        pos += u;
    }
    return i;
}

size_t utf16OffsetOfUtf8(std::string_view utf8, size_t byteOffset) {
    size_t pos = 0;
    for (size_t i = 0; i < utf8.size() && i < byteOffset;) pos += units(decodeOne(utf8, i));
    return pos;
}

Range utf16Find(std::string_view utf8, std::string_view needle, size_t from) {
    // from is clamped to the text, and a start inside a surrogate pair moves back before the pair;
    // the byte hit is then turned back into UTF-16 units.
    size_t startByte = utf8OffsetOfUtf16(utf8, from);
    if (startByte > utf8.size()) return {};
    auto at = utf8.find(needle, startByte);
    if (at == std::string_view::npos) return {};
    return Range{utf16OffsetOfUtf8(utf8, at), utf16Length(needle)};
}

int utf16Compare(std::string_view a, std::string_view b) {
    // UTF-16 order differs from code point order only where supplementary characters meet U+E000..U+FFFF.
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    int c = ua.compare(ub);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

size_t codePointCount(std::string_view utf8) {
    size_t n = 0;
    // Each malformed byte counts as one code point.
    for (size_t i = 0; i < utf8.size(); ++n) decodeOne(utf8, i);
    return n;
}

namespace {
// Grapheme boundaries (UTF-16 offsets), ICU's character break iterator.
template <typename Fn>
void forEachCharacter(std::string_view utf8, Fn&& fn) {
    std::u16string u = toUtf16(utf8);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without an ICU iterator, fn is called once per UTF-16 unit with that unit's index.
    if (U_FAILURE(status) || !it) {
        for (size_t i = 0; i < u.size(); ++i)
            if (!fn(i)) return;
        return;
    }
    // This constructor aliases u's buffer read-only instead of copying it, so u has to outlive the
    // iteration.
    icu::UnicodeString text(false, u.data(), static_cast<int32_t>(u.size()));
    it->setText(text);
    // next() gives the UTF-16 offset at the end of each cluster in turn; fn returning false stops
    // the walk.
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next())
        if (!fn(static_cast<size_t>(end))) return;
}
} // namespace

size_t characterCount(std::string_view utf8) {
    size_t n = 0;
    forEachCharacter(utf8, [&](size_t) {
        ++n;
        return true;
    });
    return n;
}

std::string prefixCharacters(std::string_view utf8, size_t count) {
    if (count == 0) return {};
    size_t n = 0, endUnits = 0;
    forEachCharacter(utf8, [&](size_t end) {
        // Stops after the count-th cluster and keeps its end offset; with fewer clusters than
        // count, the whole text is returned below.
        endUnits = end;
        return ++n < count;
    });
    if (n < count) return std::string(utf8);
    return std::string(utf8.substr(0, utf8OffsetOfUtf16(utf8, endUnits)));
}

bool isBlank(char32_t c) { return c <= 0x10FFFF && u_isblank(static_cast<UChar32>(c)); }

bool isWhiteSpaceOrLineBreak(char32_t c) {
    return c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string trimBlanks(std::string_view s, bool lineBreaksToo) {
    auto trimmed = [lineBreaksToo](UChar32 c) {
        if (c < 0) return false; // malformed bytes are text, not space
        return lineBreaksToo ? isWhiteSpaceOrLineBreak(static_cast<char32_t>(c)) : isBlank(static_cast<char32_t>(c));
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t start = 0;
    // U8_NEXT moves next past one code point and sets c negative on malformed bytes, which end the
    // trimming.
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (!trimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // The backward scan never passes start, so text made only of blanks ends up empty.
        U8_PREV(bytes, start, previous, c);
        if (!trimmed(c)) break;
        end = previous;
    }
    return std::string(s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

} // namespace base
