/*
 * Builds the settings panel as one scroll view of rows: comment position, volume, brightness, play
 * mode and sleep timer. Each row is restored from PlayManager, the screen or the shared volume
 * view. Position, volume, brightness and play mode go to settingDelegate with a row number: 0, 1,
 * 2 and 3. Play mode is also written to PlayManager before the delegate hears it. The sleep slider
 * drives the shared QBPlayerLiveSettingTimer directly and restarts the countdown label on the
 * panel.
 */
#include "room/QBPlayerLiveSettingView.h"

#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "room/PlayManager.h"
#include "room/QBPlayerLiveSettingTimer.h"
#include "room/QBPlayerLiveVolumeView.h"

#include <cstdlib>

QBPlayerLiveSettingView::QBPlayerLiveSettingView(const ui::Rect& frame) : ui::View(frame)
{
    // Five equal gaps: before the title, after it, between the two pairs of buttons, and one at
    // the end.
    barrageScaleW = (frame.size.width - 3 * barrageButtonW - barrageTitleW) / 5;
    setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    // Points at the process-wide timer; the view does not own it.
    settingTimer = &QBPlayerLiveSettingTimer::sharedInstance();
    setupFrame();
}

QBPlayerLiveSettingView::~QBPlayerLiveSettingView()
{
    // The countdown label is paused when the panel goes away.
    if (countdownLabel) countdownLabel->pause();
}

std::string QBPlayerLiveSettingView::percent(double value)
{
    // Truncates rather than rounds: 0.756 gives "75%".
    return std::to_string(static_cast<int>(static_cast<float>(value) * 100.0f)) + "%";
}

std::shared_ptr<ui::Label> QBPlayerLiveSettingView::rowTitle(const ui::Rect& frame, const std::string& text, bool bold)
{
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setTextColor(ui::Color::white());
    l->setFont(bold ? ui::Font::boldSystem(14) : ui::Font::system(14));
    scrollView->addSubview(l);
    return l;
}

void QBPlayerLiveSettingView::separator(double y)
{
    auto line = std::make_shared<ui::ImageView>(ui::Image::named("line_set"));
    line->setFrame({0, y, width(), 0.5});
    scrollView->addSubview(line);
}

