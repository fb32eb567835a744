#pragma once
// The layer over the camera preview: a start cover before the live; then the control row (exit, beauty,
// camera, torch, chat), the streamer's chat list and the timer pill. Every tap goes to the on-air screen.
#include "phonelive/ButtonPeople.h"
#include "phonelive/JTimeLabel.h"
#include "phonelive/LiveDMTableView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"

#include <memory>

class JLivingView;

class JLivingViewDelegate {
public:
    virtual ~JLivingViewDelegate() = default;
    virtual void jlivingView(JLivingView& view, ui::Button& button) = 0;
    virtual void dismissLiveShowViewController() = 0;
};

class JLivingView : public ui::View {
public:
    enum Tag { kExit = 0, kCamera = 1, kChat = 3, kTorch = 4, kStart = 5, kBeauty = 6 };

    JLivingView(const ui::Rect& frame, bool isHorizontal);
    ~JLivingView() override;

    void onClickLivingViewButtonType(ui::Control& sender);
    void showAlertExit();
    void onClickBgButtonBack();
    // Built on first use; the on-air screen never shows it.
    std::shared_ptr<ButtonPeople> peoButton();

    ui::Weak<JLivingViewDelegate> delegate;
    std::shared_ptr<ui::View> topView;
    std::shared_ptr<ui::Button> exitButton;
    std::shared_ptr<ui::Button> magicButton;
    std::shared_ptr<ui::Button> cameraChangeButton;
    std::shared_ptr<ui::Button> lightButton;
    std::shared_ptr<ui::Button> dmButton;
    std::shared_ptr<LiveDMTableView> tableView;
    std::shared_ptr<JTimeLabel> timeLabel;
    std::shared_ptr<ui::View> startBg;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::Button> startButton;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView;
    std::shared_ptr<ui::Button> FilterButton;

private:
    std::shared_ptr<ButtonPeople> peoButton_;
};
