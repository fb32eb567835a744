/*
 * Builds and runs the bean-giving sheet. The constructor makes a transparent view covering the
 * screen, with a tap recognizer that dismisses it, and a panel holding two centred lines and a
 * 200×40 give button. In full screen the panel is a dark, rounded, centred box that pops in by
 * scaling. Otherwise it is a light panel that slides up from below the screen. The initData and
 * initYe calls set the texts, and each calls layoutLines again because label sizes follow their
 * text.
 */
#include "legacyroom/ActionSheetView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {
const ui::Color kRed = ui::Color::rgb(255, 0, 0);

// Red over [from, from + length) of the text, clamped to it.
ui::AttributedString redRun(const std::string& text, const ui::Font& font, size_t from, long long length) {
    ui::AttributedString s(text, legacyroom::fontAttributes(font));
    if (length > 0) s.setColor(kRed, legacyroom::clampRange(s.length(), from, size_t(length)));
    return s;
}

// Writes the gap into a 128-byte buffer, so a longer result is cut short.
std::string levelText(const char* format, long long gap) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, gap);
    return buf;
}
} // namespace

ActionSheetView::ActionSheetView(double width, double height, bool fullScreen)
    : width_(float(width)), height_(float(height)), fullScreen_(fullScreen) {
    double W = legacyroom::screenWidth(), H = legacyroom::screenHeight();
    setFrame({0, 0, W, H});
    setBackgroundColor(ui::Color::clear());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &ActionSheetView::tappedCancel);
    addGestureRecognizer(tap);

    actionSheetView = ui::View::make();
    if (fullScreen_) {
        // Centres the panel on the screen, using the width and height passed in.
        actionSheetView->setFrame({(W - width_) / 2, (H - height_) / 2, width_, height_});
        actionSheetView->setBackgroundColor(ui::Color::black().withAlpha(0.8));
        actionSheetView->layer().cornerRadius = 10;
        actionSheetView->setClipsToBounds(true);
    } else {
        // Starts just below the bottom edge (y = H), so the animation at the end slides it up into
        // view.
        actionSheetView->setFrame({0, H, W, height_});
        actionSheetView->setBackgroundColor(ui::Color::rgb(244, 244, 244));
    }
    addSubview(actionSheetView);

    messageLabel = ui::View::make<ui::Label>();
    messageLabel->setFont(ui::Font::boldSystem(15));
    ownDou = ui::View::make<ui::Label>();
    ownDou->setFont(ui::Font::boldSystem(15));
    giveButton = ui::Button::withType(ui::ButtonType::Custom);
    giveButton->setImage(ui::Image::named("giveBeans"));
    if (fullScreen_) {
        // White text keeps the lines readable on the dark full-screen panel.
        messageLabel->setTextColor(ui::Color::white());
        ownDou->setTextColor(ui::Color::white());
    }
    actionSheetView->addSubview(messageLabel);
    actionSheetView->addSubview(ownDou);
    actionSheetView->addSubview(giveButton);
    // Places the lines once while they are still empty; the initData and initYe calls lay them out
    // again after setting text.
    layoutLines();

    if (fullScreen_) {
        fullscreenAnimation();
    } else {
        ui::View::animate(0.25, [this, W, H] { actionSheetView->setFrame({0, H - height_, W, height_}); });
    }
}

ActionSheetView::~ActionSheetView() { base::log("-[ActionSheetView dealloc]"); }

// Each label is sized to its text and centred in the panel width. They are stacked 15 points apart
// from a top of 15, with the button 15 below the second line.
void ActionSheetView::layoutLines() {
    double pw = actionSheetView->width();
    auto centre = [pw](const std::shared_ptr<ui::Label>& l, double top) {
        l->sizeToFit();
        l->setFrame({(pw - l->width()) / 2, top, l->width(), l->height()});
    };
    centre(messageLabel, 15);
    centre(ownDou, messageLabel->frame().maxY() + 15);
    giveButton->setFrame({(pw - 200) / 2, ownDou->frame().maxY() + 15, 200, 40});
}

void ActionSheetView::fullscreenAnimation() {
    ui::LayerAnimation a;
    a.keyPath = "transform.scale";
    a.duration = 0.35;
    // Scales from 0.1 to 1.3 at the halfway key time, then settles at 1.0, giving an overshoot pop
    // over 0.35 s.
    a.values = {0.1, 1.3, 1.0};
    a.keyTimes = {0, 0.5, 1.0};
    a.timingFunction = "easeInEaseOut";
    a.cumulative = true;
    a.repeatCount = 1;
    // Together with the forwards fill mode, this keeps the final scale on the layer after the
    // animation ends.
    a.removedOnCompletion = false;
    a.fillMode = "forwards";
    actionSheetView->layer().addAnimation(a, "keyanimation");
}

void ActionSheetView::setButtonTarget(std::function<void()> action) {
    // The button ignores an empty function instead of calling it.
    giveButton->addAction([action = std::move(action)](ui::Control&) { if (action) action(); },
                          ui::ControlEventTouchUpInside);
}

void ActionSheetView::initData(long long gap, const std::string& balance) {
    // The red run starts after the five-character lead. For example, gap 120 gives 17 UTF-16
    // units, so len − 11 = 6 and units 5 to 10 are red.
    std::string text = levelText("再送给主播%lld仙豆就能升级了哦~", gap);
    long long len = static_cast<long long>(base::utf16Length(text));
    messageLabel->setAttributedText(redRun(text, messageLabel->font(), 5, len - 11));
    initYe(balance);
}

void ActionSheetView::initData(long long gap) {
    // For example, gap 120 gives "再送给主播120仙豆就升级了", 14 units, so the red run is units 5 to 7,
    // exactly "120".
    std::string text = levelText("再送给主播%lld仙豆就升级了", gap);
    long long len = static_cast<long long>(base::utf16Length(text));
    messageLabel->setAttributedText(redRun(text, messageLabel->font(), 5, len - 11));
    layoutLines();
}

void ActionSheetView::initYe(const std::string& balance) {
    std::string text = "剩余仙豆:" + balance;
    // The prefix is 5 UTF-16 units, so the red run covers just the balance. For example, "300"
    // gives units 5 to 7.
    ownDou->setAttributedText(redRun(text, ownDou->font(), 5, static_cast<long long>(base::utf16Length(balance))));
    layoutLines();
}

void ActionSheetView::showInView() {
    // If there is no application window, nothing is shown.
    if (auto w = legacyroom::appWindow()) w->addSubview(self());
}

void ActionSheetView::tappedCancel() {
    double W = legacyroom::screenWidth(), H = legacyroom::screenHeight();
    // The completion holds only a weak pointer, so it removes the view only if it is still alive
    // once the fade ends.
    std::weak_ptr<ui::View> weak = self();
    ui::View::animate(
        0.25,
        [this, W, H] {
            // The bottom panel collapses to zero height at the screen bottom, while the
            // full-screen box only fades with the whole view.
            if (!fullScreen_) actionSheetView->setFrame({0, H, W, 0});
            setAlpha(0);
        },
        [weak](bool) {
            if (auto v = weak.lock()) v->removeFromSuperview();
        });
}

// Removes the sheet at once, with no animation.
void ActionSheetView::removeActionSheetView() { removeFromSuperview(); }
