#include "phonelive/JTimeLabel.h"

JTimeLabel::JTimeLabel(const ui::Rect& frame) : ui::Label(frame) {
    setBackgroundColor(ui::Color::clear());
    onView = std::make_shared<ui::View>(ui::Rect{0, 11.5, 5, 5});
    onView->layer().cornerRadius = 2.5;
    onView->setBackgroundColor(ui::Color::lightGray());
    addSubview(onView);
    stateView = std::make_shared<ui::Label>(ui::Rect{9, 0, 40, 28});
    stateView->setText("未连接");
    stateView->setFont(ui::Font::system(13));
    stateView->setTextColor(ui::Color::white());
    stateView->setTextAlignment(ui::TextAlignment::Left);
    addSubview(stateView);
    timeLabel = std::make_shared<ui::Label>(ui::Rect{50, 0, 60, 28});
    timeLabel->setFont(ui::Font::system(12));
    timeLabel->setTextColor(ui::Color::white());
    timeLabel->setTextAlignment(ui::TextAlignment::Center);
    timeLabel->setText("00:00:00");
    addSubview(timeLabel);
    timerLabel = std::make_shared<kits::TimerLabel>(timeLabel, kits::TimerLabelType::Stopwatch);
    timerLabel->setTimeFormat("HH:mm:ss");
}

void JTimeLabel::isOnAlive() { onView->setBackgroundColor(ui::Color::red()); }

void JTimeLabel::noAlive() { onView->setBackgroundColor(ui::Color::lightGray()); }
