/*
 * Implements the text helpers: conversions between UTF-8, code points and UTF-16 that turn each
 * malformed byte or unpaired surrogate into U+FFFD, the in-place editing pair byteOffset and
 * replace, and fontless measurement. Each routine reads text through codePoints, so all agree on
 * what a character is and how many UTF-16 units it takes. lines and wrap apply the same
 * wrapsBefore rule, with wrap keeping only counts so appended text can be measured on from a saved
 * state; size builds on lines and width.
 */
#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace ui {

std::u32string TextMetrics::codePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        // The lead byte fixes the sequence length, and n 0 marks a stray continuation or invalid
        // lead. Example: C3 A9 gives n 2 and cp (0x03 << 6) | 0x29 = U+00E9.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        bool ok = n > 0 && i + n <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xc0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3f);
        }
        if (ok && (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))) ok = false;
        // A bad sequence costs one byte only, so decoding resumes at the next byte: C3 41 reads as
        // U+FFFD then 'A'.
        if (!ok) {
            out.push_back(0xfffd);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

std::string TextMetrics::fromCodePoints(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) {
        // Unencodable values are written as U+FFFD so the output always decodes.
        if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) out += char(0xc0 | (cp >> 6)), out += char(0x80 | (cp & 0x3f));
        else if (cp < 0x10000)
            out += char(0xe0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3f)), out += char(0x80 | (cp & 0x3f));
        else
            out += char(0xf0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3f)),
                out += char(0x80 | ((cp >> 6) & 0x3f)), out += char(0x80 | (cp & 0x3f));
    }
    return out;
}

std::u16string TextMetrics::toUtf16(std::string_view utf8) {
    std::u16string out;
    for (char32_t cp : codePoints(utf8)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 becomes 0xF600 after the subtraction, giving D83D then DE00.
            out += char16_t(0xd800 + (cp >> 10));
            out += char16_t(0xdc00 + (cp & 0x3ff));
        } else out += char16_t(cp);
    }
    return out;
}

std::string TextMetrics::fromUtf16(std::u16string_view u) {
    std::u32string cps;
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < u.size() && u[i + 1] >= 0xdc00 && u[i + 1] <= 0xdfff) {
            cps += char32_t(0x10000 + ((c - 0xd800) << 10) + (u[i + 1] - 0xdc00));
            ++i;
        } else if (c >= 0xd800 && c <= 0xdfff) cps += char32_t(0xfffd);
        else cps += c;
    }
    return fromCodePoints(cps);
}

size_t TextMetrics::utf16Length(std::string_view utf8) {
    size_t n = 0;
    for (char32_t cp : codePoints(utf8)) n += cp >= 0x10000 ? 2 : 1;
    return n;
}

size_t TextMetrics::lastCharacterLength(std::string_view utf8) {
    if (utf8.empty()) return 0;
    // Only a four-byte sequence ending the text is two units; whatever else ends it reads as one code point
    // below U+10000 (a lead byte always starts a code point, so the tail decodes the same on its own).
    if (utf8.size() < 4) return 1;
    auto cps = codePoints(utf8.substr(utf8.size() - 4));
    return cps.size() == 1 && cps[0] >= 0x10000 ? 2 : 1;
}

std::string TextMetrics::wellFormed(std::string_view utf8) { return fromCodePoints(codePoints(utf8)); }