void QBPlayerLiveSettingView::setupFrame()
{
    double W = width(), g = barrageScaleW;
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, W, height()});
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setBackgroundColor(ui::Color::clear());
    addSubview(scrollView);

    // Comment position.
    auto barrageTitle = rowTitle({g, 0, barrageTitleW, sectionH}, "弹幕位置", true);
    base::Value stored = PlayManager::getBarrageType();
    // The stored position is compared as text with each button's index.
    std::string storedText = stored.is_null() ? "" : base::describe(stored);
    for (int i = 0; i < 3; ++i) {
        double x = barrageTitle->frame().maxX() + g + i * (g + barrageButtonW);
        auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                              ui::Rect{x, barrageScaleH, barrageButtonW, barrageButtonH});
        b->setTag(i);
        b->setImage(ui::Image::named("danmu" + std::to_string(i)));
        b->setImage(ui::Image::named("danmus" + std::to_string(i)), ui::ControlStateSelected);
        b->addTarget(this, &QBPlayerLiveSettingView::onClickBarrageButton, ui::ControlEventTouchUpInside);
        scrollView->addSubview(b);
        // With nothing stored, button 2 is chosen and "2" is written back below. A stored value
        // matching no index selects no button and leaves selectButton empty.
        bool chosen = storedText.empty() ? i == 2 : storedText == std::to_string(i);
        b->setSelected(chosen);
        if (chosen) selectButton = b;
    }
    if (storedText.empty()) PlayManager::setBarrageType("2");
    double y = sectionH;
    separator(y);

    // Volume.
    auto volumeTitle = rowTitle({g, y, 30, sectionH}, "音量", true);
    volumeNameLabel = std::make_shared<ui::Label>(ui::Rect{W - g - 40, y, 40, sectionH});
    volumeNameLabel->setTextAlignment(ui::TextAlignment::Right);
    volumeNameLabel->setFont(ui::Font::system(14));
    volumeNameLabel->setTextColor(ui::Color::white());
    scrollView->addSubview(volumeNameLabel);
    double sliderX = volumeTitle->frame().maxX() + 5;
    // The slider fills the space between the title and the value label, with a 5-point margin on
    // each side. The brightness row reuses the same x and width.
    double sliderW = volumeNameLabel->frame().x() - volumeTitle->frame().maxX() - 10;
    volumSlider = std::make_shared<ui::Slider>(ui::Rect{sliderX, y, sliderW, sectionH});
    volumSlider->setTag(1);
    volumSlider->addTarget(this, &QBPlayerLiveSettingView::volumAction, ui::ControlEventValueChanged);
    scrollView->addSubview(volumSlider);
    y += sectionH;
    separator(y);

    // Brightness.
    rowTitle({g, y, 30, sectionH}, "亮度", true);
    lightNameLabel = std::make_shared<ui::Label>(ui::Rect{W - g - 40, y, 40, sectionH});
    lightNameLabel->setTextAlignment(ui::TextAlignment::Right);
    lightNameLabel->setFont(ui::Font::system(14));
    lightNameLabel->setTextColor(ui::Color::white());
    scrollView->addSubview(lightNameLabel);
    lightSlider = std::make_shared<ui::Slider>(ui::Rect{sliderX, y, sliderW, sectionH});
    lightSlider->setTag(2);
    lightSlider->setValue(ui::Screen::mainScreen().brightness());
    lightSlider->addTarget(this, &QBPlayerLiveSettingView::lightAction, ui::ControlEventValueChanged);
    scrollView->addSubview(lightSlider);
    y += sectionH;
    separator(y);

    // Play mode.
    auto modeTitle = rowTitle({g, y + 15, 60, 30}, "播放模式", true);
    double by = modeTitle->frame().maxY() + 15;
    bool soft = PlayManager::getSoftDecoding();
    auto modeButton = [&](int tag, double x, const std::string& text, bool selected) {
        auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{x, by, 20, 20});
        b->setTag(tag);
        b->setImage(ui::Image::named("code"));
        b->setImage(ui::Image::named("codeSelect"), ui::ControlStateSelected);
        b->setSelected(selected);
        b->addTarget(this, &QBPlayerLiveSettingView::onClickPlayModeButton, ui::ControlEventTouchUpInside);
        scrollView->addSubview(b);
        auto l = std::make_shared<ui::Label>(ui::Rect{b->frame().maxX() + 5, by, 60, 20});
        l->setText(text);
        l->setTextColor(ui::Color::white());
        l->setFont(ui::Font::system(13));
        scrollView->addSubview(l);
        return b;
    };
    // Tags 31 and 32 identify the two modes. Tag 32 is the soft-decoding mode and is selected when
    // PlayManager's soft flag is set.
    auto b31 = modeButton(31, 20, "省电流畅", !soft);
    modeButton(32, 135, "画质增强", soft);
    y = b31->frame().maxY() + 15;
    separator(y);

    // Sleep timer.
    auto sleepTitle = rowTitle({g, y + 15, 60, 30}, "定时休眠", false);
    timeName = std::make_shared<ui::Label>(ui::Rect{W - 5 - 60, y + 15, 60, 30});
    timeName->setFont(ui::Font::system(14));
    timeName->setTextColor(ui::Color::white());
    scrollView->addSubview(timeName);
    double lx = sleepTitle->frame().maxX() + 20;
    sleepTimerLabel = std::make_shared<ui::Label>(
        ui::Rect{lx, y + 15, timeName->frame().x() - sleepTitle->frame().maxX() - 40, 30});
    sleepTimerLabel->setFont(ui::Font::system(13));
    sleepTimerLabel->setTextColor(ui::Color::white());
    sleepTimerLabel->setTextAlignment(ui::TextAlignment::Center);
    scrollView->addSubview(sleepTimerLabel);
    // The countdown object drives the text of sleepTimerLabel.
    countdownLabel = std::make_shared<kits::TimerLabel>(sleepTimerLabel, kits::TimerLabelType::Timer);
    timerControl = std::make_shared<QBPlayerLiveSettingTimerControl>(
        ui::Rect{g, sleepTitle->frame().maxY() + 10, W - 2 * g, 30});
    // The panel listens to the slider itself, which lets settingTimerControlWithTime restart the
    // timer.
    timerControl->delegate = this;
    scrollView->addSubview(timerControl);
    int sleep = PlayManager::getRegularSleep();
    // A stored positive length restarts the label countdown from the full length, not from the
    // time left on the shared timer; the timer itself is not restarted here.
    if (sleep > 0) {
        timeName->setText(std::to_string(sleep / 60) + "分钟");
        countdownLabel->setCountDownTime(sleep);
        countdownLabel->start();
    } else {
        timeName->setText("关闭休眠");
    }
    // The content ends 15 points below the slider, so the panel scrolls when it is taller than the
    // view.
    scrollView->setContentSize({W, timerControl->frame().maxY() + 15});
    getVolumValueAndLightValue();
}

