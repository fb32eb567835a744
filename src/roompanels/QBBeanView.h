#pragma once
// The free-bean panel: the stored counts and one give button (10 free beans a press). The room that
// opens it sends the request and hands the new counts back.
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
}
class QBBeanView;

class QBBeanViewDelegate {
public:
    virtual ~QBBeanViewDelegate() = default;
    virtual void QBBeanViewSendBean(QBBeanView& view, ui::Button& button) {}
};

class QBBeanView : public ui::View, public ui::GestureRecognizerDelegate {
public:
    QBBeanView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor);
    // Builds the panel, adds it to the superview and slides it in.
    static std::shared_ptr<QBBeanView> initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor,
                                                     const std::shared_ptr<ui::View>& superView);

    void show();
    // Shows the stored counts ("0" when nothing is stored).
    void getUserBeanDataDetail();
    void refreshUserBeanDataWithNextLVExp(const std::string& nextLVExp, const std::string& userLeftFreeBean);
    void onClickButtonGiveBean(ui::Button& button);
    void addTapGes();
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;
    void onTapBeanView();

    void setDelegate(ui::Weak<QBBeanViewDelegate> d) { delegate_ = d; }
    QBBeanViewDelegate* delegate() const { return delegate_.get(); }
    bool isHorizontal() const { return isHorizontal_; }
    std::shared_ptr<ui::View> beanView() const { return beanView_; }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_; }
    std::shared_ptr<ui::Label> ownDou() const { return ownDou_; }
    std::shared_ptr<ui::Button> giveButton() const { return giveButton_; }
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView() const { return indicatorView_; }

    void layoutSubviews() override;

private:
    bool isHorizontal_;
    bool isOutDoor_;
    bool closing_ = false;
    std::shared_ptr<ui::View> beanView_;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::Label> ownDou_;
    std::shared_ptr<ui::Button> giveButton_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
    ui::Weak<QBBeanViewDelegate> delegate_;
};
