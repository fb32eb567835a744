/*
 * Declares the placeholder text view. The placeholder text and colour are stored here and copied
 * into the label, and the text and font setters are overridden so the label stays in step.
 */
#pragma once
// A text view with a placeholder label that shows exactly while the text is empty.
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

#include <memory>
#include <string>

class JTextView : public ui::TextView {
public:
    explicit JTextView(const ui::Rect& frame = {});
    ~JTextView() override;

    void setPlacehoder(const std::string& placeholder);
    const std::string& placehoder() const { return placehoder_; }
    void setPlacehoderColor(const ui::Color& color);
    const ui::Color& placehoderColor() const { return placehoderColor_; }
    // The view owns the label; the raw pointer stays valid only while the view lives.
    ui::Label* placehoderLabel() const { return placehoderLabel_.get(); }

    void setText(const std::string& text) override;
    void setAttributedText(const ui::AttributedString& text) override;
    void setFont(const ui::Font& font) override;
    void layoutSubviews() override;
    void textDidChange();

private:
    std::string placehoder_;
    // This starts as white and is applied to the label in the constructor.
    ui::Color placehoderColor_ = ui::Color::white();
    std::shared_ptr<ui::Label> placehoderLabel_;
};
