/*
 * A label that keeps its own styled copy of its text. Both constructors turn on multi-line word
 * wrapping and touch input, then fill the storage from the current text. Each text setter lays the
 * label's font and alignment over the whole string before storing it and asking for a redraw.
 * Setting the frame or bounds, or a layout pass, keeps containerSize_ equal to the bounds size.
 * textRectForBounds measures the stored text, and drawingOrigin uses that height to centre the
 * text vertically.
 */
#include "legacyroom/KWRichLabel.h"

#include <cmath>

KWRichLabel::KWRichLabel() { setupTextSystem(); }

KWRichLabel::KWRichLabel(const ui::Rect& frame) : ui::Label(frame) { setupTextSystem(); }

void KWRichLabel::setupTextSystem() {
    setNumberOfLines(0);
    setLineBreakMode(ui::LineBreakMode::WordWrapping);
    setUserInteractionEnabled(true);
    containerSize_ = bounds().size;
    updateTextStoreWithAttributedString(ui::AttributedString(text()));
}

ui::AttributedString KWRichLabel::withLabelAttributes(ui::AttributedString s) const {
    // The label's font replaces fonts in the text; colours stay.
    ui::TextAttributes a;
    // Alignment is applied over the whole text as well as the font.
    a.font = font();
    a.alignment = textAlignment();
    s.addAttributes(a, {0, s.length()});
    return s;
}

void KWRichLabel::setText(const std::string& t) {
    ui::Label::setText(t);
    // The base label keeps the plain text, while the storage gets the styled copy.
    updateTextStoreWithAttributedString(withLabelAttributes(ui::AttributedString(t)));
}

void KWRichLabel::setAttributedText(const ui::AttributedString& s) {
    auto styled = withLabelAttributes(s);
    ui::Label::setAttributedText(styled);
    updateTextStoreWithAttributedString(styled);
}

ui::AttributedString KWRichLabel::sanitizeAttributedString(const ui::AttributedString& s) {
    if (s.empty() || !s.attributesAt(0).alignment) return s;
    // Word wrapping is what the container does; the paragraph style of the first character stays.
    return s;
}

void KWRichLabel::updateTextStoreWithAttributedString(const ui::AttributedString& s) {
    // Empty text is stored as is.
    textStorage_ = s.empty() ? s : sanitizeAttributedString(s);
    setNeedsDisplay();
}

void KWRichLabel::setFrame(const ui::Rect& frame) {
    ui::Label::setFrame(frame);
    containerSize_ = bounds().size;
}

void KWRichLabel::setBounds(const ui::Rect& b) {
    ui::Label::setBounds(b);
    containerSize_ = b.size;
}

void KWRichLabel::layoutSubviews() {
    ui::Label::layoutSubviews();
    containerSize_ = bounds().size;
}

ui::Rect KWRichLabel::textRectForBounds(const ui::Rect& b, int lines) const {
    ui::Size used = ui::measureAttributed(textStorage_, font(), b.width(), lines);
    // Rounded up to whole points: a used size of 120.3 x 17.6 becomes 121 x 18.
    return {b.origin, {std::ceil(used.width), std::ceil(used.height)}};
}

ui::Point KWRichLabel::drawingOrigin() const {
    double h = textRectForBounds(bounds(), numberOfLines()).height();
    // With bounds 40 high and text 18 high, dy is 11. Text taller than the bounds gives a negative
    // dy, which is clamped to 0 so drawing starts at the top.
    double dy = (bounds().height() - h) / 2;
    return {0, dy > 0 ? dy : 0};
}

void KWRichLabel::drawTextInRect(const ui::Rect& r) { ui::Label::drawTextInRect(r); }
