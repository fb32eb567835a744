/*
 * Implements printf-style formatting over a vector of FormatArg in one pass over the format.
 * Literal runs are copied as they are. Each conversion spec is parsed into flags, width, precision
 * and length, and the next argument is converted for it. Numeric conversions rebuild a plain C
 * spec and go through snprintf. Text conversions (%@, %s, %c, %p) are padded here, counting code
 * points. Arguments are used left to right, and a '*' width or precision uses one as well. Once
 * the arguments run out, the null kMissing stands in for each one.
 */
#include "platform/base/Format.h"

#include "platform/base/Utf16.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace base {

namespace {

// Kind::Null by default: %s and %@ print "(null)" for it and the number conversions read it as 0.
const FormatArg kMissing;

// objectStyle is true for %@, where every Value goes through describe(). For %s a string Value
// gives its bare text.
std::string textOf(const FormatArg& a, bool objectStyle) {
    switch (a.kind) {
    case FormatArg::Kind::Null: return "(null)";
    case FormatArg::Kind::Text: return a.text;
    case FormatArg::Kind::Object:
        if (!objectStyle && a.value->is_string()) return a.value->get<std::string>();
        return describe(*a.value);
    case FormatArg::Kind::Int: return std::to_string(a.i);
    case FormatArg::Kind::UInt: return std::to_string(a.u);
    case FormatArg::Kind::Bool: return a.i ? "1" : "0";
    case FormatArg::Kind::Double: return describe(Value(a.d));
    case FormatArg::Kind::Pointer: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%p", a.ptr);
        return buf;
    }
    }
    return {};
}

long long intOf(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Int:
    case FormatArg::Kind::Bool: return a.i;
    case FormatArg::Kind::UInt: return static_cast<long long>(a.u);
    case FormatArg::Kind::Double: {
        if (std::isnan(a.d)) return 0;
        // Doubles beyond the long long range clamp to its ends instead of being converted, and NaN
        // gives 0.
        if (a.d >= 9.2e18) return std::numeric_limits<long long>::max();
        if (a.d <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(a.d);
    }
    case FormatArg::Kind::Text: return intValue(Value(a.text));
    case FormatArg::Kind::Object: return intValue(*a.value);
    case FormatArg::Kind::Pointer: return static_cast<long long>(reinterpret_cast<std::uintptr_t>(a.ptr));
    case FormatArg::Kind::Null: return 0;
    }
    return 0;
}

double doubleOf(const FormatArg& a) {
    switch (a.kind) {
    case FormatArg::Kind::Double: return a.d;
    case FormatArg::Kind::Int:
    case FormatArg::Kind::Bool: return static_cast<double>(a.i);
    case FormatArg::Kind::UInt: return static_cast<double>(a.u);
    case FormatArg::Kind::Text: return floatValue(Value(a.text));
    case FormatArg::Kind::Object: return floatValue(*a.value);
    default: return 0;
    }
}

// Pads a text conversion to the field width, counting code points rather than bytes.
void appendPadded(std::string& out, const std::string& text, int width, bool left) {
    // Each byte that is not a UTF-8 continuation byte (10xxxxxx) starts a code point: "é" (2
    // bytes) counts as 1, so a width of 3 pads 2 spaces.
    size_t cps = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++cps;
    size_t pad = width > 0 && static_cast<size_t>(width) > cps ? static_cast<size_t>(width) - cps : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
}

// Cuts to at most n bytes without splitting a UTF-8 sequence.
std::string cutBytes(const std::string& s, size_t n) {
    if (s.size() <= n) return s;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

} // namespace

