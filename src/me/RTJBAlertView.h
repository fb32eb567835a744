#pragma once
// "兑换失败": the balance is too small; offers to go back and top up. Lives on the key window, hidden
// between uses.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

class RTJBAlertView;

class RTJBAlertViewDelegate {
public:
    virtual ~RTJBAlertViewDelegate() = default;
    virtual void rtJBAlertView(RTJBAlertView& alert, ui::Button& button) = 0;
};

class RTJBAlertView : public ui::View {
public:
    explicit RTJBAlertView(const ui::Rect& frame);
    ~RTJBAlertView() override;
    void show();
    void hide();
    void onTapBG();
    void onClickButton(ui::Control& button);

    std::shared_ptr<ui::ImageView> alertView;
    std::shared_ptr<ui::Button> buttonCancel;
    std::shared_ptr<ui::Button> buttonRecharge;
    std::shared_ptr<ui::View> bg;
    ui::Weak<RTJBAlertViewDelegate> delegate;
};
