/*
 * Holds rich text as UTF-16 text plus a list of spans, each a length and a set of attributes, laid
 * end to end from position 0. Every edit clamps its range, cuts spans at the range edges with
 * splitAt, and changes text and spans at matching offsets. It then calls normalize to drop empty
 * spans and merge equal neighbours. Reads such as attributesAt, runs and attachments add up span
 * lengths to find positions.
 */
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace ui {

// Only fields set in o overwrite; a field unset in o keeps its current value, so merge can add or
// change an attribute but never clear one.
void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.color) color = o.color;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.underlineStyle) underlineStyle = o.underlineStyle;
    if (o.link) link = o.link;
    if (o.attachment) attachment = o.attachment;
    if (o.kern) kern = o.kern;
    if (o.lineSpacing) lineSpacing = o.lineSpacing;
    if (o.alignment) alignment = o.alignment;
}

AttributedString::AttributedString(const std::string& text, const TextAttributes& attrs)
    : text_(TextMetrics::toUtf16(text)) {
    // An empty text gets no span, so the given attributes are dropped rather than kept as a
    // zero-length span.
    if (!text_.empty()) spans_.push_back({text_.size(), attrs});
}

AttributedString AttributedString::withAttachment(const TextAttachment& a) {
    AttributedString s;
    s.text_ = u"\ufffc";
    TextAttributes attrs;
    attrs.attachment = a;
    s.spans_.push_back({1, attrs});
    return s;
}

std::string AttributedString::string() const { return TextMetrics::fromUtf16(text_); }

// Location is capped at the end and length at what remains: with 5 units, {3, 10} gives {3, 2} and
// {7, 1} gives {5, 0}.
AttributedString::Range AttributedString::clamp(Range r) const {
    size_t loc = std::min(r.location, text_.size());
    size_t len = std::min(r.length, text_.size() - loc);
    return {loc, len};
}

// Returns the index of the span that begins at pos, cutting the span that contains pos in two if
// needed; at or past the end it returns the span count. With spans of 5 and 3 and pos 6, the
// second span becomes 1, a span of 2 is inserted after it, and 2 is returned.
size_t AttributedString::splitAt(size_t pos) {
    size_t start = 0;
    for (size_t i = 0; i < spans_.size(); ++i) {
        if (start == pos) return i;
        if (pos < start + spans_[i].length) {
            Span tail{start + spans_[i].length - pos, spans_[i].attrs};
            spans_[i].length = pos - start;
            spans_.insert(spans_.begin() + i + 1, tail);
            return i + 1;
        }
        start += spans_[i].length;
    }
    return spans_.size();
}

void AttributedString::normalize() {
    std::vector<Span> out;
    for (auto& s : spans_) {
        if (s.length == 0) continue;
        // Inline images stay one span each so each keeps its own position.
        if (!out.empty() && out.back().attrs == s.attrs && !s.attrs.attachment) out.back().length += s.length;
        else out.push_back(s);
    }
    spans_ = std::move(out);
}

void AttributedString::append(const AttributedString& other) { insert(other, text_.size()); }

void AttributedString::append(const std::string& text, const TextAttributes& attrs) {
    append(AttributedString(text, attrs));
}

void AttributedString::insert(const AttributedString& other, size_t at) {
    at = std::min(at, text_.size());
    size_t i = splitAt(at);
    text_.insert(at, other.text_);
    // The other string's spans go in at index i, the boundary at at, matching where its text went;
    // normalize may then merge them with equal neighbours.
    spans_.insert(spans_.begin() + i, other.spans_.begin(), other.spans_.end());
    normalize();
}

void AttributedString::deleteCharacters(Range r) {
    r = clamp(r);
    if (r.length == 0) return;
    // The second split can only add a span after index a, so a stays valid, and spans a up to b
    // cover exactly the deleted range.
    size_t a = splitAt(r.location), b = splitAt(r.end());
    spans_.erase(spans_.begin() + a, spans_.begin() + b);
    text_.erase(r.location, r.length);
    normalize();
}

void AttributedString::replaceCharacters(Range r, const std::string& text) {
    r = clamp(r);
    // New text takes the attributes of the first replaced character (or of the one before).
    TextAttributes attrs;
    // At the end of the text the last character's attributes are used; on empty text they stay
    // empty.
    if (r.location < text_.size()) attrs = attributesAt(r.location);
    else if (r.location > 0) attrs = attributesAt(r.location - 1);
    attrs.attachment.reset();
    replaceCharacters(r, AttributedString(text, attrs));
}

void AttributedString::replaceCharacters(Range r, const AttributedString& other) {
    r = clamp(r);
    deleteCharacters(r);
    insert(other, r.location);
}

AttributedString AttributedString::substring(Range r) const {
    r = clamp(r);
    AttributedString copy = *this;
    // The tail goes first so r.end() still counts from the original start: with length 10 and r
    // {2, 3}, {5, 5} and then {0, 2} are removed, leaving 3 units.
    copy.deleteCharacters({r.end(), copy.length() - r.end()});
    copy.deleteCharacters({0, r.location});
    return copy;
}

void AttributedString::addAttributes(const TextAttributes& attrs, Range r) {
    r = clamp(r);
    if (r.length == 0) return;
    size_t a = splitAt(r.location), b = splitAt(r.end());
    for (size_t i = a; i < b; ++i) spans_[i].attrs.merge(attrs);
    normalize();
}

void AttributedString::setAttributes(const TextAttributes& attrs, Range r) {
    r = clamp(r);
    if (r.length == 0) return;
    size_t a = splitAt(r.location), b = splitAt(r.end());
    for (size_t i = a; i < b; ++i) {
        // An existing image is kept unless attrs carries one, so positions holding U+FFFC keep
        // their attachment.
        auto keep = spans_[i].attrs.attachment;
        spans_[i].attrs = attrs;
        if (!attrs.attachment) spans_[i].attrs.attachment = keep;
    }
    normalize();
}

void AttributedString::setColor(const Color& c, Range r) {
    TextAttributes a;
    a.color = c;
    addAttributes(a, r);
}

void AttributedString::setFont(const Font& f, Range r) {
    TextAttributes a;
    a.font = f;
    addAttributes(a, r);
}

TextAttributes AttributedString::attributesAt(size_t pos, Range* effective) const {
    size_t start = 0;
    for (auto& s : spans_) {
        if (pos < start + s.length) {
            if (effective) *effective = {start, s.length};
            return s.attrs;
        }
        start += s.length;
    }
    if (effective) *effective = {text_.size(), 0};
    return {};
}

std::vector<AttributedString::Run> AttributedString::runs() const {
    std::vector<Run> out;
    size_t start = 0;
    for (auto& s : spans_) {
        out.push_back({{start, s.length}, s.attrs});
        start += s.length;
    }
    return out;
}

std::vector<std::pair<size_t, TextAttachment>> AttributedString::attachments() const {
    std::vector<std::pair<size_t, TextAttachment>> out;
    size_t start = 0;
    for (auto& s : spans_) {
        if (s.attrs.attachment)
            for (size_t k = 0; k < s.length; ++k) out.emplace_back(start + k, *s.attrs.attachment);
        start += s.length;
    }
    return out;
}

} // namespace ui
