#pragma once
// The five-stop sleep slider (off, 15, 30, 45, 60 minutes) of the settings panel. A release of the
// knob or a tap on the bar settles on the nearest stop and reports it to the delegate.
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"

#include <memory>
#include <string>
#include <vector>

class QBPlayerLiveSettingTimerControlDelegate {
public:
    virtual ~QBPlayerLiveSettingTimerControlDelegate() = default;
    // The chosen stop in seconds, as text.
    virtual void settingTimerControlWithTime(const std::string& time) {}
};

class QBPlayerLiveSettingTimerControl : public ui::Control {
public:
    explicit QBPlayerLiveSettingTimerControl(const ui::Rect& frame);

    void setSelectedIndex(int index);
    double getHorizontalPointForIndex(int index) const;
    // The stop a point of the control belongs to, held to 0..4.
    int getSelectedTitleInPoint(ui::Point p) const;
    // The stop closest to a stored number of seconds.
    int indexForSeconds(int seconds) const;

    // Knob touches (the knob forwards its own touches here, in control coordinates).
    void touchDown(ui::Point p);
    void touchMove(ui::Point p);
    void touchUp();
    void tapGestureHandle(ui::GestureRecognizer& g);

    void drawRect(const ui::Rect& r) override;

    const std::vector<std::string> titleArray{"0", "900", "1800", "2700", "3600"};
    double poleH = 0;
    std::shared_ptr<ui::Button> sliderButton;
    ui::Point diffPoint;
    int selectedIndex = 0;
    ui::Weak<QBPlayerLiveSettingTimerControlDelegate> delegate;

    // What drawRect painted last: the bar, then one dot per stop.
    std::vector<ui::Rect> drawnShapes;

private:
    void animateHandlerToIndex(int index);
    double fixFinalPoint(double x) const;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
