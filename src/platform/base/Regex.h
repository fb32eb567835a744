#pragma once
// Regular expressions (ICU). Ranges are UTF-16 code units of the subject text; texts are UTF-8.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Utf16.h"

namespace base {

struct RegexMatch {
    // Index 0 is the whole match; a group that did not take part has Range::NotFound and empty text.
    std::vector<Range> ranges;
    std::vector<std::string> texts;

    Range range() const { return ranges.empty() ? Range{} : ranges[0]; }
    Range rangeAt(size_t group) const { return group < ranges.size() ? ranges[group] : Range{}; }
    const std::string& text(size_t group = 0) const;
    size_t numberOfRanges() const { return ranges.size(); }
};

class Regex {
public:
    enum Options : unsigned { None = 0, CaseInsensitive = 1 };

    // An invalid pattern gives an object with isValid() false that matches nothing; error() says why.
    explicit Regex(std::string_view pattern, unsigned options = None);
    bool isValid() const { return pattern_ != nullptr; }
    const std::string& error() const { return error_; }

    // Calls fn for every match in order; set stop to true to end early.
    void enumerateMatches(std::string_view text, const std::function<void(const RegexMatch&, bool& stop)>& fn) const;
    std::vector<RegexMatch> matches(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    size_t numberOfMatches(std::string_view text) const;
    // Replaces every match; the template may use $0..$9 (and \$ for a dollar).
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;

    // One-shot helper.
    static std::string replaceAll(std::string_view text, std::string_view pattern, std::string_view replacementTemplate,
                                  unsigned options = None);

private:
    struct Compiled;
    std::shared_ptr<const Compiled> pattern_;
    std::string error_;
};

} // namespace base
