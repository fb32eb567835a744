/*
 * Shows a dark strip with a streamer's icon, name and "正在直播" line that slides in, rests, then
 * slides out and removes itself. getSubscribeViewWithModel fills the views and slides the strip to
 * x = 0 over 3 s. Four seconds later animationComplete runs slideOut, which moves it off the left
 * edge over 3 s and removes it. A left swipe ends the rest early, while a tap only calls
 * subscribleAction. The shared alive_ flag and the leaving_ flag stop late callbacks from acting
 * on a destroyed or already-departing strip.
 */
#include "roompanels/SubscribView.h"

#include "platform/base/RunLoop.h"
#include "roompanels/SubscribleModel.h"

namespace {
// kSlide is the duration of each slide and kRest the seconds spent at rest; kRestCall names the
// delayed perform that ends the rest.
constexpr double kSlide = 3.0, kRest = 4.0;
constexpr const char* kRestCall = "animationComplete";
} // namespace

SubscribView::SubscribView(const ui::Rect& frame) : ui::View(frame) {
    double W = frame.width(), H = frame.height();
    setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.7));
    // Example with H = 60: the icon sits at y 10, the name row covers y 10–30, and the live row
    // covers y 30–50. Text starts 50 pt from the left, and the live title starts at 74.
    iconImage = std::make_shared<ui::ImageView>(ui::Rect{5, (H - 40) / 2, 40, 40});
    iconImage->setImage(ui::Image::named("zeririro_user_logo"));
    iconImage->layer().cornerRadius = 20;
    iconImage->setClipsToBounds(true);
    iconImage->setUserInteractionEnabled(true);
    addSubview(iconImage);
    double left = iconImage->frame().maxX() + 5;
    messageLabel = std::make_shared<ui::Label>(ui::Rect{left, iconImage->frame().y(), W - left - 5, 20});
    messageLabel->setTextColor(ui::Color::white());
    messageLabel->setFont(ui::Font::system(12));
    addSubview(messageLabel);
    isliveImage = std::make_shared<ui::ImageView>(ui::Rect{left, iconImage->frame().maxY() - 20, 20, 20});
    isliveImage->setUserInteractionEnabled(true);
    addSubview(isliveImage);
    double titleLeft = isliveImage->frame().maxX() + 4;
    isliveTitle = std::make_shared<ui::Label>(ui::Rect{titleLeft, isliveImage->frame().y(), W - titleLeft - 5, 20});
    isliveTitle->setTextColor(ui::Color::rgb(255, 57, 34));
    isliveTitle->setFont(ui::Font::system(12));
    addSubview(isliveTitle);

    // Both recognizers cover the whole strip, so a tap or a left swipe anywhere counts.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &SubscribView::tapAction);
    addGestureRecognizer(tap);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(ui::SwipeDirectionLeft);
    swipe->addTarget(this, &SubscribView::swipAction);
    addGestureRecognizer(swipe);
}

// The flag is cleared before the performs are cancelled, so any block that already captured alive_
// sees false and returns.
SubscribView::~SubscribView() {
    *alive_ = false;
    base::RunLoop::main().cancelAllPerforms(this);
}

void SubscribView::getSubscribeViewWithModel(const std::shared_ptr<SubscribleModel>& model) {
    // A null model leaves the name blank; a null model or an empty icon address falls back to the
    // default logo.
    messageLabel->setText(model ? model->anchorName : std::string());
    isliveTitle->setText("正在直播");
    isliveImage->setImage(ui::Image::named("playing"));
    if (model && !model->icon.empty()) iconImage->setImageWithUrl(model->icon, ui::Image::named("zeririro_user_logo"));
    else iconImage->setImage(ui::Image::named("zeririro_user_logo"));

    // Only x changes, to 0; y and size stay as the caller set them, so the start position decides
    // where the slide comes from.
    ui::Rect f = frame();
    auto alive = alive_;
    ui::View::animate(kSlide, [this, f] { setFrame({0, f.y(), f.width(), f.height()}); },
                      [alive, this](bool) {
                          // Skips the rest timer if the view is gone or a swipe began slide-out
                          // during the slide-in.
                          if (!*alive || leaving_) return;
                          base::RunLoop::main().performAfterDelay(this, kRestCall, kRest, [alive, this] {
                              if (*alive) animationComplete();
                          });
                      });
}

// subscribleAction is optional; when it is unset a tap does nothing.
void SubscribView::tapAction() {
    // The banner goes on with its cycle.
    if (subscribleAction) subscribleAction();
}

// A swipe and the end of the rest lead to the same one-time slide-out.
void SubscribView::swipAction() { slideOut(); }

void SubscribView::animationComplete() { slideOut(); }

void SubscribView::slideOut() {
    // leaving_ makes slide-out happen once; a second swipe or a late timer returns here.
    if (leaving_) return;
    leaving_ = true;
    // Cancels a pending rest timer so it cannot fire after a swipe has started the exit.
    base::RunLoop::main().cancelAllPerforms(this);
    // Holds a strong reference until the completion removes the view; the cast relies on self()
    // being this SubscribView.
    auto keep = std::static_pointer_cast<SubscribView>(self());
    ui::Rect f = frame();
    ui::View::animate(kSlide, [keep, f] { keep->setFrame({-f.width(), f.y(), f.width(), f.height()}); },
                      [keep](bool) { keep->removeFromSuperview(); });
}
