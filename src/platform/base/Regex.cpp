/*
 * Wraps ICU regular expressions: the constructor compiles the pattern once, and each query turns
 * the UTF-8 subject into UTF-16, runs a fresh matcher over it and turns matched texts back into
 * UTF-8. matches, firstMatch and numberOfMatches are all built on enumerateMatches and differ only
 * in their callback; firstMatch sets stop after the first match. A pattern that fails to compile
 * leaves pattern_ null, so every query finds nothing and replaceAll returns the text unchanged.
 */
#include "platform/base/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace base {

// Held through a shared pointer to const, so copies of a Regex share one compiled pattern.
struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {
icu::UnicodeString toUnicode(std::string_view utf8) {
    std::u16string u = toUtf16(utf8);
    return icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
}
std::string toUtf8(const icu::UnicodeString& s) {
    return fromUtf16(std::u16string_view(s.getBuffer(), static_cast<size_t>(s.length())));
}
// Gives text() something to return by reference for a group past the end; being static, the
// reference outlives the call.
const std::string kEmpty;
} // namespace

const std::string& RegexMatch::text(size_t group) const { return group < texts.size() ? texts[group] : kEmpty; }

Regex::Regex(std::string_view pattern, unsigned options) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError pe{};
    // Only the CaseInsensitive bit maps to an ICU flag; any other bits are ignored.
    uint32_t flags = (options & CaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(toUnicode(pattern), flags, pe, status));
    if (U_FAILURE(status) || !p) {
        error_ = std::string("invalid pattern: ") + u_errorName(status) + " at offset " + std::to_string(pe.offset);
        return;
    }
    pattern_ = std::make_shared<const Compiled>(Compiled{std::move(p)});
}

void Regex::enumerateMatches(std::string_view text,
                             const std::function<void(const RegexMatch&, bool& stop)>& fn) const {
    if (!pattern_) return;
    icu::UnicodeString subject = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // Each call builds its own matcher, so calls share no match state.
    std::unique_ptr<icu::RegexMatcher> m(pattern_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !m) return;
    int32_t groups = m->groupCount();
    bool stop = false;
    // Ends on stop, on no further match, or on an ICU error.
    while (!stop && m->find(status) && U_SUCCESS(status)) {
        RegexMatch match;
        // Runs 0..groups inclusive, so a pattern with two groups gives three entries, index 0
        // being the whole match.
        for (int32_t g = 0; g <= groups; ++g) {
            int32_t s = m->start(g, status), e = m->end(g, status);
            // A group that took no part reports start -1; an empty Range and text keep indexes
            // aligned with group numbers, and the status is reset so later groups and find() go
            // on.
            if (U_FAILURE(status) || s < 0) {
                status = U_ZERO_ERROR;
                match.ranges.push_back(Range{});
                match.texts.emplace_back();
                continue;
            }
            // Location and length in UTF-16 units: a match from 3 to 7 gives {3, 4}.
            match.ranges.push_back(Range{static_cast<size_t>(s), static_cast<size_t>(e - s)});
            match.texts.push_back(toUtf8(subject.tempSubStringBetween(s, e)));
        }
        fn(match, stop);
    }
}

std::vector<RegexMatch> Regex::matches(std::string_view text) const {
    std::vector<RegexMatch> out;
    enumerateMatches(text, [&](const RegexMatch& m, bool&) { out.push_back(m); });
    return out;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    std::optional<RegexMatch> out;
    enumerateMatches(text, [&](const RegexMatch& m, bool& stop) {
        out = m;
        stop = true;
    });
    return out;
}

size_t Regex::numberOfMatches(std::string_view text) const {
    size_t n = 0;
    enumerateMatches(text, [&](const RegexMatch&, bool&) { ++n; });
    return n;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
    if (!pattern_) return std::string(text);
    icu::UnicodeString subject = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(pattern_->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !m) return std::string(text);
    icu::UnicodeString result = m->replaceAll(toUnicode(replacementTemplate), status);
    if (U_FAILURE(status)) return std::string(text); // e.g. a template naming a group that does not exist
    return toUtf8(result);
}

std::string Regex::replaceAll(std::string_view text, std::string_view pattern, std::string_view replacementTemplate,
                              unsigned options) {
    // Compiles on every call; an invalid pattern returns the text unchanged.
    return Regex(pattern, options).replaceAll(text, replacementTemplate);
}

} // namespace base
