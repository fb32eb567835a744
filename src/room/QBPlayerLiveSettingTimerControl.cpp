/*
 * Implements the five-stop slider. Stops sit poleH apart, inset by half a knob at each end. The
 * knob is a button that forwards its touches here: dragging moves it freely along the bar, while a
 * release or a tap snaps to the nearest stop. Snapping animates the knob, reports the stop's
 * seconds text to the delegate and sends control events to targets. drawRect records the bar and
 * dot rectangles in drawnShapes.
 */
#include "room/QBPlayerLiveSettingTimerControl.h"

#include "app/QuibraTools.h"
#include "room/PlayManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The knob hands its touches to the control so dragging follows the finger.
class KnobButton : public ui::Button {
public:
    explicit KnobButton(QBPlayerLiveSettingTimerControl* owner) : ui::Button(ui::ButtonType::Custom), owner_(owner) {}
    void touchesBegan(const std::vector<ui::Touch>& touches) override
    {
        ui::Button::touchesBegan(touches);
        // The point is converted to control coordinates so the drag math shares a space with the
        // knob centre.
        if (!touches.empty()) owner_->touchDown(touches.front().locationIn(owner_));
    }
    void touchesMoved(const std::vector<ui::Touch>& touches) override
    {
        ui::Button::touchesMoved(touches);
        if (!touches.empty()) owner_->touchMove(touches.front().locationIn(owner_));
    }
    void touchesEnded(const std::vector<ui::Touch>& touches) override
    {
        ui::Button::touchesEnded(touches);
        // Ended and cancelled touches both snap the knob to a stop.
        owner_->touchUp();
    }
    void touchesCancelled(const std::vector<ui::Touch>& touches) override
    {
        ui::Button::touchesCancelled(touches);
        owner_->touchUp();
    }

private:
    QBPlayerLiveSettingTimerControl* owner_;
};

constexpr double kKnob = 18;

} // namespace

QBPlayerLiveSettingTimerControl::QBPlayerLiveSettingTimerControl(const ui::Rect& frame) : ui::Control(frame)
{
    setBackgroundColor(ui::Color::clear());
    // Stops are evenly spaced: width 300 gives (300 − 18) / 4 = 70.5, putting stops at 9, 79.5,
    // 150, 220.5 and 291.
    poleH = (frame.size.width - kKnob) / double(titleArray.size() - 1);

    sliderButton = std::make_shared<KnobButton>(this);
    sliderButton->setAdjustsImageWhenHighlighted(false);
    sliderButton->setSelected(true);
    sliderButton->layer().cornerRadius = kKnob / 2;
    sliderButton->setClipsToBounds(true);
    sliderButton->setBackgroundColor(OMLCustomTools::getColor("#ff351c"));
    int stored = PlayManager::getRegularSleep();
    selectedIndex = stored != 0 ? indexForSeconds(stored) : 0;
    // A stored 0 leaves the knob at x 0, the same place stop 0's centre puts it (9 − 9).
    double x = stored != 0 ? getHorizontalPointForIndex(selectedIndex) - kKnob / 2 : 0;
    sliderButton->setFrame({x, (frame.size.height - kKnob) / 2, kKnob, kKnob});
    addSubview(sliderButton);

    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(this, &QBPlayerLiveSettingTimerControl::tapGestureHandle);
    addGestureRecognizer(tap_);
    setNeedsDisplay();
}

double QBPlayerLiveSettingTimerControl::getHorizontalPointForIndex(int index) const
{
    return kKnob / 2 + index * poleH;
}

int QBPlayerLiveSettingTimerControl::getSelectedTitleInPoint(ui::Point p) const
{
    // poleH is zero or less when the frame is at most 18 wide; stop 0 is returned without
    // dividing.
    if (poleH <= 0) return 0;
    // Rounds to the nearest stop: x 120 with poleH 70.5 gives 111 / 70.5 ≈ 1.57, so stop 2. The
    // clamp sends touches past either end to the first or last stop.
    int i = static_cast<int>(std::round((p.x - kKnob / 2) / poleH));
    return std::clamp(i, 0, int(titleArray.size()) - 1);
}

int QBPlayerLiveSettingTimerControl::indexForSeconds(int seconds) const
{
    // A stored value that is no stop (an older build, a hand-edited store) settles on the nearest one.
    int best = 0;
    for (int i = 1; i < int(titleArray.size()); ++i)
        if (std::abs(std::stoi(titleArray[i]) - seconds) < std::abs(std::stoi(titleArray[best]) - seconds)) best = i;
    return best;
}

void QBPlayerLiveSettingTimerControl::drawRect(const ui::Rect&)
{
    drawnShapes.clear();
    double w = width(), h = height();
    // The bar is 4 high, centred vertically and spanning the first to the last stop centre. Each
    // dot is 16 square and centred on its stop.
    drawnShapes.push_back({kKnob / 2, (h - 4) / 2, w - kKnob, 4});
    for (size_t i = 0; i < titleArray.size(); ++i)
        drawnShapes.push_back({getHorizontalPointForIndex(int(i)) - 8, (h - 16) / 2, 16, 16});
}

void QBPlayerLiveSettingTimerControl::touchDown(ui::Point p)
{
    // diffPoint.x is the finger's offset from the knob centre, so the knob does not jump under the
    // finger. Only x is used while dragging.
    diffPoint = {p.x - sliderButton->center().x, (height() - kKnob) / 2};
    sendActionsForControlEvents(ui::ControlEventTouchDown);
}

double QBPlayerLiveSettingTimerControl::fixFinalPoint(double x) const
{
    // Keeps the knob centre between the first and last stop centres.
    return std::clamp(x, kKnob / 2, width() - kKnob / 2);
}

void QBPlayerLiveSettingTimerControl::touchMove(ui::Point p)
{
    // The knob shows unselected while dragging and is selected again on release.
    sliderButton->setSelected(false);
    double x = fixFinalPoint(p.x - diffPoint.x);
    sliderButton->setCenter({x, sliderButton->center().y});
    sendActionsForControlEvents(ui::ControlEventTouchDragInside);
}

void QBPlayerLiveSettingTimerControl::touchUp()
{
    sliderButton->setSelected(true);
    int i = getSelectedTitleInPoint(sliderButton->center());
    selectedIndex = i;
    animateHandlerToIndex(i);
    sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void QBPlayerLiveSettingTimerControl::tapGestureHandle(ui::GestureRecognizer& g)
{
    int i = getSelectedTitleInPoint(g.locationInView(this));
    selectedIndex = i;
    setSelectedIndex(i);
    sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void QBPlayerLiveSettingTimerControl::setSelectedIndex(int index)
{
    // Out-of-range indices are held to 0..4 before use.
    index = std::clamp(index, 0, int(titleArray.size()) - 1);
    selectedIndex = index;
    animateHandlerToIndex(index);
    sendActionsForControlEvents(ui::ControlEventValueChanged);
}

void QBPlayerLiveSettingTimerControl::animateHandlerToIndex(int index)
{
    ui::View::animate(0.2, [&] {
        sliderButton->setCenter({getHorizontalPointForIndex(index), sliderButton->center().y});
    });
    // The delegate gets the stop's seconds as text; index 2 gives "1800".
    if (auto d = delegate.get()) d->settingTimerControlWithTime(titleArray[index]);
}
