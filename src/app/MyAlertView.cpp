/*
 * Builds the alert as a full-window overlay holding a white panel and a picture, using one of two
 * layouts. A non-empty cancel title gives a fixed 250×150 panel with two buttons and the wide
 * invitation picture. An empty one gives a 160-high panel three quarters of the window wide, with
 * one button and the small reward picture. show() adds the overlay to the key window and pops it
 * in, hide() fades it out and removes it, and each button tap sends its tag to the delegate.
 */
#include "app/MyAlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

const ui::Color kOrange = ui::Color::rgb(255, 168, 0);

ui::Size keyWindowSize()
{
    // Without a key window the main screen's size is used instead.
    if (auto window = ui::Application::shared().keyWindow()) return window->bounds().size;
    auto& screen = ui::Screen::mainScreen();
    return {screen.width(), screen.height()};
}

} // namespace

MyAlertView::MyAlertView(const std::string& message, ui::Weak<MyAlertViewDelegate> delegate,
                         const std::string& cancelButtonTitle, const std::string& otherButtonTitle)
    : delegate_(delegate)
{
    const ui::Size window = keyWindowSize();
    const double ws = window.width, hs = window.height;
    const bool withCancel = !cancelButtonTitle.empty();
    // The overlay covers the whole window and starts invisible; show() fades it in.
    setFrame(ui::Rect(0, 0, ws, hs));
    setAlpha(0);

    panel_ = ui::View::make();
    panel_->setBackgroundColor(ui::Color::white());
    panel_->layer().cornerRadius = 5;
    panel_->setClipsToBounds(true);
    // On a 320×568 window the two-button panel sits at (35, 209). The one-button panel sits at x
    // 40, 240 wide and y 204.
    if (withCancel)
        panel_->setFrame(ui::Rect((ws - 250) / 2, (hs - 150) / 2, 250, 150));
    else
        panel_->setFrame(ui::Rect(ws / 8, (hs - 160) / 2, ws * 3 / 4, 160));
    // The panel width sets the widths in the one-button layout.
    const double pw = panel_->frame().width();

    messageLabel_ = ui::View::make<ui::Label>();
    messageLabel_->setTextColor(ui::Color::rgb(198, 40, 40));
    messageLabel_->setTextAlignment(ui::TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(message);
    if (withCancel) {
        messageLabel_->setFrame(ui::Rect(10, 26, 230, 58));
        messageLabel_->setFont(ui::Font::boldSystem(18));
    } else {
        messageLabel_->setFrame(ui::Rect(10, 20, pw - 20, 74));
        // Windows up to 568 points high get 15-point text; taller ones get 16.
        messageLabel_->setFont(ui::Font::system(hs <= 568 ? 15 : 16));
    }
    panel_->addSubview(messageLabel_);

    line_ = ui::View::make();
    line_->setBackgroundColor(ui::Color::rgb(255, 197, 197));
    // The line goes below the message. In the two-button layout it is 6 points lower and inset:
    // message bottom 26+58=84, so the line is at 90. In the one-button layout it runs across the
    // panel at the message bottom, 20+74=94.
    const double messageBottom = messageLabel_->frame().maxY();
    if (withCancel)
        line_->setFrame(ui::Rect(10, messageBottom + 6, 230, 0.5));
    else
        line_->setFrame(ui::Rect(0, messageBottom, pw, 0.5));
    panel_->addSubview(line_);

    // Buttons sit 14 points below the line in the two-button layout and 17 in the one-button
    // layout.
    const double lineBottom = line_->frame().maxY();
    if (withCancel) {
        // Cancel is made first, so it comes first in buttons() and has tag 0; the other button has
        // tag 1. The tag is what the delegate receives.
        auto cancel = makeButton(cancelButtonTitle, ui::Color::rgb(165, 165, 165), 15, 0);
        cancel->setFrame(ui::Rect(20, lineBottom + 14, 95, 32));
        auto other = makeButton(otherButtonTitle, kOrange, 16, 1);
        // The two 95-wide buttons at x 20 and 135 leave 20 points on each side of the 250 panel,
        // with a 20-point gap between them.
        other->setFrame(ui::Rect(20 + 115, lineBottom + 14, 95, 32));
    } else {
        auto other = makeButton(otherButtonTitle, kOrange, 17, 1);
        // A 32.5-point margin on each side centres the single button; the 65 subtracted is both
        // margins together.
        other->setFrame(ui::Rect(32.5, lineBottom + 17, pw - 65, 32));
    }

    if (withCancel) {
        picture_ = std::make_shared<ui::ImageView>(ui::Image::named("invite_image"));
        // The height follows the window width: 320 gives 154. The panel top is hs/2−75, so the
        // picture's bottom reaches 34 points into the panel. On 320×568 the picture spans y 89 to
        // 243 against a panel top of 209.
        const double height = ws * 0.48125;
        picture_->setFrame(ui::Rect(0, hs / 2 - 75 - height + 34, ws, height));
    } else {
        picture_ = std::make_shared<ui::ImageView>(ui::Image::named("invite_reward"));
        // The 164×34 picture is centred across the window. Its y is the panel top (hs/2−80) minus
        // 34 plus 17, so it straddles the panel's top edge by half its height.
        picture_->setFrame(ui::Rect((ws - 164) / 2, hs / 2 - 80 - 34 + 17, 164, 34));
    }
    addSubview(panel_);
    // The picture is added after the panel so it draws over the panel's edge.
    addSubview(picture_);
}

std::shared_ptr<MyAlertView> MyAlertView::initWithMessage(const std::string& message,
                                                          ui::Weak<MyAlertViewDelegate> delegate,
                                                          const std::string& cancelButtonTitle,
                                                          const std::string& otherButtonTitle)
{
    return std::make_shared<MyAlertView>(message, delegate, cancelButtonTitle, otherButtonTitle);
}

std::shared_ptr<ui::Button> MyAlertView::makeButton(const std::string& title, const ui::Color& background,
                                                    double fontSize, int tag)
{
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::system(fontSize));
    button->setBackgroundColor(background);
    button->layer().cornerRadius = 5;
    button->setTag(tag);
    button->addTarget(this, &MyAlertView::buttonAction, ui::ControlEventTouchUpInside);
    // Every button goes into the panel and into buttons_ in the order it was made, with this view
    // as its touch target.
    panel_->addSubview(button);
    buttons_.push_back(button);
    return button;
}