size_t TextMetrics::byteOffset(std::string_view s, size_t length, size_t position) {
    auto continuation = [&](size_t i) { return (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80; };
    auto units = [&](size_t lead) { return (static_cast<unsigned char>(s[lead]) & 0xf8) == 0xf0 ? 2u : 1u; };
    // Positions at or past the end map to the end, so a clamped range end costs nothing.
    if (position >= length) return s.size();
    // Nearer the start it walks forward; otherwise back from the end, so edits near the end cost
    // only the bytes after them.
    if (position < length - position) return base::utf8OffsetOfUtf16(s, position);
    size_t i = s.size();
    // Example: in "a", U+1F600, "b" (6 bytes, length 4), position 3 stops at byte 5 after one
    // step, and position 2 steps from 3 over the pair to its lead at byte 1, before the pair.
    for (size_t at = length; at > position;) {
        do --i;
        while (i > 0 && continuation(i));
        // A four-byte lead byte counts two units, any other lead one.
        at -= units(i);
    }
    return i;
}

std::pair<base::Range, size_t> TextMetrics::replace(std::string& text, size_t& length, base::Range r,
                                                    std::string_view replacement) {
    // Clamped into the text: length 5 with {3, 10} becomes {3, 2}.
    r.location = std::min(r.location, length);
    r.length = std::min(r.length, length - r.location);
    size_t from = byteOffset(text, length, r.location), to = byteOffset(text, length, r.end());
    auto cps = codePoints(replacement);
    // Re-encoded so malformed input goes in as U+FFFD and the text stays well-formed.
    std::string with = fromCodePoints(cps);
    size_t added = cps.size();
    for (char32_t c : cps) added += c >= 0x10000;
    // Updated from the bytes removed and the units added alone, without recounting the whole text.
    length = length - utf16Length(std::string_view(text).substr(from, to - from)) + added;
    text.replace(from, to - from, with);
    return {r, added};
}

double TextMetrics::advance(char32_t cp, const Font& font) {
    // Line ends take no width, so width() and wrapping pass over them.
    if (cp == '\n' || cp == '\r') return 0;
    return (cp >= 0x20 && cp <= 0x7e ? 0.5 : 1.0) * font.size;
}

double TextMetrics::width(std::string_view utf8, const Font& font) {
    double w = 0;
    for (char32_t cp : codePoints(utf8)) w += advance(cp, font);
    return w;
}

namespace {
// A character of advance `a` goes to a new line when the open one has something and it would not fit.
bool wrapsBefore(double a, double lineWidth, bool lineEmpty, double maxWidth) {
    // The lineEmpty test lets a character wider than maxWidth sit alone on its line; the 1e-9
    // keeps a line that fills maxWidth exactly, up to rounding, whole. Font size 10, maxWidth 10:
    // "abc" gives "ab" and "c".
    return maxWidth > 0 && !lineEmpty && lineWidth + a > maxWidth + 1e-9;
}
} // namespace

std::vector<std::string> TextMetrics::lines(std::string_view utf8, const Font& font, double maxWidth, int maxLines) {
    std::vector<std::string> out;
    std::u32string cur;
    double w = 0;
    bool pending = true;  // an empty text is one empty line
    auto flush = [&] {
        out.push_back(fromCodePoints(cur));
        cur.clear();
        w = 0;
    };
    for (char32_t cp : codePoints(utf8)) {
        if (cp == '\n') {
            flush();
            pending = true;
            continue;
        }
        double a = advance(cp, font);
        if (wrapsBefore(a, w, cur.empty(), maxWidth)) flush();
        cur += cp;
        w += a;
        pending = true;
    }
    // The open line is flushed at the end, so "" gives one empty line and "a\n" gives "a" then an
    // empty line.
    if (pending) flush();
    // Lines past maxLines are cut off, not merged into the last.
    if (maxLines > 0 && out.size() > size_t(maxLines)) out.resize(size_t(maxLines));
    return out;
}

TextWrap TextMetrics::wrap(std::string_view utf8, const Font& font, double maxWidth, TextWrap w) {
    // The rule of `lines`, keeping only what it needs of the open line.
    for (char32_t cp : codePoints(utf8)) {
        if (cp == '\n') {
            ++w.breaks;
            w.lineWidth = 0;
            w.lineEmpty = true;
            continue;
        }
        double a = advance(cp, font);
        // Same test as lines, so breaks + 1 equals the line count lines gives for the same text
        // and width.
        if (wrapsBefore(a, w.lineWidth, w.lineEmpty, maxWidth)) {
            ++w.breaks;
            w.lineWidth = 0;
        }
        w.lineWidth += a;
        w.lineEmpty = false;
    }
    return w;
}

Size TextMetrics::size(std::string_view utf8, const Font& font, Size constraint, int maxLines) {
    // Empty text is 0 x 0, not one empty line.
    if (utf8.empty()) return {0, 0};
    auto ls = lines(utf8, font, constraint.width, maxLines);
    double w = 0;
    for (auto& l : ls) w = std::max(w, width(l, font));
    double h = double(ls.size()) * lineHeight(font);
    if (constraint.height > 0 && h > constraint.height) {
        // Only whole lines fit.
        double lh = lineHeight(font);
        // Font size 10 gives line height 12; five lines (60) under a height of 30 shrink to 24,
        // and under a height of 5 to 12, since at least one line is kept.
        h = std::max(lh, std::floor(constraint.height / lh) * lh);
        h = std::min(h, double(ls.size()) * lh);
    }
    if (constraint.width > 0) w = std::min(w, constraint.width);
    return {w, h};
}

} // namespace ui
