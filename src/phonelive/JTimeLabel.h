#pragma once
// The on-air timer pill: a state dot, the state text and the elapsed time counted by a count-up label.
#include "platform/kits/TimerLabel.h"
#include "platform/ui/Label.h"

#include <memory>

class JTimeLabel : public ui::Label {
public:
    explicit JTimeLabel(const ui::Rect& frame);

    void isOnAlive();  // red dot
    void noAlive();    // light grey dot

    std::shared_ptr<ui::View> onView;
    std::shared_ptr<ui::Label> stateView;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<kits::TimerLabel> timerLabel;
};
