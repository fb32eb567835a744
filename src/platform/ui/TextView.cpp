/*
 * Implements the multi-line text view, a ScrollView whose content size follows its text. Text is
 * kept as text_ with its UTF-16 length_ and a selection, plus an optional attributed string that
 * any keyboard edit drops. Edits run through replace, which asks the delegate, edits in place
 * through TextMetrics, moves the caret after the inserted text and re-measures. Typing at the end
 * re-measures only the appended bytes from the saved wrap_, which holds for the width and font
 * recorded in wrapFor_.
 */
#include "platform/ui/TextView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

#include "platform/base/NotificationCenter.h"

namespace ui {

const char* const TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
const char* const TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
const char* const TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

TextView::TextView() : TextView(Rect{}) {}

TextView::TextView(const Rect& frame) : ScrollView(frame) { setBackgroundColor(Color::white()); }

void TextView::setText(const std::string& t) {
    text_ = t;
    length_ = TextMetrics::utf16Length(text_);
    wellFormed_ = false;
    attributed_.reset();
    // The caret goes to the end without the delegate hearing of the selection change.
    selectedRange_ = {length_, 0};
    updateContentSize();
}

AttributedString TextView::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font_;
    a.color = textColor_;
    return AttributedString(text_, a);
}

void TextView::setAttributedText(const AttributedString& s) {
    // Kept until the next edit or setText, and measured instead of text_ by updateContentSize and
    // sizeThatFits.
    attributed_ = s;
    text_ = s.string();
    length_ = s.length();
    wellFormed_ = false;
    selectedRange_ = {length_, 0};
    updateContentSize();
}

void TextView::setSelectedRange(base::Range r) {
    // Clamped into the text: length 5 with {7, 3} becomes {5, 0}. The delegate hears of every
    // call, changed or not.
    if (r.location > length_) r.location = length_;
    if (r.length > length_ - r.location) r.length = length_ - r.location;
    selectedRange_ = r;
    if (auto d = delegate_.get()) d->textViewDidChangeSelection(*this);
}

void TextView::cleanText() {
    // Cleaning leaves length_ right, since each malformed byte counted one unit and becomes one
    // U+FFFD.
    if (wellFormed_) return;
    text_ = TextMetrics::wellFormed(text_);
    wellFormed_ = true;
}

void TextView::updateContentSize(size_t appendedBytes) {
    // The width left for text inside the insets.
    double w = width() - textContainerInset_.left - textContainerInset_.right;
    double h = 0;
    if (attributed_) {
        // Forgets the plain-text wrap state so later plain measurement starts over.
        wrapFor_.reset();
        h = measureAttributed(*attributed_, font_, w).height;
    } else {
        // Typing at the end measures what was typed, not the whole text again.
        bool onward = appendedBytes <= text_.size() && wrapFor_ == std::pair{w, font_};
        std::string_view measured = onward ? std::string_view(text_).substr(text_.size() - appendedBytes) : text_;
        wrap_ = TextMetrics::wrap(measured, font_, w, onward ? wrap_ : TextWrap{});
        wrapFor_ = std::pair{w, font_};
        h = text_.empty() ? 0 : TextMetrics::height(wrap_, font_);
    }
    setContentSize({width(), h + textContainerInset_.top + textContainerInset_.bottom});
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate_.get())
        if (!d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    editing_ = true;
    if (auto d = delegate_.get()) d->textViewDidBeginEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, {}, this);
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate_.get())
        if (!d->textViewShouldEndEditing(*this)) return false;
    if (!ScrollView::resignFirstResponder()) return false;
    editing_ = false;
    if (auto d = delegate_.get()) d->textViewDidEndEditing(*this);
    base::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, {}, this);
    return true;
}

bool TextView::replace(base::Range r, const std::string& replacement) {
    if (!editing_) return false;
    if (auto d = delegate_.get())
        if (!d->shouldChangeTextInRange(*this, r, replacement)) return false;
    // In place, at the caret: an edit costs what it changes in the text.
    cleanText();
    size_t before = text_.size();
    auto [changed, added] = TextMetrics::replace(text_, length_, r, replacement);
    // Resuming the wrap needs a pure insertion ending at the new end of plain text; deletions,
    // replacements and edits of attributed text measure everything.
    bool atTheEnd = !attributed_ && changed.length == 0 && changed.location + added == length_;
    // Any edit drops the attributes, so attributedText rebuilds from the view's font and colour
    // afterwards.
    attributed_.reset();
    // The caret goes after what was inserted; the delegate is not told of this selection change.
    selectedRange_ = {changed.location + added, 0};
    updateContentSize(atTheEnd ? text_.size() - before : std::string::npos);
    if (auto d = delegate_.get()) d->textViewDidChange(*this);
    base::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, {}, this);
    return true;
}

bool TextView::insertText(const std::string& text) {
    // Typing replaces the selection, or inserts at the caret when it is empty.
    base::Range r = selectedRange_;
    if (r.location > length_) r = {length_, 0};
    return replace(r, text);
}

bool TextView::deleteBackward() {
    base::Range r = selectedRange_;
    if (r.location > length_) r = {length_, 0};
    if (r.length == 0) {
        if (r.location == 0) return false;
        // Cleaned first because byteOffset requires well-formed text.
        cleanText();
        std::string_view before(text_.data(), TextMetrics::byteOffset(text_, length_, r.location));
        // Measures the code point before the caret: caret 3 in "a", U+1F600, "b" gives 5 bytes
        // before it, n 2 and range {1, 2}.
        size_t n = TextMetrics::lastCharacterLength(before);
        r = {r.location - n, n};
    }
    return replace(r, "");
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    // An editable view takes a tap as the start of editing and does not pass it on to scrolling.
    if (editable_) becomeFirstResponder();
    else ScrollView::touchesEnded(touches);
}

Size TextView::sizeThatFits(Size size) const {
    double w = (size.width > 0 ? size.width : width()) - textContainerInset_.left - textContainerInset_.right;
    Size s = attributed_ ? measureAttributed(*attributed_, font_, w) : TextMetrics::size(text_, font_, {w, 0});
    // Empty text measures 0 high, so at least one line is given.
    if (s.height == 0) s.height = font_.lineHeight();
    return {size.width > 0 ? size.width : width(), s.height + textContainerInset_.top + textContainerInset_.bottom};
}

void TextView::describeDetails(std::string& out) const {
    out += " text=\"" + text_ + "\"";
    if (editing_) out += " editing";
}

} // namespace ui