std::string formatArgs(const char* fmt, const std::vector<FormatArg>& args) {
    std::string out;
    if (!fmt) return out;
    size_t next = 0;
    // Hands out arguments in order and keeps giving kMissing once they run out, so nothing past
    // args is ever read.
    auto take = [&]() -> const FormatArg& { return next < args.size() ? args[next++] : kMissing; };

    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        std::string flags;
        while (*p && std::strchr("-+ #0'", *p)) flags.push_back(*p++);
        int width = -1, precision = -1;
        if (*p == '*') {
            width = static_cast<int>(intOf(take()));
            // A negative '*' width left-justifies, as in C: -5 becomes the '-' flag with a width
            // of 5.
            if (width < 0) {
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') width = (width < 0 ? 0 : width) * 10 + (*p++ - '0');
        }
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                precision = static_cast<int>(intOf(take()));
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
            }
        }
        // Caps the width and precision at 4096, near the size of buf; snprintf below never writes
        // past sizeof buf in any case.
        width = std::min(width, 4096);
        precision = std::min(precision, 4096);
        std::string length;
        while (*p && std::strchr("hlqLzjt", *p)) length.push_back(*p++);
        char conv = *p;
        if (!conv) {
            // A '%' with no conversion after it copies the rest of the format from that '%', then
            // stops.
            out.append(start); // dangling "%" at the end: keep as written
            break;
        }
        ++p;
        bool left = flags.find('-') != std::string::npos;
        std::string spec = "%";
        for (char f : flags)
            if (f != '\'') spec.push_back(f);
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);

        char buf[4200 + 64];
        switch (conv) {
        case '%': out.push_back('%'); break;
        case '@': {
            appendPadded(out, textOf(take(), true), width, left);
            break;
        }
        case 's':
        case 'S': {
            std::string t = textOf(take(), false);
            if (precision >= 0) t = cutBytes(t, static_cast<size_t>(precision));
            appendPadded(out, t, width, left);
            break;
        }
        case 'c':
        case 'C': {
            std::string t;
            long long v = intOf(take());
            // %c with no length takes the low byte (0x141 gives 'A'); %C or %lc takes the whole
            // code point, and a negative one gives U+FFFD.
            appendUtf8(t, static_cast<char32_t>(conv == 'c' && length.empty() ? (v & 0xFF) : (v < 0 ? 0xFFFD : v)));
            appendPadded(out, t, width, left);
            break;
        }
        case 'd':
        case 'i': {
            long long v = intOf(take());
            // hh and h narrow the value as C does: 300 under %hhd prints 44.
            if (length == "hh") v = static_cast<signed char>(v);
            else if (length == "h") v = static_cast<short>(v);
            // The value is always passed as long long, so the spec ends in "lld" whatever length
            // was written.
            std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), v);
            out += buf;
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const FormatArg& a = take();
            long long v = intOf(a);
            unsigned long long uv = a.kind == FormatArg::Kind::UInt ? a.u : static_cast<unsigned long long>(v);
            // Without a long modifier a negative int reads as 32 bits, as in C.
            if (length.empty() && v < 0 && v >= std::numeric_limits<int>::min()) uv = static_cast<unsigned int>(v);
            if (length == "hh") uv = static_cast<unsigned char>(uv);
            else if (length == "h") uv = static_cast<unsigned short>(uv);
            std::snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), uv);
            out += buf;
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // Texts and Values reach these conversions through floatValue. A pointer or a missing
            // argument reads as 0.
            std::snprintf(buf, sizeof buf, (spec + conv).c_str(), doubleOf(take()));
            out += buf;
            break;
        }
        case 'p': {
            const FormatArg& a = take();
            // An argument that is not a pointer prints as a null pointer.
            const void* ptr = a.kind == FormatArg::Kind::Pointer ? a.ptr : nullptr;
            std::snprintf(buf, sizeof buf, "%p", ptr);
            appendPadded(out, buf, width, left);
            break;
        }
        default:
            // No argument is taken here, so the ones after still line up with their conversions,
            // apart from any a '*' used.
            out.append(start, static_cast<size_t>(p - start)); // unknown conversion: keep as written
            break;
        }
    }
    return out;
}

} // namespace base
