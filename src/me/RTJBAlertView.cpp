/*
 * Builds a modal alert. A half-transparent layer the size of the screen goes onto the key window
 * at construction. The alert itself is added to a superview by its owner and stays invisible until
 * show() fades and scales it in. A tap on that layer calls hide(), which only fades both out, and
 * both buttons report to the weak delegate.
 */
#include "me/RTJBAlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {
constexpr ui::Color kAlertRed{231, 49, 47};
}

RTJBAlertView::RTJBAlertView(const ui::Rect& frame) : ui::View(frame)
{
    auto& screen = ui::Screen::mainScreen();
    // The height is cut into quarters: the title takes the first, the message the middle two and
    // the recharge button the last. With a 280×200 frame, band is 50, the close button sits at
    // (240, 10), the message at y 50 with height 100, and the button is 112×35 at (84, 157.5).
    double w = frame.size.width, h = frame.size.height, band = h / 4;
    bg = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    bg->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    bg->setAlpha(0);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &RTJBAlertView::onTapBG);
    bg->addGestureRecognizer(tap);
    alertView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, w, h});
    alertView->setImage(ui::Image::named("alert_background"));
    alertView->setUserInteractionEnabled(true);
    addSubview(alertView);
    auto title = std::make_shared<ui::Label>(ui::Rect{0, 0, w, band});
    title->setText("兑换失败");
    title->setTextColor(ui::Color::white());
    title->setTextAlignment(ui::TextAlignment::Center);
    addSubview(title);
    buttonCancel = std::make_shared<ui::Button>(ui::Rect{w - 40, (band - 30) / 2, 30, 30});
    buttonCancel->setImage(ui::Image::named("btnClose20"));
    // Tags 100 (close) and 101 (recharge) are how the delegate tells the two buttons apart.
    buttonCancel->setTag(100);
    addSubview(buttonCancel);
    auto message = std::make_shared<ui::Label>(ui::Rect{0, band, w, h / 2});
    message->setText(std::string("您的晶币不足,") + "\n\n" + "请充值后再尝试兑换");
    message->setNumberOfLines(0);
    message->setTextAlignment(ui::TextAlignment::Center);
    message->setTextColor(kAlertRed);
    addSubview(message);
    double bw = w * 0.4, bh = band * 0.7;
    buttonRecharge = std::make_shared<ui::Button>(ui::Rect{(w - bw) / 2, band + h / 2 + (band - bh) / 2, bw, bh});
    buttonRecharge->setTitle("充 值");
    buttonRecharge->setTitleColor(kAlertRed);
    buttonRecharge->setBackgroundImage(ui::Image::named("btn_background"));
    buttonRecharge->setTag(101);
    addSubview(buttonRecharge);
    for (auto& b : {buttonCancel, buttonRecharge})
        b->addTarget(this, &RTJBAlertView::onClickButton, ui::ControlEventTouchUpInside);
    setAlpha(0);
    // Without a key window the dimming layer never gets a superview, and show() then skips raising
    // it.
    if (auto window = ui::Application::shared().keyWindow()) window->addSubview(bg);
}

// The dimming layer sits on the window rather than inside this view, so it would outlive the alert
// unless removed here.
RTJBAlertView::~RTJBAlertView() { bg->removeFromSuperview(); }

void RTJBAlertView::show()
{
    if (bg->superview()) bg->superview()->bringSubviewToFront(bg.get());
    if (superview()) superview()->bringSubviewToFront(this);
    setTransform(ui::AffineTransform::makeScale(0.4, 0.4));
    ui::View::animate(0.2, [this] {
        setAlpha(1);
        bg->setAlpha(1);
        setTransform(ui::AffineTransform::identity());
    });
}

void RTJBAlertView::hide()
{
    ui::View::animate(0.2, [this] {
        setAlpha(0);
        bg->setAlpha(0);
    });
}

void RTJBAlertView::onTapBG() { hide(); }

void RTJBAlertView::onClickButton(ui::Control& button)
{
    if (auto d = delegate.get()) d->rtJBAlertView(*this, static_cast<ui::Button&>(button));
}
