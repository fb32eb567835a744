/*
 * Builds and runs the full-screen settings sheet. The constructor stacks rows down a scroll view,
 * each placed from the previous separator's bottom. It restores the comment area, decoding mode
 * and sleep choice from defaults and the player, then slides the panel in. Controls find each
 * other by tag: sliders 1 and 2, mode buttons 10 and 11, area buttons 123 to 125. The sleep timer
 * turns slider steps 1 to 4 into 15-minute units, counts down once a second and tells the delegate
 * when it reaches zero.
 */
#include "legacyroom/FullScreenPopView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NumberFormatter.h"
#include "platform/ui/Screen.h"
#include "room/PlayManager.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Formats into 64 bytes; anything longer is cut off.
std::string format(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
// Truncates, so 0.567 shows as 56%.
std::string percent(double v) { return std::to_string(int(v * 100)) + "%"; }
base::UserDefaults& defaults() { return base::UserDefaults::standard(); }
} // namespace

std::shared_ptr<ui::Label> FullScreenPopView::title(const std::string& text, ui::Rect frame) {
    auto l = ui::View::make<ui::Label>(frame);
    l->setText(text);
    l->setTextColor(ui::Color::white());
    l->setFont(ui::Font::boldSystem(15));
    l->setTextAlignment(ui::TextAlignment::Left);
    actionSheetView->addSubview(l);
    return l;
}

std::shared_ptr<ui::View> FullScreenPopView::separator(double y, double h) {
    auto v = ui::View::make<ui::ImageView>(ui::Image::named("line_set"));
    // Spans the sheet width given to the constructor.
    v->setFrame({0, y, actionWidth_, h});
    actionSheetView->addSubview(v);
    return v;
}

