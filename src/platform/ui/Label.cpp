/*
 * Implements a label that holds either plain text or an attributed string and measures itself for
 * layout. Plain text is measured by TextMetrics and rich text by measureAttributed, which walks
 * the runs character by character. sizeThatFits, intrinsicContentSize, textRectForBounds and
 * drawRect all go through one of these two measurers, chosen by whether attributed text is set.
 */
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

#include <algorithm>

namespace ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& t) {
    // The same plain text again draws nothing new.
    if (!attributed_ && t == text_) return;
    text_ = t;
    attributed_.reset();
    setNeedsDisplay();
}

AttributedString Label::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font_;
    a.color = textColor_;
    return AttributedString(text_, a);
}

void Label::setAttributedText(const AttributedString& s) {
    attributed_ = s;
    text_ = s.string();
    setNeedsDisplay();
}

void Label::setFont(const Font& f) {
    font_ = f;
    if (attributed_) {
        // Runs without a font of their own follow the label's.
        for (auto& r : attributed_->runs())
            if (!r.attributes.font) attributed_->setFont(f, r.range);
    }
    setNeedsDisplay();
}

void Label::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

Size measureAttributed(const AttributedString& s, const Font& base, double width, int maxLines) {
    if (s.empty()) return {0, 0};
    double x = 0, lineH = 0, widest = 0, total = 0;
    int lines = 0;
    bool lineHasContent = false;
    auto endLine = [&] {
        ++lines;
        widest = std::max(widest, x);
        // A line whose items gave no height still takes the base font's line height.
        total += lineH > 0 ? lineH : base.lineHeight();
        x = 0, lineH = 0, lineHasContent = false;
    };
    const auto& u = s.utf16();
    for (auto& run : s.runs()) {
        Font f = run.attributes.font.value_or(base);
        double kern = run.attributes.kern.value_or(0);
        for (size_t i = run.range.location; i < run.range.end(); ++i) {
            if (maxLines > 0 && lines >= maxLines) break;
            char32_t c = u[i];
            double adv, h;
            if (run.attributes.attachment) {
                Rect b = run.attributes.attachment->bounds;
                Size sz = b.size == Size{} ? run.attributes.attachment->image.size : b.size;
                adv = sz.width, h = std::max(sz.height, f.lineHeight());
            } else if (c == '\n') {
                lineH = std::max(lineH, f.lineHeight());
                endLine();
                continue;
            } else {
                // A UTF-16 surrogate pair counts once: the high half is measured as U+10000 and
                // the low half is skipped.
                if (c >= 0xdc00 && c <= 0xdfff) continue;  // second half of a pair
                adv = TextMetrics::advance(c >= 0xd800 && c <= 0xdbff ? 0x10000 : c, f) + kern;
                h = f.lineHeight();
            }
            // Wrapping needs something already on the line, so an item wider than the width sits
            // alone on its own line; the 1e-9 slack keeps a line ending exactly at the width from
            // wrapping on rounding. With width 100 and advances of 30, the fourth character starts
            // line two.
            if (width > 0 && lineHasContent && x + adv > width + 1e-9) endLine();
            if (maxLines > 0 && lines >= maxLines) break;
            x += adv;
            lineH = std::max(lineH, h);
            lineHasContent = true;
        }
    }
    // A trailing newline has already closed its line, so no empty line is added after it, nor one
    // beyond maxLines.
    if (lineHasContent && !(maxLines > 0 && lines >= maxLines)) endLine();
    // A lone item wider than the width is reported at the width.
    if (width > 0) widest = std::min(widest, width);
    return {widest, total};
}

Size Label::sizeThatFits(Size size) const {
    double w = size.width > 0 ? size.width : 0;
    // A one-line label is measured unwrapped, whatever width is offered.
    if (numberOfLines_ == 1) w = 0;
    if (attributed_) return measureAttributed(*attributed_, font_, w, numberOfLines_);
    return TextMetrics::size(text_, font_, {w, 0}, numberOfLines_);
}

Size Label::intrinsicContentSize() const {
    return sizeThatFits({preferredMaxLayoutWidth_, 0});
}

Rect Label::textRectForBounds(const Rect& b, int lines) const {
    Size s = attributed_ ? measureAttributed(*attributed_, font_, b.width(), lines)
                         : TextMetrics::size(text_, font_, {b.width(), 0}, lines);
    s.height = std::min(s.height, b.height());
    double x = b.x();
    if (alignment_ == TextAlignment::Center) x += (b.width() - s.width) / 2;
    else if (alignment_ == TextAlignment::Right) x += b.width() - s.width;
    // Height is clamped to the bounds, then centred: text 20 high in bounds 44 high starts 12
    // points down.
    return {x, b.y() + (b.height() - s.height) / 2, s.width, s.height};
}

std::vector<std::string> Label::visibleLines() const {
    auto ls = TextMetrics::lines(text_, font_, numberOfLines_ == 1 ? 0 : width(), numberOfLines_);
    if (text_.empty()) return {};
    double lh = font_.lineHeight();
    // At least one line is kept even in bounds shorter than a line; the 1e-9 slack makes a height
    // of exactly two line heights give two lines, not one.
    size_t fit = std::max<size_t>(1, size_t((height() + 1e-9) / lh));
    if (ls.size() > fit) ls.resize(fit);
    return ls;
}

void Label::describeDetails(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    if (textColor_ != Color::black()) out += " color=" + textColor_.describe();
}

} // namespace ui
