/*
 * Sets up a black text view with centred white text and puts a wrapping label over it as the
 * placeholder. textDidChange hides that label whenever the text isn't empty. It runs both from the
 * platform's text-change notification, for typing, and from the text setters, for changes made in
 * code. layoutSubviews sizes the label to the placeholder text.
 */
#include "app/JTextView.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextMetrics.h"

JTextView::JTextView(const ui::Rect& frame) : ui::TextView(frame)
{
    setBackgroundColor(ui::Color::black());
    setTextColor(ui::Color::white());
    setTextAlignment(ui::TextAlignment::Center);
    setTintColor(ui::Color::rgb(252, 92, 100));
    // The label must exist before the setFont call below, because the overridden setFont also sets
    // the label's font.
    placehoderLabel_ = ui::View::make<ui::Label>();
    placehoderLabel_->setNumberOfLines(0);
    placehoderLabel_->setTextAlignment(ui::TextAlignment::Center);
    // This is the default colour held in the member, white unless changed later.
    placehoderLabel_->setTextColor(placehoderColor_);
    addSubview(placehoderLabel_);
    setFont(ui::Font::system(18));
    // The observer acts only while the life token is alive and only for notifications whose object
    // is this view, so edits in other text views are ignored.
    auto token = lifeToken();
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::TextViewTextDidChangeNotification, [this, token](const base::Notification& note) {
            if (!token.expired() && note.object == static_cast<const ui::TextView*>(this)) textDidChange();
        });
}

// The observer is removed here so the notification centre no longer holds a callback into a
// destroyed view.
JTextView::~JTextView() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void JTextView::setPlacehoder(const std::string& placeholder)
{
    placehoder_ = placeholder;
    placehoderLabel_->setText(placeholder);
    // A new placeholder can need a different label height, so layout runs again.
    setNeedsLayout();
}

void JTextView::setPlacehoderColor(const ui::Color& color)
{
    placehoderColor_ = color;
    placehoderLabel_->setTextColor(color);
}

void JTextView::setText(const std::string& text)
{
    ui::TextView::setText(text);
    // Changing the text in code also updates the placeholder's visibility, not just typing.
    textDidChange();
}

void JTextView::setAttributedText(const ui::AttributedString& text)
{
    ui::TextView::setAttributedText(text);
    textDidChange();
}

void JTextView::setFont(const ui::Font& font)
{
    ui::TextView::setFont(font);
    placehoderLabel_->setFont(font);
    // The label's height depends on the font, so layout is redone.
    setNeedsLayout();
}

void JTextView::layoutSubviews()
{
    ui::TextView::layoutSubviews();
    // The label keeps a 5-point margin on each side and sits 8 points down. A 300-wide view gives
    // a 290-wide label at (5, 8), as tall as the placeholder wrapped at that width.
    double w = width() - 10;
    double h = ui::TextMetrics::size(placehoder_, placehoderLabel_->font(), {w, 0}).height;
    placehoderLabel_->setFrame(ui::Rect(5, 8, w, h));
}

// The placeholder shows exactly when the text is empty.
void JTextView::textDidChange() { placehoderLabel_->setHidden(!text().empty()); }