FullScreenPopView::FullScreenPopView(double w, const base::Value& /*streamList*/, long /*defaultIndex*/)
    : actionWidth_(w) {
    double W = legacyroom::screenWidth(), H = legacyroom::screenHeight();
    setFrame({0, 0, W, H});
    setBackgroundColor(ui::Color::clear());
    // The tap covers the whole full-screen view; shouldReceiveTouch keeps it to touches outside
    // the panel.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &FullScreenPopView::tappedCancel);
    tap->setDelegate(this);
    addGestureRecognizer(tap);

    // The panel starts just off the right edge at x = W, and the constructor's last step animates
    // it to W − w.
    actionSheetView = ui::View::make<ui::ScrollView>(ui::Rect{W, 0, w, H});
    actionSheetView->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    actionSheetView->setDelegate(this);
    addSubview(actionSheetView);

    // Scrolling-comment area.
    auto areaTitle = title("弹幕位置", {10, 35, 60, 20});
    std::string bounds = defaults().stringForKey(kDanmuBoundsKey);
    // Stored "0" picks tag 123, "1" picks 124, and anything else, a missing value included, picks
    // 125.
    int chosen = bounds == "0" ? 123 : bounds == "1" ? 124 : 125;
    for (int i = 0; i < 3; ++i) {
        auto b = ui::Button::withType(ui::ButtonType::Custom);
        // Three buttons sit at x 80, 132 and 184, tagged 123 + i, and danmuFrame sends that tag
        // itself to the delegate.
        b->setFrame({80.0 + 52 * i, 30, 40, 30});
        b->setTag(123 + i);
        b->setImage(ui::Image::named(format("danmu%d", i)));
        b->setImage(ui::Image::named(format("danmus%d", i)), ui::ControlStateSelected);
        b->addTarget(this, &FullScreenPopView::danmuFrame, ui::ControlEventTouchUpInside);
        if (123 + i == chosen) {
            b->setSelected(true);
            selectButton = b;
        }
        actionSheetView->addSubview(b);
    }
    auto sep1 = separator(areaTitle->frame().maxY() + 20, 0.5);

    // Builds one row: a caption, a 0–1 slider tagged for later lookup, and a right-aligned percent
    // label stored in pct. It returns the caption so the next separator can go under it.
    auto sliderRow = [&](const std::string& caption, double top, int tag, std::shared_ptr<ui::Label>& pct,
                         void (FullScreenPopView::*action)(ui::Control&)) {
        auto t = title(caption, {10, top, 30, 20});
        auto s = ui::View::make<ui::Slider>(ui::Rect{t->frame().maxX() + 5, t->frame().maxY() - 15,
                                                     w - t->frame().maxX() - 45, 10});
        s->setMinimumValue(0);
        s->setMaximumValue(1);
        s->setTag(tag);
        s->addTarget(this, action, ui::ControlEventValueChanged);
        actionSheetView->addSubview(s);
        pct = ui::View::make<ui::Label>(ui::Rect{195, top, 40, 20});
        pct->setFont(ui::Font::boldSystem(14));
        pct->setTextColor(ui::Color::white());
        pct->setTextAlignment(ui::TextAlignment::Right);
        actionSheetView->addSubview(pct);
        return t;
    };
    // Tags 1 and 2 let setVolumValue and setLightValue find these sliders again.
    auto volTitle = sliderRow("音量", sep1->frame().maxY() + 20, 1, voiceTencet, &FullScreenPopView::volumAction);
    auto sep2 = separator(volTitle->frame().maxY() + 20, 1);
    auto lightTitle = sliderRow("亮度", sep2->frame().maxY() + 20, 2, lightTencet, &FullScreenPopView::lightAction);
    auto sep3 = separator(lightTitle->frame().maxY() + 20, 1);

    auto holder = ui::View::make(ui::Rect{10, sep3->frame().maxY() + 5, w - 10, 44});
    actionSheetView->addSubview(holder);
    auto modeTitle = ui::View::make<ui::Label>(ui::Rect{0, 0, (w - 10) * 2 / 3, 44});
    modeTitle->setText("播放模式");
    modeTitle->setTextColor(ui::Color::white());
    modeTitle->setFont(ui::Font::boldSystem(15));
    holder->addSubview(modeTitle);
    auto modeButton = [&](const std::string& text, int tag, double x, void (FullScreenPopView::*action)(ui::Control&)) {
        auto b = ui::Button::withType(ui::ButtonType::Custom);
        // The buttons sit on the sheet 62 below the separator, not inside holder, which only
        // carries the caption.
        b->setFrame({x, sep3->frame().maxY() + 62, w / 2 - 10, 20});
        b->setTag(tag);
        b->setTitle(text);
        b->titleLabel()->setFont(ui::Font::system(15));
        b->setImage(ui::Image::named("code"));
        b->setImage(ui::Image::named("codeSelect"), ui::ControlStateSelected);
        b->setTitleEdgeInsets({0, 5, 0, 0});
        b->addTarget(this, action, ui::ControlEventTouchUpInside);
        actionSheetView->addSubview(b);
        return b;
    };
    // Hard mode is tag 11 and soft mode tag 10; each action deselects the other by that tag.
    auto hard = modeButton("省电流畅", 11, 10, &FullScreenPopView::hardButtonAction);
    auto soft = modeButton("画质增强", 10, w / 2 + 10, &FullScreenPopView::softButtonAction);
    (PlayManager::getSoftDecoding() ? soft : hard)->setSelected(true);
    auto sep4 = separator(hard->frame().maxY() + 15, 1);

    title("定时休眠", {10, sep4->frame().maxY() + 10, 60, 44});
    time = ui::View::make<ui::Label>(ui::Rect{80, sep4->frame().maxY() + 10, 60, 44});
    time->setText("00:00");
    time->setFont(ui::Font::boldSystem(15));
    time->setTextColor(ui::Color::white());
    actionSheetView->addSubview(time);
    switchButton = ui::View::make<ui::Switch>(ui::Rect{150, sep4->frame().maxY() + 15, 60, 44});
    switchButton->setOnTintColor(ui::Color::red());
    switchButton->addTarget(this, &FullScreenPopView::switchTime, ui::ControlEventValueChanged);
    actionSheetView->addSubview(switchButton);
    auto sep5 = separator(time->frame().maxY() + 10, 1);

    auto scale = ui::View::make<ui::ImageView>(ui::Image::named("0510"));
    scale->setFrame({5, sep5->frame().maxY() + 21, 185, 8});
    actionSheetView->addSubview(scale);
    allTime = ui::View::make<ui::Label>(ui::Rect{195, sep5->frame().maxY() + 15, 25, 8});
    allTime->setText("15分钟");
    allTime->setFont(ui::Font::boldSystem(12));
    allTime->setTextColor(ui::Color::rgb(214, 214, 214));
    allTime->sizeToFit();
    actionSheetView->addSubview(allTime);
    // Steps 1 to 4 across 195 points, each step worth 15 minutes; the clear tracks leave only the
    // scale image visible.
    slider = ui::View::make<ui::Slider>(ui::Rect{1, sep5->frame().maxY() + 18, 195, 15});
    slider->setMinimumValue(1);
    slider->setMaximumValue(4);
    slider->setMinimumTrackTintColor(ui::Color::clear());
    slider->setMaximumTrackTintColor(ui::Color::clear());
    slider->addTarget(this, &FullScreenPopView::valueChanged, ui::ControlEventValueChanged);
    auto sliderTap = std::make_shared<ui::TapGestureRecognizer>();
    // The tap is located in slider coordinates, and tapAction maps it to a step.
    sliderTap->addAction([this](ui::GestureRecognizer& g) { tapAction(g.locationInView(slider.get()).x); });
    slider->addGestureRecognizer(sliderTap);
    actionSheetView->addSubview(slider);
    actionSheetView->setContentSize({240, scale->frame().y() + 40});

    auto stored = defaults().objectForKey(kSleepKey);
    // A stored choice turns the switch on and restarts the countdown from its full length. For
    // example, "2.000000" sets the slider to 2 and, read as the integer 2, starts 30 minutes.
    if (!stored.is_null()) {
        std::string text = base::describe(stored);
        switchButton->setOn(true);
        slider->setValue(std::strtod(text.c_str(), nullptr));
        chagedTime(int(std::strtol(text.c_str(), nullptr, 10)) * 15);
    } else {
        switchButton->setOn(false);
    }
    ui::View::animate(0.25, [this, W, w, H] { actionSheetView->setFrame({W - w, 0, w, H}); });
}

