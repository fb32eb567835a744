/*
 * Provides the conversions and lookups that the platform code applies to JSON values: the text the
 * platform would print, saturating integer and float readings, the platform's truthiness of text,
 * and member lookups that give null when a member is absent. objectOf builds an object from
 * gathered members; a later duplicate key replaces the earlier value in the earlier place.
 * parseJson first rejects text nested deeper than kMaxJsonDepth with a cheap bracket scan. It then
 * runs the library's SAX parser with JsonBuilder, which collects each object's members and passes
 * them to objectOf when the object closes.
 */
#include "platform/base/Value.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <limits>

namespace base {

namespace {
std::string shortestDouble(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Integral values under 1e15 in magnitude print with no exponent or point; snprintf gives "-0"
    // for negative zero, which is shown as "0".
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return std::strcmp(buf, "-0") == 0 ? "0" : buf;
    }
    char buf[40];
    // Otherwise the fewest significant digits that read back to the same double are used: 0.1
    // round-trips at precision 1, and 17 digits round-trip any double.
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    return buf;
}

long long leadingInteger(const std::string& s) {
    // Example: "  -42abc" skips the spaces, reads the sign and gives -42; past the range the
    // result saturates at the bound of the sign.
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        int digit = s[i] - '0';
        if (v > (std::numeric_limits<long long>::max() - digit) / 10) return neg ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
        v = v * 10 + digit;
    }
    return neg ? -v : v;
}
} // namespace

Value objectOf(Members&& members) {
    Value out = Value::object();
    auto& object = out.get_ref<Value::object_t&>();
    object.reserve(members.size());
    // A few members are looked up among themselves; more through a table, at most half full, of their places
    // (each plus one, so that zero is free) by the hash of their key. A slot keeps part of the hash too, so a
    // new key seldom has to look at a member (reading a wide object mostly waits on memory).
    constexpr size_t kFew = 8;
    struct Place {
        uint32_t hash, place;
    };
    std::vector<Place> places;
    // The table is twice the member count rounded up to a power of two (9 members take 32 slots),
    // so it is at most half full and a probe always reaches a free slot.
    if (members.size() > kFew) places.assign(std::bit_ceil(2 * members.size()), Place{0, 0});
    const size_t mask = places.size() - 1;
    for (auto& [key, value] : members) {
        Value* same = nullptr;
        Place* free = nullptr;
        const size_t hash = places.empty() ? 0 : std::hash<std::string_view>{}(key);
        if (places.empty()) {
            if (auto found = object.find(key); found != object.end()) same = &found->second;
        } else {
            // Linear probing ends at an empty slot (a new key) or at the member with the same key;
            // the key is compared only after the upper 32 bits of the hash match.
            for (size_t i = hash & mask; !same; i = (i + 1) & mask) {
                if (!places[i].place) {
                    free = &places[i];
                    break;
                }
                if (places[i].hash != static_cast<uint32_t>(hash >> 32)) continue;
                auto& member = *(object.begin() + static_cast<std::ptrdiff_t>(places[i].place - 1));
                if (member.first == key) same = &member.second;
            }
        }
        // A repeated key keeps its first position and takes the later value; no slot is added for
        // it.
        if (same) {
            *same = std::move(value);
            continue;
        }
        object.emplace_back(std::move(key), std::move(value));
        // The slot that the probe found empty now points at the new last member.
        if (free) *free = {static_cast<uint32_t>(hash >> 32), static_cast<uint32_t>(object.size())};
    }
    return out;
}

namespace {
// Builds the value as the library's own builder does, but gathers each object's members and makes the object
// at its end (the library's builder inserts key by key). Keeps the library's error text.
class JsonBuilder {
public:
    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Value::number_integer_t v) { return add(v); }
    bool number_unsigned(Value::number_unsigned_t v) { return add(v); }
    bool number_float(Value::number_float_t v, const std::string&) { return add(v); }
    bool string(std::string& v) { return add(std::move(v)); }
    bool binary(Value::binary_t& v) { return add(Value(std::move(v))); }
    bool start_object(size_t) {
        open_.push_back({true});
        return true;
    }
    bool key(std::string& k) {
        // The member starts with a null placeholder, which add() fills with the next value through
        // members.back().
        open_.back().members.emplace_back(std::move(k), nullptr);
        return true;
    }
    bool end_object() {
        // The finished object goes to the enclosing frame, or becomes the root.
        Value object = objectOf(std::move(open_.back().members));
        open_.pop_back();
        return add(std::move(object));
    }
    bool start_array(size_t) {
        open_.push_back({false});
        return true;
    }
    bool end_array() {
        Value array(std::move(open_.back().items));
        open_.pop_back();
        return add(std::move(array));
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Returning false stops the parse, so sax_parse reports failure.
        error_ = e.what();
        return false;
    }

