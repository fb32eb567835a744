#pragma once
// The bean-giving sheet: the beans still needed for the streamer's next level, the viewer's balance and
// a give button whose action belongs to the opener. A bottom panel in portrait, a centred popping panel
// in full screen; it covers the screen and a tap anywhere on it dismisses it.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

class ActionSheetView : public ui::View {
public:
    ActionSheetView(double width, double height, bool fullScreen);
    ~ActionSheetView() override;
    static std::shared_ptr<ActionSheetView> initWidth(double width, double height, bool fullScreen) {
        return std::make_shared<ActionSheetView>(width, height, fullScreen);
    }

    // The give button sends `action` on touch-up-inside.
    void setButtonTarget(std::function<void()> action);
    // Both lines; the level line in the long wording.
    void initData(long long gap, const std::string& balance);
    // The level line only, in the short wording.
    void initData(long long gap);
    void initYe(const std::string& balance);
    // Into the application window.
    void showInView();
    void tappedCancel();
    void removeActionSheetView();
    void fullscreenAnimation();

    std::shared_ptr<ui::Button> giveButton;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::Label> ownDou;
    std::shared_ptr<ui::View> actionSheetView;
    std::string ye;
    long long poor = 0;

    bool isFullScreen() const { return fullScreen_; }

private:
    void layoutLines();
    float width_ = 0, height_ = 0;
    bool fullScreen_ = false;
};