void QBPlayerLiveSettingView::getVolumValueAndLightValue()
{
    // Does nothing until every label and slider exists.
    if (!volumeNameLabel || !lightNameLabel || !volumSlider || !lightSlider) return;
    float volume = QBPlayerLiveVolumeView::sharedInstance()->getSystemVolume();
    double light = ui::Screen::mainScreen().brightness();
    volumeNameLabel->setText(percent(volume));
    lightNameLabel->setText(percent(light));
    volumSlider->setValue(volume, false);
    lightSlider->setValue(light);
}

void QBPlayerLiveSettingView::onClickBarrageButton(ui::Control& sender)
{
    // The previous choice is deselected before the new one is selected. This view does not store
    // the new position; only the delegate hears it.
    if (auto old = selectButton.lock()) old->setSelected(false);
    sender.setSelected(true);
    // Row 0 carries the button's tag as text, "0" to "2".
    if (auto d = settingDelegate.get()) d->settingViewDidSelectControlsMessage(*this, 0, std::to_string(sender.tag()));
    selectButton = std::static_pointer_cast<ui::Button>(sender.self());
}

void QBPlayerLiveSettingView::onClickPlayModeButton(ui::Control& sender)
{
    // The other button is found by its tag inside the scroll view.
    bool soft = sender.tag() == 32;
    sender.setSelected(true);
    if (auto other = scrollView->viewWithTagAs<ui::Button>(soft ? 31 : 32)) other->setSelected(false);
    // Stored before the row-3 message, so a receiver that reads PlayManager sees the new mode.
    PlayManager::setSoftDecoding(soft);
    if (auto d = settingDelegate.get()) d->settingViewDidSelectControlsMessage(*this, 3, "RefreshPlayMode");
}

void QBPlayerLiveSettingView::volumAction(ui::Control& sender)
{
    // Row 1 carries the slider value; the label shows it as a truncated percentage.
    volumeNameLabel->setText(percent(volumSlider->value()));
    if (auto d = settingDelegate.get())
        d->settingViewDidSelectControlsValue(*this, 1, static_cast<float>(volumSlider->value()));
}

void QBPlayerLiveSettingView::lightAction(ui::Control& sender)
{
    // Row 2 carries the brightness value, shown the same way.
    lightNameLabel->setText(percent(lightSlider->value()));
    if (auto d = settingDelegate.get())
        d->settingViewDidSelectControlsValue(*this, 2, static_cast<float>(lightSlider->value()));
}

void QBPlayerLiveSettingView::settingTimerControlWithTime(const std::string& time)
{
    int seconds = std::atoi(time.c_str());
    // "0" shows the off text; "2700" shows 45 minutes.
    timeName->setText(time == "0" ? "关闭休眠" : std::to_string(seconds / 60) + "分钟");
    // Restarts the shared timer and stores the length; 0 stops it.
    settingTimer->setupTimeRunningWithTime(seconds);
    // The label is reset and started again even when the timer was switched off.
    countdownLabel->reset();
    countdownLabel->setCountDownTime(seconds);
    countdownLabel->start();
}