    Value& root() { return root_; }
    const std::string& error() const { return error_; }

private:
    // One frame per open container; object says whether members or items is being filled.
    struct Open {
        bool object;
        Members members{};
        Value::array_t items{};
    };
    bool add(Value v) {
        if (open_.empty()) root_ = std::move(v);
        else if (open_.back().object) open_.back().members.back().second = std::move(v);
        else open_.back().items.push_back(std::move(v));
        return true;
    }

    std::vector<Open> open_;
    Value root_;
    std::string error_;
};
} // namespace

std::string describe(const Value& v) {
    switch (v.type()) {
    case Value::value_t::null:
    // Null and discarded print as "(null)" and booleans as 1 or 0; arrays and objects fall back to
    // the library's JSON text.
    case Value::value_t::discarded: return "(null)";
    case Value::value_t::string: return v.get_ref<const std::string&>();
    case Value::value_t::boolean: return v.get<bool>() ? "1" : "0";
    case Value::value_t::number_integer: return std::to_string(v.get<long long>());
    case Value::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case Value::value_t::number_float: return shortestDouble(v.get<double>());
    default: return v.dump();
    }
}

long long intValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::string: return leadingInteger(v.get_ref<const std::string&>());
    case Value::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer: return v.get<long long>();
    // Out-of-range unsigned numbers and floats saturate; other floats truncate toward zero.
    case Value::value_t::number_unsigned: return saturatingInt64(v.get<unsigned long long>());
    case Value::value_t::number_float: return saturatingInt64(v.get<double>());
    default: return 0;
    }
}

long long saturatingInt64(unsigned long long v) {
    constexpr auto max = std::numeric_limits<long long>::max();
    return v > static_cast<unsigned long long>(max) ? max : static_cast<long long>(v);
}

long long saturatingInt64(double d) {
    constexpr double twoTo63 = 9223372036854775808.0; // exact; the largest long long is not
    if (std::isnan(d)) return 0;
    // The largest long long rounds up to 2^63 as a double, so comparing against 2^63 itself
    // catches every out-of-range value; NaN gives 0.
    if (d >= twoTo63) return std::numeric_limits<long long>::max();
    if (d <= -twoTo63) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

long long saturatingMultiply(long long a, long long b) {
    long long product = 0;
    // On overflow the result saturates by the sign of the true product, e.g. the minimum times -1
    // gives the maximum.
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

double floatValue(const Value& v) {
    switch (v.type()) {
    case Value::value_t::string: {
        const std::string& s = v.get_ref<const std::string&>();
        // strtod reads the leading number, and gives 0 when there is none.
        return std::strtod(s.c_str(), nullptr);
    }
    case Value::value_t::boolean: return v.get<bool>() ? 1 : 0;
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return v.get<double>();
    default: return 0;
    }
}

bool boolValue(const Value& v) {
    if (v.is_string()) {
        // Like the platform: true when the text starts with Y, y, T, t or a non-zero digit.
        const std::string& s = v.get_ref<const std::string&>();
        size_t i = 0;
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        // Whitespace, one sign and leading zeros are skipped, so "  -005" is true and "000" or ""
        // is false.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        while (i < s.size() && s[i] == '0') ++i;
        if (i >= s.size()) return false;
        char c = s[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    // A float such as 0.5 truncates to 0 in intValue, so floats are tested on their own.
    return intValue(v) != 0 || (v.is_number_float() && v.get<double>() != 0);
}

std::string stringValue(const Value& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

const Value& member(const Value& v, const std::string& key) {
    // A static null lets a missing member be returned by reference, and that reference stays valid
    // after the call.
    static const Value null;
    if (!v.is_object()) return null;
    auto it = v.find(key);
    return it == v.end() ? null : *it;
}

bool hasMember(const Value& v, const std::string& key) { return v.is_object() && v.contains(key); }

size_t jsonNestingDepth(std::string_view text, size_t stopAbove) {
    // Brackets are counted only outside strings, and closers at depth 0 are ignored;
    // ["]",{"a":[1]}] reaches 3.
    size_t depth = 0, deepest = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        char ch = *p++;
        if (ch == '"') {
            // Skip the string, escapes included; an unterminated one ends the text.
            while (p < end) {
                char c = *p++;
                if (c == '\\') {
                    if (p < end) ++p;
                } else if (c == '"') {
                    break;
                }
            }
        } else if (ch == '[' || ch == '{') {
            if (++depth > deepest) {
                deepest = depth;
                // Returns as soon as the depth passes stopAbove, with that depth, so the rest of
                // the text is not scanned.
                if (deepest > stopAbove) return deepest;
            }
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

std::optional<Value> parseJson(std::string_view text, std::string* error) {
    // Over-deep text fails with this message before the parser or builder sees it.
    if (jsonNestingDepth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        if (error) *error = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    JsonBuilder builder;
    if (!Value::sax_parse(text.begin(), text.end(), &builder)) {
        if (error) *error = builder.error();
        return std::nullopt;
    }
    return std::move(builder.root());
}

} // namespace base
