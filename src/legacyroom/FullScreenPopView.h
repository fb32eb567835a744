#pragma once
// The settings sheet of the full-screen earlier room: scrolling-comment area, volume, brightness, decoding
// mode and a sleep timer of 15 to 60 minutes. A dark panel slides in from the right; a tap left of it
// closes the sheet, which keeps its state (and a running countdown) for the next opening.
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace base { class Timer; }

class FullScreenPopViewProtocal {
public:
    virtual ~FullScreenPopViewProtocal() = default;
    virtual void changeSDinFullScreen(int line, const std::string& key) = 0;
    virtual void changeHDinFullScreen(int line, const std::string& key) = 0;
    virtual void changeSoftCode() = 0;
    virtual void changeHardCode() = 0;
    virtual void danMuFrameType(long tag) = 0;
    virtual void xiuMian(int minutes) = 0;
};

class FullScreenPopView : public ui::View, public ui::ScrollViewDelegate, public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kSleepKey = "xiumian";
    static constexpr const char* kDanmuBoundsKey = "danmuBounds";

    FullScreenPopView(double width, const base::Value& streamList, long defaultIndex);
    ~FullScreenPopView() override;

    void showInView(ui::View& view);
    void setVolumValue(double v);
    void setLightValue(double v);
    void setVolumChange(std::function<void(double)> block) { volumChange = std::move(block); }
    void removeFullScreenPopView();
    void changeHD(int line, const std::string& key);
    void changeSD(int line, const std::string& key);

    // Control actions.
    void danmuFrame(ui::Control& button);
    void volumAction(ui::Control& slider);
    void lightAction(ui::Control& slider);
    void softButtonAction(ui::Control& button);
    void hardButtonAction(ui::Control& button);
    void switchTime();
    void valueChanged(ui::Control& slider);
    // A tap at x points inside the sleep slider.
    void tapAction(double x);
    void tappedCancel();
    // One countdown second.
    void timeChange();
    void chagedTime(int minutes);
    // Only touches on the clear part of the sheet (as wide as the sheet) close it.
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;

    ui::Weak<FullScreenPopViewProtocal> scrollerDelegate;
    std::shared_ptr<ui::ScrollView> actionSheetView;
    std::function<void(double)> volumChange;
    std::shared_ptr<ui::Slider> slider;
    std::shared_ptr<ui::Switch> switchButton;
    std::shared_ptr<ui::Label> time;
    std::shared_ptr<ui::Label> allTime;
    std::shared_ptr<ui::Label> voiceTencet;
    std::shared_ptr<ui::Label> lightTencet;
    std::shared_ptr<ui::Button> selectButton;
    std::shared_ptr<base::Timer> xiuMianTimer;
    int xiuMianTime = 0;
    int timeDown = 0;
    std::string timeNum;

private:
    void stopCountdown();
    void startCountdown(int minutes);
    std::shared_ptr<ui::Label> title(const std::string& text, ui::Rect frame);
    std::shared_ptr<ui::View> separator(double y, double h);
    double actionWidth_ = 240;
};