void MyAlertView::show()
{
    auto window = ui::Application::shared().keyWindow();
    // With no key window nothing happens, and a pending hide is not cancelled.
    if (!window) return;
    // Clearing the flag makes a fade started by hide() skip its removal.
    hiding_ = false;
    window->addSubview(self());
    setTransform(ui::AffineTransform::makeScale(0.4, 0.4));
    // The completion holds only a weak reference, so it does nothing if the view is already gone.
    // The scale jumps from 120% to identity without animating.
    std::weak_ptr<ui::View> weakSelf = self();
    ui::View::animate(
        0.2,
        [this] {
            setAlpha(1);
            setTransform(ui::AffineTransform::makeScale(1.2, 1.2));
        },
        [weakSelf](bool) {
            if (auto view = weakSelf.lock()) view->setTransform(ui::AffineTransform::identity());
        });
}

void MyAlertView::hide()
{
    // Further calls during a fade are ignored, so only one fade and removal runs.
    if (hiding_) return;
    hiding_ = true;
    // The strong reference keeps the alert alive until the fade's completion decides whether to
    // remove it.
    auto keep = std::static_pointer_cast<MyAlertView>(self());
    ui::View::animate(
        0.2, [this] { setAlpha(0); },
        [keep](bool) {
            // A show() during the fade keeps it on screen.
            if (keep->hiding_) keep->removeFromSuperview();
        });
}

void MyAlertView::buttonAction(ui::Control& sender)
{
    // The delegate is held weakly, so a tap after it is gone does nothing. The alert doesn't hide
    // itself on a tap.
    if (auto d = delegate_.get()) d->myAlertView(*this, sender.tag());
}
