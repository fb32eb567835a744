/*
 * Declares a multi-line, scrollable text view and the delegate it consults while editing. TextView
 * is both a ScrollView and a TextInput: it keeps the UTF-8 text, its UTF-16 length, its selection
 * and its display settings, and answers the keyboard questions from stored fields. The delegate is
 * held weakly, and the same object also serves as the scroll view's delegate. Font and
 * text-container inset changes re-measure the content size at once; colour and alignment changes
 * do not.
 */
#pragma once
// A multi-line, scrollable text view. The return key types "\n" through the delegate's change question.
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

class TextView;

// Every should-question answers true by default and every notice does nothing, so a delegate
// overrides only the calls it cares about.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& t) { return true; }
    virtual void textViewDidBeginEditing(TextView& t) {}
    virtual bool textViewShouldEndEditing(TextView& t) { return true; }
    virtual void textViewDidEndEditing(TextView& t) {}
    virtual bool shouldChangeTextInRange(TextView& t, base::Range range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView& t) {}
    virtual void textViewDidChangeSelection(TextView& t) {}
};

class TextView : public ScrollView, public TextInput {
public:
    TextView();
    explicit TextView(const Rect& frame);

    const std::string& text() const { return text_; }
    // Set by code: no delegate calls.
    virtual void setText(const std::string& t);
    AttributedString attributedText() const;
    virtual void setAttributedText(const AttributedString& s);
    const Font& font() const { return font_; }
    // Re-measures because the font changes line heights and wrapping, unlike setTextColor and
    // setTextAlignment, which only store the value.
    virtual void setFont(const Font& f) { font_ = f; updateContentSize(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    // Keyboard type and return key type are stored settings reported through the TextInput
    // interface.
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    // Returns false for every text view; there is no setter.
    bool isSecureTextEntry() const override { return false; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool e) { enablesReturnKeyAutomatically_ = e; }
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(EdgeInsets e) { textContainerInset_ = e; updateContentSize(); }
    base::Range selectedRange() const { return selectedRange_; }
    void setSelectedRange(base::Range r);
    View* inputAccessoryView() const { return inputAccessoryView_.get(); }
    // The view shares ownership of the accessory view it is given.
    void setInputAccessoryView(const View::Ptr& v) { inputAccessoryView_ = v; }

    void setDelegate(Weak<TextViewDelegate> d) { delegate_ = d; }
    TextViewDelegate* delegate() const { return delegate_.get(); }
    // Hands the text view's delegate to ScrollView as its delegate, which works because
    // TextViewDelegate derives from ScrollViewDelegate.
    ScrollViewDelegate* scrollDelegate() const override { return delegate_.get(); }

    bool isEditing() const { return editing_; }
    // Only editable views can take the keyboard; a selectable but read-only view cannot become
    // first responder.
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    // Inserts a newline whatever returnKeyType_ is set to.
    void pressReturn() override { insertText("\n"); }

    void touchesEnded(const std::vector<Touch>& touches) override;
    Size sizeThatFits(Size size) const override;
    void describeDetails(std::string& out) const override;

private:
    bool replace(base::Range r, const std::string& replacement);
    // `appendedBytes`: the text only grew at its end by that many bytes, which alone are then measured.
    void updateContentSize(size_t appendedBytes = std::string::npos);
    void cleanText();

    std::string text_;
    size_t length_ = 0;       // of text_, in UTF-16 units
    bool wellFormed_ = true;  // no malformed UTF-8 in text_; text set by code is cleaned at its first edit
    std::optional<AttributedString> attributed_;
    // How the plain text wraps at its end, for the width and font it was measured with.
    TextWrap wrap_;
    std::optional<std::pair<double, Font>> wrapFor_;
    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true, selectable_ = true, editing_ = false, enablesReturnKeyAutomatically_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
    // Starts as an empty selection at offset 0.
    base::Range selectedRange_{0, 0};
    View::Ptr inputAccessoryView_;
    Weak<TextViewDelegate> delegate_;
};

} // namespace ui
