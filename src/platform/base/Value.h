#pragma once
// Loosely typed data: replies, pushes, parameters and stored settings. Keys keep insertion order.
#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

using Value = nlohmann::ordered_json;

// "%@" text of a value: absent/null -> "(null)", text as is, number -> shortest decimal text,
// bool -> "1"/"0", containers -> their JSON text.
std::string describe(const Value& v);
inline std::string describe(const Value* v) { return v ? describe(*v) : "(null)"; }

// Platform conversions: text -> its leading (signed) digits, number -> truncated, bool -> 0/1, else 0.
// Whatever lies beyond the 64-bit range gives its nearest end.
long long intValue(const Value& v);
double floatValue(const Value& v);
bool boolValue(const Value& v);
// 64-bit integers from outside input stop at the ends of their range instead of wrapping (or, for
// doubles, being undefined): a count near 2^63 shows as the largest count, never as a negative one.
long long saturatingInt64(unsigned long long v);
long long saturatingInt64(double d); // NaN -> 0, truncated toward zero
long long saturatingMultiply(long long a, long long b);

// Text value or empty when the value is not text (numbers are not converted).
std::string stringValue(const Value& v);

// Member lookup that never throws: null when v is not an object or lacks the key.
const Value& member(const Value& v, const std::string& key);
bool hasMember(const Value& v, const std::string& key);

// An object of members in the order they were read, made in time linear in their number (an object's own
// insertion looks the key up among all the members so far). A repeated key keeps its first place and its
// last value, as inserting the members one by one does. Every reader of outside input makes its objects here.
using Members = std::vector<std::pair<std::string, Value>>;
Value objectOf(Members&& members);

// Deepest array/object nesting accepted from outside input. Copies, dumps and comparisons of values
// recurse, so anything deeper could exhaust the stack.
constexpr size_t kMaxJsonDepth = 512;
// Deepest array/object nesting of a JSON text (brackets inside strings do not count). Stops counting
// once past `stopAbove`.
size_t jsonNestingDepth(std::string_view text, size_t stopAbove = SIZE_MAX);

// Parses JSON text; nullopt when it is not JSON or nests deeper than kMaxJsonDepth. Every parse of
// outside input goes through here. `error`, when given, receives why.
std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr);

} // namespace base
