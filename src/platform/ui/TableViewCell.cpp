/*
 * Builds and lays out a table cell. The constructor makes a 320 by 44 white view whose content
 * view resizes with it. The text label, detail label and image view are made only when first asked
 * for, and each then adds itself to the content view and asks for layout. Selection and highlight
 * feed a single flag to the background views, so either state shows the selected background.
 * layoutSubviews first takes the accessory's space off the right edge, then places the image and
 * labels in the rest of the content view according to the cell style.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(reuseIdentifier) {
    setBackgroundColor(Color::white());
    // The content view starts at the cell's bounds, and the autoresizing mask keeps it filling the
    // cell until layoutSubviews narrows it for an accessory.
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

Label* TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(Font::system(18));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_.get();
}

Label* TableViewCell::detailTextLabel() {
    // Default-style cells never get a detail label: every call answers null, and layoutSubviews
    // then gives the text label the full width.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        // Subtitle detail text is smaller (12) because it sits under the title; Value1 detail is
        // grey, and the other styles use black.
        detailTextLabel_->setFont(Font::system(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Value1 ? Color(142, 142, 147) : Color::black());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_.get();
}

ImageView* TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 puts the image view first among the content view's subviews, ahead of any labels
        // added earlier.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_.get();
}

void TableViewCell::setAccessoryView(const View::Ptr& v) {
    // The old accessory leaves the cell before the new one is added, so the cell holds at most one
    // accessory view as a subview.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = v;
    if (v) addSubview(v);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(const View::Ptr& v) { backgrounds_.setBackground(*this, v); }

void TableViewCell::setSelectedBackgroundView(const View::Ptr& v) {
    // Passing the current state lets a view set while the cell is selected or highlighted show at
    // once.
    backgrounds_.setSelectedBackground(*this, v, selected_ || highlighted_);
}

void TableViewCell::setSelected(bool s, bool) {
    selected_ = s;
    backgrounds_.show(selected_ || highlighted_);
}

void TableViewCell::setHighlighted(bool h, bool) {
    highlighted_ = h;
    backgrounds_.show(selected_ || highlighted_);
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double accessoryW = 0;
    if (accessoryView_) {
        Rect af = accessoryView_->frame();
        // The accessory keeps its own size and sits 15 points in from the right, centred
        // vertically; for example, a 20-wide view in a 320-wide cell lands at x 285 and takes 35
        // from the content view.
        accessoryW = af.width() + 15;
        accessoryView_->setFrame({b.width() - af.width() - 15, (b.height() - af.height()) / 2, af.width(), af.height()});
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        // A type with no view still reserves 33 points for its glyph.
        accessoryW = 33;
    }
    contentView_->setFrame({0, 0, b.width() - accessoryW, b.height()});
    backgrounds_.layout(b);
    Rect c = contentView_->bounds();
    double x = 15;
    if (imageView_ && !imageView_->image().isNull()) {
        Size is = imageView_->image().size;
        imageView_->setFrame({15, (c.height() - is.height) / 2, is.width, is.height});
        // Text starts 15 points after the image, so a 40-wide image moves it from x 15 to x 70.
        x = 15 + is.width + 15;
    }
    // Clamped at zero so a narrow cell never gives a label a negative width; with no image and a
    // 285-wide content view, w is 255.
    double w = std::max(0.0, c.width() - x - 15);
    bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
    if (textLabel_) {
        // With Subtitle and a detail, the title takes the line just above the vertical middle and
        // the detail the line starting there; with Value1 and a detail, the title takes the left
        // half.
        if (style_ == TableViewCellStyle::Subtitle && hasDetail)
            textLabel_->setFrame({x, c.height() / 2 - textLabel_->font().lineHeight(), w, textLabel_->font().lineHeight()});
        else if (style_ == TableViewCellStyle::Value1 && hasDetail)
            textLabel_->setFrame({x, 0, w / 2, c.height()});
        else textLabel_->setFrame({x, 0, w, c.height()});
    }
    if (detailTextLabel_) {
        double lh = detailTextLabel_->font().lineHeight();
        if (style_ == TableViewCellStyle::Subtitle) detailTextLabel_->setFrame({x, c.height() / 2, w, lh});
        else {
            // Every style other than Subtitle puts the detail right-aligned in the right half, on
            // the same row as the text label.
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
            detailTextLabel_->setFrame({x + w / 2, 0, w / 2, c.height()});
        }
    }
}

void TableViewCell::describeDetails(std::string& out) const {
    if (!reuseIdentifier_.empty()) out += " reuse=" + reuseIdentifier_;
    if (selected_) out += " selected";
}

} // namespace ui
