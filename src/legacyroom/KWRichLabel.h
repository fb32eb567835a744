#pragma once
// A label that keeps its attributed text in its own storage: the label's font over the whole text with
// the colours (and inline images) of the text kept, laid out in a container the size of its bounds, drawn
// vertically centred when it is shorter.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Label.h"

class KWRichLabel : public ui::Label {
public:
    KWRichLabel();
    explicit KWRichLabel(const ui::Rect& frame);

    void setText(const std::string& t) override;
    void setAttributedText(const ui::AttributedString& s) override;
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;
    void layoutSubviews() override;
    // The used size of the text in those bounds, raised to whole points.
    ui::Rect textRectForBounds(const ui::Rect& bounds, int numberOfLines) const override;
    void drawTextInRect(const ui::Rect& r) override;

    // A text with a paragraph style keeps it but wraps by words.
    static ui::AttributedString sanitizeAttributedString(const ui::AttributedString& s);

    const ui::AttributedString& textStorage() const { return textStorage_; }
    ui::Size textContainerSize() const { return containerSize_; }
    // Where the glyphs are drawn: vertically centred when the text is shorter than the bounds.
    ui::Point drawingOrigin() const;

private:
    void setupTextSystem();
    void updateTextStoreWithAttributedString(const ui::AttributedString& s);
    ui::AttributedString withLabelAttributes(ui::AttributedString s) const;

    ui::AttributedString textStorage_;
    ui::Size containerSize_;
};