// Stops the timer so no tick runs after destruction.
FullScreenPopView::~FullScreenPopView() {
    stopCountdown();
    base::log("-[FullScreenPopView dealloc]");
}

bool FullScreenPopView::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto v = touch.view.lock();
    // Only the backdrop is as wide as this view, so touches on the narrower panel and its controls
    // are refused.
    return v && v->width() == width();
}

void FullScreenPopView::showInView(ui::View& view) { view.addSubview(self()); }

void FullScreenPopView::setVolumValue(double v) {
    if (auto s = actionSheetView->viewWithTagAs<ui::Slider>(1)) s->setValue(v);
    voiceTencet->setText(percent(v));
}

void FullScreenPopView::setLightValue(double v) {
    if (auto s = actionSheetView->viewWithTagAs<ui::Slider>(2)) s->setValue(v);
    lightTencet->setText(percent(v));
}

// Moves the view its own width to the right, off screen, with no animation and without hiding it.
void FullScreenPopView::removeFullScreenPopView() {
    auto f = frame();
    setFrame({f.width(), f.y(), f.width(), f.height()});
}

void FullScreenPopView::changeHD(int line, const std::string& key) {
    if (auto d = scrollerDelegate.get()) d->changeHDinFullScreen(line, key);
}

void FullScreenPopView::changeSD(int line, const std::string& key) {
    if (auto d = scrollerDelegate.get()) d->changeSDinFullScreen(line, key);
}

void FullScreenPopView::danmuFrame(ui::Control& button) {
    // Radio behaviour: the previous choice is cleared before the tapped button is selected and
    // remembered.
    if (selectButton) selectButton->setSelected(false);
    button.setSelected(true);
    selectButton = std::static_pointer_cast<ui::Button>(button.self());
    if (auto d = scrollerDelegate.get()) d->danMuFrameType(button.tag());
}

void FullScreenPopView::volumAction(ui::Control& c) {
    double v = static_cast<ui::Slider&>(c).value();
    voiceTencet->setText(percent(v));
    // Volume is applied only through the setVolumChange callback; brightness, below, goes straight
    // to the screen.
    if (volumChange) volumChange(v);
}

void FullScreenPopView::lightAction(ui::Control& c) {
    double v = static_cast<ui::Slider&>(c).value();
    lightTencet->setText(percent(v));
    ui::Screen::mainScreen().setBrightness(v);
}

void FullScreenPopView::softButtonAction(ui::Control& button) {
    auto d = scrollerDelegate.get();
    // Without a delegate the tap changes nothing, neither the selection nor the stored decoding
    // choice.
    if (!d) return;
    d->changeSoftCode();
    button.setSelected(true);
    if (auto other = actionSheetView->viewWithTagAs<ui::Button>(11)) other->setSelected(false);
    PlayManager::setSoftDecoding(true);
}

