/*
 * Shows a full-size, clear overlay holding a rounded black panel with a 37-point spinner square
 * and a multi-line label. layoutSubviews sizes the panel around the text and, in progress mode,
 * the spinner, then centres it with yOffset added. show lays the hint out and fades it in. hide
 * fades it out once, cancels any pending delayed hide and removes the view when
 * removeFromSuperViewOnHide is set.
 */
#include "app/AppHintView.h"

#include "platform/base/RunLoop.h"

#include <algorithm>

std::shared_ptr<AppHintView> AppHintView::showHUDAddedTo(const std::shared_ptr<ui::View>& view, bool animated)
{
    // A null view gets no hint.
    if (!view) return nullptr;
    // Taking the view's bounds, the overlay covers the whole view and resizes with it.
    auto hint = std::make_shared<AppHintView>(view->bounds());
    view->addSubview(hint);
    hint->show(animated);
    return hint;
}

AppHintView::AppHintView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    panel_ = ui::View::make();
    panel_->layer().cornerRadius = 10;
    panel_->setBackgroundColor(ui::Color::black().withAlpha(opacity_));
    addSubview(panel_);
    spinner_ = ui::View::make(ui::Rect(0, 0, 37, 37));
    spinner_->setAccessibilityIdentifier("hint-spinner");
    panel_->addSubview(spinner_);
    label_ = ui::View::make<ui::Label>();
    label_->setFont(ui::Font::boldSystem(16));
    label_->setTextColor(ui::Color::white());
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setNumberOfLines(0);
    panel_->addSubview(label_);
}

void AppHintView::setMode(Mode m)
{
    mode_ = m;
    // Text mode hides the spinner, and layoutSubviews leaves room for it only in Indeterminate
    // mode.
    spinner_->setHidden(m == Mode::Text);
    setNeedsLayout();
}

void AppHintView::setLabelText(const std::string& text)
{
    label_->setText(text);
    setNeedsLayout();
}

void AppHintView::setOpacity(double o)
{
    opacity_ = o;
    panel_->setBackgroundColor(ui::Color::black().withAlpha(o));
}

void AppHintView::layoutSubviews()
{
    // The text is capped at the view's width less four margins, two outside the panel and two
    // inside: a width of 320 with margin 20 allows 240.
    double maxWidth = std::max(0.0, width() - 4 * margin_);
    // Empty text takes no space at all.
    ui::Size text = label_->text().empty() ? ui::Size{} : label_->sizeThatFits({maxWidth, 0});
    double contentW = text.width, contentH = text.height;
    if (mode_ == Mode::Indeterminate) {
        contentW = std::max(contentW, 37.0);
        // The 4-point gap is added only when there is text. With 100×20 text, the content is
        // 100×61 and the panel is 140×101.
        contentH += 37 + (text.height > 0 ? 4 : 0);
    }
    double w = contentW + 2 * margin_, h = contentH + 2 * margin_;
    panel_->setFrame(ui::Rect((width() - w) / 2, (height() - h) / 2 + yOffset_, w, h));
    double y = margin_;
    if (mode_ == Mode::Indeterminate) {
        spinner_->setFrame(ui::Rect((w - 37) / 2, y, 37, 37));
        y += 37 + 4;
    }
    label_->setFrame(ui::Rect((w - text.width) / 2, y, text.width, text.height));
}

void AppHintView::show(bool animated)
{
    // Clearing the flag lets a later hide run again.
    hiddenByHint_ = false;
    // The panel gets its frame at once, before any fade starts.
    layoutSubviews();
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    auto self_ = self();
    // The block holds the view strongly, so it lives through the fade.
    ui::View::animate(kAnimationDuration, [self_] { self_->setAlpha(1); });
}

void AppHintView::hide(bool animated)
{
    // Repeated hides do nothing until the next show.
    if (hiddenByHint_) return;
    hiddenByHint_ = true;
    // Drops a hide scheduled by hide(animated, afterDelay), which is registered under the same
    // target and name.
    base::RunLoop::main().cancelPerform(this, "hideHint");
    auto self_ = std::static_pointer_cast<AppHintView>(self());
    auto done = [self_](bool) {
        if (self_->removeFromSuperViewOnHide) self_->removeFromSuperview();
    };
    if (!animated) {
        setAlpha(0);
        // With no animation, the removal happens at once.
        done(true);
        return;
    }
    ui::View::animate(kAnimationDuration, [self_] { self_->setAlpha(0); }, done);
}

void AppHintView::hide(bool animated, double afterDelay)
{
    // Held weakly, so a pending hide does not keep a removed hint alive; if the hint is gone,
    // nothing runs.
    std::weak_ptr<ui::View> weak = self();
    base::RunLoop::main().performAfterDelay(this, "hideHint", afterDelay, [weak, animated] {
        if (auto v = weak.lock()) std::static_pointer_cast<AppHintView>(v)->hide(animated);
    });
}

void AppHintView::describeDetails(std::string& out) const
{
    out += " hint=\"" + label_->text() + "\"";
    // Indeterminate mode is reported as progress.
    out += mode_ == Mode::Text ? " mode=text" : " mode=progress";
}
