/*
 * Declares the settings panel and the interface it reports through. Comment position and the
 * play-mode refresh arrive as text messages, and the volume and brightness sliders arrive as float
 * values. The delegate is held weakly. The panel also implements the timer control's delegate, so
 * a chosen sleep time comes back into it as a string. Row metrics are plain public fields, so the
 * layout can read them.
 */
#pragma once
// The full-screen settings side panel: scrolling-comment position, volume and brightness sliders,
// play mode (decoding) and the sleep timer with its countdown.
#include "platform/kits/TimerLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/View.h"
#include "room/QBPlayerLiveSettingTimerControl.h"

#include <memory>
#include <string>

class QBPlayerLiveSettingView;
class QBPlayerLiveSettingTimer;

// Both methods have empty default bodies, so an implementer overrides only the reports it wants.
class QBPlayerLiveSettingViewDelegate {
public:
    virtual ~QBPlayerLiveSettingViewDelegate() = default;
    // 0: comment position "0"/"1"/"2"; 3: "RefreshPlayMode".
    virtual void settingViewDidSelectControlsMessage(QBPlayerLiveSettingView& view, long long type,
                                                     const std::string& message) {}
    // 1: volume, 2: brightness.
    virtual void settingViewDidSelectControlsValue(QBPlayerLiveSettingView& view, long long type, float value) {}
};

class QBPlayerLiveSettingView : public ui::View, public QBPlayerLiveSettingTimerControlDelegate {
public:
    explicit QBPlayerLiveSettingView(const ui::Rect& frame);
    ~QBPlayerLiveSettingView() override;

    void setupFrame();
    void getVolumValueAndLightValue();
    void onClickBarrageButton(ui::Control& sender);
    void onClickPlayModeButton(ui::Control& sender);
    void volumAction(ui::Control& sender);
    void lightAction(ui::Control& sender);
    // Called by timerControl with the picked sleep time as text, through
    // QBPlayerLiveSettingTimerControlDelegate.
    void settingTimerControlWithTime(const std::string& time) override;

    double sectionH = 60, barrageTitleW = 60, barrageButtonW = 40, barrageButtonH = 30;
    double barrageScaleW = 0, barrageScaleH = 15;
    std::shared_ptr<ui::ScrollView> scrollView;
    // Weak, so the panel never keeps a removed button alive; lock it before use.
    std::weak_ptr<ui::Button> selectButton;
    std::shared_ptr<ui::Label> volumeNameLabel, lightNameLabel;
    std::shared_ptr<ui::Slider> volumSlider, lightSlider;
    std::shared_ptr<ui::Label> timeName;
    std::shared_ptr<ui::Label> sleepTimerLabel;
    std::shared_ptr<kits::TimerLabel> countdownLabel;
    std::shared_ptr<QBPlayerLiveSettingTimerControl> timerControl;
    QBPlayerLiveSettingTimer* settingTimer = nullptr;
    // Held weakly: the panel does not keep its delegate alive, and a report is skipped once the
    // delegate is gone.
    ui::Weak<QBPlayerLiveSettingViewDelegate> settingDelegate;

private:
    std::shared_ptr<ui::Label> rowTitle(const ui::Rect& frame, const std::string& text, bool bold);
    void separator(double y);
    static std::string percent(double value);
};
