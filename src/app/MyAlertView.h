#pragma once
// The older alert panel with an invitation picture: a white panel (message, line, one or two buttons)
// over a picture, laid out against the key window. A tap reports the button's tag to the delegate.
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
}

class MyAlertView;

class MyAlertViewDelegate {
public:
    virtual ~MyAlertViewDelegate() = default;
    virtual void myAlertView(MyAlertView& alertView, long buttonIndex) {}
};

class MyAlertView : public ui::View {
public:
    // An empty cancel title gives the one-button layout.
    MyAlertView(const std::string& message, ui::Weak<MyAlertViewDelegate> delegate,
                const std::string& cancelButtonTitle, const std::string& otherButtonTitle);
    static std::shared_ptr<MyAlertView> initWithMessage(const std::string& message,
                                                        ui::Weak<MyAlertViewDelegate> delegate,
                                                        const std::string& cancelButtonTitle,
                                                        const std::string& otherButtonTitle);

    // On the key window (nothing without one).
    void show();
    void hide();
    void buttonAction(ui::Control& sender);

    MyAlertViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ui::Weak<MyAlertViewDelegate> d) { delegate_ = d; }

    std::shared_ptr<ui::View> panel() const { return panel_; }
    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_; }
    std::shared_ptr<ui::View> line() const { return line_; }
    std::shared_ptr<ui::ImageView> picture() const { return picture_; }
    // Cancel first when there is one.
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

private:
    std::shared_ptr<ui::Button> makeButton(const std::string& title, const ui::Color& background, double fontSize,
                                           int tag);

    ui::Weak<MyAlertViewDelegate> delegate_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::Label> messageLabel_;
    std::shared_ptr<ui::View> line_;
    std::shared_ptr<ui::ImageView> picture_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    bool hiding_ = false;
};
