#pragma once
// printf-style formatting with the platform's "%@" (an object's description).
//   %@   Value or Value* (describe(); a null pointer is "(null)"), std::string, const char*, numbers (their describe() text), bool ("1"/"0")
//   %d %i %u %x %X %o %c with h/hh/l/ll/q/z/j modifiers, flags, width and precision ("%02d", "%-5d")
//   %f %e %g %.2f etc., %s (std::string, const char*, Value text), %p, %%
// A missing argument prints as "(null)" for %@ and %s and as 0 for numbers; a text given to a number
// conversion goes through intValue/floatValue. Never reads past what it was given.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/Value.h"

namespace base {

struct FormatArg {
    enum class Kind { Null, Int, UInt, Double, Bool, Text, Object, Pointer };
    Kind kind = Kind::Null;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    std::string text;          // Text
    const Value* value = nullptr; // Object (lives while format() runs)
    const void* ptr = nullptr;

    FormatArg() = default;
    FormatArg(const Value& v) : kind(Kind::Object), value(&v) {}
    FormatArg(const Value* v) : kind(v ? Kind::Object : Kind::Null), value(v) {}
    FormatArg(Value* v) : FormatArg(static_cast<const Value*>(v)) {}
    FormatArg(const std::string& s) : kind(Kind::Text), text(s) {}
    FormatArg(std::string_view s) : kind(Kind::Text), text(s) {}
    FormatArg(const char* s) : kind(s ? Kind::Text : Kind::Null), text(s ? s : "") {}
    FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(bool b) : kind(Kind::Bool), i(b ? 1 : 0) {}
    FormatArg(char c) : kind(Kind::Int), i(c) {}
    FormatArg(std::nullptr_t) {}
    FormatArg(const void* p) : kind(Kind::Pointer), ptr(p) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : kind(Kind::Int), i(v) {}
    template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> &&
                                               !std::is_same_v<T, bool>, int> = 0>
    FormatArg(T v) : kind(Kind::UInt), u(v) {}
    template <typename T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArg(T v) : kind(Kind::Double), d(static_cast<double>(v)) {}
    template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
};

std::string formatArgs(const char* fmt, const std::vector<FormatArg>& args);

template <typename... Args>
std::string format(const char* fmt, const Args&... args) {
    return formatArgs(fmt, std::vector<FormatArg>{FormatArg(args)...});
}

} // namespace base