void FullScreenPopView::hardButtonAction(ui::Control& button) {
    auto d = scrollerDelegate.get();
    if (!d) return;
    d->changeHardCode();
    button.setSelected(true);
    if (auto other = actionSheetView->viewWithTagAs<ui::Button>(10)) other->setSelected(false);
    PlayManager::setSoftDecoding(false);
}

// Works with no timer running; either way, no timer is held afterwards.
void FullScreenPopView::stopCountdown() {
    if (xiuMianTimer) xiuMianTimer->invalidate();
    xiuMianTimer.reset();
}

void FullScreenPopView::startCountdown(int minutes) {
    stopCountdown();
    xiuMianTime = minutes;
    // Starting timeDown at 0 makes the first tick take a minute and reload 60, so 15 minutes shows
    // 14:59 after one second.
    timeDown = 0;
    // The countdown may start while the sheet is being built: the life token, not a shared pointer.
    std::weak_ptr<void> alive = lifeToken();
    // Fires every second; the token check keeps ticks from reaching a destroyed view.
    xiuMianTimer = base::Timer::scheduled(1.0, true, [this, alive](base::Timer&) {
        if (!alive.expired()) timeChange();
    });
}

void FullScreenPopView::switchTime() {
    if (!switchButton->isOn()) {
        time->setText("00:00");
        defaults().removeObjectForKey(kSleepKey);
        stopCountdown();
        return;
    }
    stopCountdown();
    if (slider->value() == 0) return;
    // Truncates the slider value, so 2.7 gives 30 minutes; the raw value is stored with six
    // decimals.
    int m = int(slider->value()) * 15;
    time->setText(format("%d:00", m));
    allTime->setText(format("%d分钟", m));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", slider->value());
    defaults().setObject(std::string(buf), kSleepKey);
    startCountdown(m);
}

void FullScreenPopView::valueChanged(ui::Control&) {
    // Snaps the slider to a whole step through a no-decimal format, stores that text and passes
    // the minutes to chagedTime.
    ui::NumberFormatter formatter("0");
    std::string text = formatter.stringFromNumber(slider->value());
    int n = std::atoi(text.c_str());
    slider->setValue(n);
    defaults().setObject(text, kSleepKey);
    timeNum = std::to_string(n * 15);
    chagedTime(n * 15);
}

void FullScreenPopView::tapAction(double x) {
    // Maps x from the scale's left edge at 5 across 195 points to steps 1 to 4, truncated. For
    // example, x = 102.5 gives step 3, or 45 minutes. A tap left of 5 gives 0, which stops the
    // countdown without starting a new one.
    double v = (x - 5) / 195 * 4 + 1;
    int n = int(v);
    chagedTime(n * 15);
    defaults().setObject(std::to_string(n), kSleepKey);
    slider->setValue(n);
}

void FullScreenPopView::chagedTime(int m) {
    // The total label always updates. The countdown restarts only while the switch is on, and 0
    // leaves it stopped.
    allTime->setText(format("%d分钟", m));
    if (!switchButton->isOn()) return;
    stopCountdown();
    if (m == 0) return;
    time->setText(format("%d:00", m));
    allTime->setText(format("%d分钟", m));
    startCountdown(m);
}

void FullScreenPopView::timeChange() {
    // Minute rollover: when the seconds reach 0, one minute is taken and the seconds reload to 60
    // before the decrement.
    if (timeDown == 0) {
        xiuMianTime -= 1;
        timeDown = 60;
    }
    timeDown -= 1;
    char buf[64];
    // Seconds under 10 get a leading zero, as in 4:07; minutes are never padded.
    if (timeDown >= 10) std::snprintf(buf, sizeof buf, "%d:%d", xiuMianTime, timeDown);
    else std::snprintf(buf, sizeof buf, "%d:%d%d", xiuMianTime, 0, timeDown);
    time->setText(buf);
    // At 0:00 the switch turns off, the timer stops and the delegate gets 0.
    if (xiuMianTime == 0 && timeDown == 0) {
        switchButton->setOn(false);
        time->setText("00:00");
        stopCountdown();
        if (auto d = scrollerDelegate.get()) d->xiuMian(0);
    }
}

void FullScreenPopView::tappedCancel() {
    double w = width();
    // The completion holds the view weakly, so a released view is not touched; otherwise the view
    // ends hidden at x = width.
    std::weak_ptr<ui::View> weak = self();
    ui::View::animate(0.25, [this, w] { setFrame({w, frame().y(), width(), height()}); },
                      [weak](bool) {
                          if (auto v = weak.lock()) v->setHidden(true);
                      });
}
