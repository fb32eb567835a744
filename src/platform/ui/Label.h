#pragma once
// A label: plain or rich text, font, colour, alignment, line count; measured by TextMetrics.
#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& t);
    // The rich text shown: the one set, or the plain text in the label's font and colour.
    AttributedString attributedText() const;
    bool hasAttributedText() const { return attributed_.has_value(); }
    virtual void setAttributedText(const AttributedString& s);
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    const Color& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(const Color& c) { highlightedTextColor_ = c; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    // 0: unlimited.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int n) { numberOfLines_ = n; }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFontSize_ = a; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double f) { minimumScaleFactor_ = f; }
    const Color& shadowColor() const { return shadowColor_; }
    void setShadowColor(const Color& c) { shadowColor_ = c; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }

    // Size of the text laid out in `size` (width 0: unlimited), honouring numberOfLines.
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    // The rectangle the text occupies in the bounds (vertically centred, as the platform draws).
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Lines as drawn in the current bounds (wrapped to the width, cut to numberOfLines and the height).
    std::vector<std::string> visibleLines() const;
    // Drawing hook for subclasses that draw their text in their own way (outlines); counted per call.
    virtual void drawTextInRect(const Rect& r) { ++drawCount_; }
    void drawRect(const Rect& r) override { drawTextInRect(textRectForBounds(r, numberOfLines_)); }
    int drawCount() const { return drawCount_; }

    void describeDetails(std::string& out) const override;

private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    Color highlightedTextColor_;
    Color shadowColor_;
    Size shadowOffset_{0, -1};
    bool highlighted_ = false;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    int drawCount_ = 0;
};

// Size of rich text laid out in a width (0: unlimited): runs keep their own fonts (default `base`), inline
// images take their bounds; line height is the tallest item on the line.
Size measureAttributed(const AttributedString& s, const Font& base, double width, int maxLines = 0);

} // namespace ui
