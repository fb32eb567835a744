/*
 * Implements the text field's editing. A tap makes it first responder, and each first-responder
 * transition asks the delegate before changing state, then reports through the delegate, control
 * events and a notification, in that order. Keystrokes arrive through the TextInput methods and
 * all end in replace, which edits text_ in place and keeps length_ in UTF-16 units through
 * TextMetrics. editing_ is the state the rest hangs on: edits are refused without it, and it
 * decides which side views layoutSubviews shows.
 */
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"

#include "platform/base/NotificationCenter.h"

namespace ui {

const char* const TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
const char* const TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
const char* const TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

TextField::TextField() = default;
TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& t) {
    text_ = t;
    // Counted over the raw bytes with each malformed byte as one unit, which is what cleaning
    // later turns it into (one U+FFFD), so length_ stays right when replace cleans the text.
    length_ = TextMetrics::utf16Length(t);
    wellFormed_ = false;
}

void TextField::clearText() {
    text_.clear();
    length_ = 0;
    wellFormed_ = true;
}

void TextField::setLeftView(const View::Ptr& v) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = v;
    if (v) addSubview(v);
    setNeedsLayout();
}

void TextField::setRightView(const View::Ptr& v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = v;
    if (v) addSubview(v);
    setNeedsLayout();
}

// Never, and any other value, hide the side view.
bool TextField::sideViewShown(TextFieldViewMode m) const {
    switch (m) {
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    default: return false;
    }
}

void TextField::layoutSubviews() {
    if (leftView_) {
        leftView_->setHidden(!sideViewShown(leftViewMode_));
        Rect f = leftView_->frame();
        // Keeps the view's own size and centres it vertically: a 20-high view in a 44-high field
        // sits at y 12.
        leftView_->setFrame({0, (height() - f.height()) / 2, f.width(), f.height()});
    }
    if (rightView_) {
        rightView_->setHidden(!sideViewShown(rightViewMode_));
        Rect f = rightView_->frame();
        rightView_->setFrame({width() - f.width(), (height() - f.height()) / 2, f.width(), f.height()});
    }
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate is asked before Control::becomeFirstResponder, so a refusal leaves the
    // responder untouched.
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate_.get())
        if (!d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    // Clearing through clearText sends no editing-changed event and asks the delegate nothing.
    if (clearsOnBeginEditing_) clearText();
    // Side-view visibility depends on editing_, so layout is redone.
    setNeedsLayout();
    if (auto d = delegate_.get()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidBeginEditingNotification, {}, this);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate_.get())
        if (!d->textFieldShouldEndEditing(*this)) return false;
    if (!Control::resignFirstResponder()) return false;
    editing_ = false;
    setNeedsLayout();
    if (auto d = delegate_.get()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidEndEditingNotification, {}, this);
    return true;
}

bool TextField::replace(base::Range r, const std::string& replacement) {
    if (!editing_) return false;
    if (auto d = delegate_.get())
        if (!d->shouldChangeCharactersInRange(*this, r, replacement)) return false;
    // In place, from the end the edit is at: typing and pasting cost what they add, however long the text.
    if (!wellFormed_) {
        text_ = TextMetrics::wellFormed(text_);
        wellFormed_ = true;
    }
    TextMetrics::replace(text_, length_, r, replacement);
    sendActionsForControlEvents(ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, {}, this);
    return true;
}

bool TextField::insertText(const std::string& text) {
    // The field keeps no caret, so typing always appends at the end.
    return replace({length_, 0}, text);
}

bool TextField::deleteBackward() {
    // One code point from the end: two units for a four-byte sequence, else one, so "a" followed
    // by U+1F600 (length 3) becomes replace({1, 2}, "").
    size_t n = TextMetrics::lastCharacterLength(text_);
    if (n == 0) return false;
    return replace({length_ - n, n}, "");
}

void TextField::pressReturn() {
    if (!editing_) return;
    // Whether the field resigns hangs only on there being did-end-on-exit actions, not on the
    // delegate's answer.
    if (auto d = delegate_.get()) d->textFieldShouldReturn(*this);
    // Targets of did-end-on-exit dismiss the keyboard, as on the phone.
    if (hasActions(ControlEventEditingDidEndOnExit)) {
        sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
        resignFirstResponder();
    }
}

bool TextField::pressClear() {
    if (auto d = delegate_.get())
        if (!d->textFieldShouldClear(*this)) return false;
    clearText();
    // Clearing while not editing is allowed, but reports no change.
    if (editing_) {
        sendActionsForControlEvents(ControlEventEditingChanged);
        base::NotificationCenter::defaultCenter().post(TextFieldTextDidChangeNotification, {}, this);
    }
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    // The base class runs first so its own touch handling completes; only a first touch that ended
    // inside starts editing.
    Control::touchesEnded(touches);
    if (isEnabled() && !touches.empty() && touchInside(touches.front())) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size) const {
    Size s = TextMetrics::size(text_.empty() ? placeholder_ : text_, font_);
    // An empty text with an empty placeholder measures 0 x 0, so the height is floored at one
    // line.
    return {s.width, std::max(s.height, font_.lineHeight())};
}

void TextField::describeDetails(std::string& out) const {
    // Secure text never shows in dumps.
    if (!text_.empty()) out += " text=\"" + (secure_ ? std::string(length_, '*') : text_) + "\"";
    if (!placeholder_.empty()) out += " placeholder=\"" + placeholder_ + "\"";
    if (editing_) out += " editing";
    Control::describeDetails(out);
}

} // namespace ui
