/*
 * Declares the single-line text field and its delegate. TextFieldDelegate answers every question
 * yes and ignores every report unless overridden; TextField consults it through a weak reference
 * checked for null at each use. TextField is both a Control, which carries target-action events,
 * and a TextInput, through which the keyboard types. Most members are stored appearance and
 * keyboard settings, while text_, length_, wellFormed_ and editing_ are the state the editing code
 * keeps in step.
 */
#pragma once
// A one-line text field: text, placeholder, secure entry, keyboard and return key, side views, and the
// delegate's editing questions.
#include "platform/base/Utf16.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

namespace ui {

// Forward declared because the delegate's methods take the field by reference.
class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// Decides when a side view shows: Never hides it, WhileEditing and UnlessEditing follow editing_,
// Always shows it.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // A false answer makes becomeFirstResponder return false and the field stays unedited.
    virtual bool textFieldShouldBeginEditing(TextField& f) { return true; }
    virtual void textFieldDidBeginEditing(TextField& f) {}
    // A false answer keeps the field first responder and editing.
    virtual bool textFieldShouldEndEditing(TextField& f) { return true; }
    virtual void textFieldDidEndEditing(TextField& f) {}
    // range in UTF-16 units of the current text; replacement empty for a deletion.
    virtual bool shouldChangeCharactersInRange(TextField& f, base::Range range, const std::string& replacement) {
        return true;
    }
    // A false answer makes pressClear return false with the text kept.
    virtual bool textFieldShouldClear(TextField& f) { return true; }
    virtual bool textFieldShouldReturn(TextField& f) { return true; }
};

class TextField : public Control, public TextInput {
public:
    TextField();
    explicit TextField(const Rect& frame);

    // The bytes as given; until the first edit they may hold malformed UTF-8.
    const std::string& text() const { return text_; }
    // Set by code: no delegate questions, no editing-changed event.
    void setText(const std::string& t);
    const std::string& placeholder() const { return placeholder_; }
    // sizeThatFits measures the placeholder in place of an empty text.
    void setPlaceholder(const std::string& p) { placeholder_ = p; }
    const Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& c) { placeholderColor_ = c; }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    // When set, describeDetails prints asterisks instead of the text.
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool s) { secure_ = s; }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType k) { keyboardType_ = k; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType r) { returnKeyType_ = r; }
    AutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(AutocorrectionType a) { autocorrection_ = a; }
    AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(AutocapitalizationType a) { autocapitalization_ = a; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool e) { enablesReturnKeyAutomatically_ = e; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    // Stored only; unlike the side-view modes, setting it requests no layout.
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    // When set, becomeFirstResponder empties the text without a change event.
    void setClearsOnBeginEditing(bool c) { clearsOnBeginEditing_ = c; }
    View* leftView() const { return leftView_.get(); }
    void setLeftView(const View::Ptr& v);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    // Layout is requested because layoutSubviews applies the mode.
    void setLeftViewMode(TextFieldViewMode m) { leftViewMode_ = m; setNeedsLayout(); }
    View* rightView() const { return rightView_.get(); }
    void setRightView(const View::Ptr& v);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightViewMode_ = m; setNeedsLayout(); }
    View* inputAccessoryView() const { return inputAccessoryView_.get(); }
    void setInputAccessoryView(const View::Ptr& v) { inputAccessoryView_ = v; }
    View* inputView() const { return inputView_.get(); }
    void setInputView(const View::Ptr& v) { inputView_ = v; }

    void setDelegate(Weak<TextFieldDelegate> d) { delegate_ = d; }
    TextFieldDelegate* delegate() const { return delegate_.get(); }

    bool isEditing() const { return editing_; }
    // A disabled field can neither become first responder nor be tapped into editing.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool insertText(const std::string& text) override;
    bool deleteBackward() override;
    void pressReturn() override;
    // The clear button.
    bool pressClear();

    // A tap puts the caret in the field.
    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void describeDetails(std::string& out) const override;

private:
    // The one path every keyboard edit takes; refused when not editing or when the delegate says
    // no.
    bool replace(base::Range r, const std::string& replacement);
    // Empties the text and what is kept about it, together.
    void clearText();
    bool sideViewShown(TextFieldViewMode m) const;

    std::string text_, placeholder_;
    size_t length_ = 0;       // of text_, in UTF-16 units
    bool wellFormed_ = true;  // no malformed UTF-8 in text_; text set by code is cleaned at its first edit
    Color placeholderColor_{199, 199, 205, 1};
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    // editing_ is true from a successful becomeFirstResponder until a successful
    // resignFirstResponder.
    bool secure_ = false, editing_ = false, clearsOnBeginEditing_ = false, enablesReturnKeyAutomatically_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    AutocorrectionType autocorrection_ = AutocorrectionType::Default;
    AutocapitalizationType autocapitalization_ = AutocapitalizationType::Sentences;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never, rightViewMode_ = TextFieldViewMode::Never;
    // leftView_ and rightView_ are also subviews while set; the two input views are only stored.
    View::Ptr leftView_, rightView_, inputAccessoryView_, inputView_;
    Weak<TextFieldDelegate> delegate_;
};

} // namespace ui
