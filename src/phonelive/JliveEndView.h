#pragma once
// The live-ended summary over the on-air screen: avatar, closing line, length of the live, close button.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

class JliveEndViewDelegate {
public:
    virtual ~JliveEndViewDelegate() = default;
    virtual void jliveEndViewDidExitButton() = 0;
};

class JliveEndView : public ui::View {
public:
    JliveEndView(const ui::Rect& frame, bool isHorizontal);

    void exitButtonOnClick();

    ui::Weak<JliveEndViewDelegate> delegate;
    std::shared_ptr<ui::ImageView> background;
    std::shared_ptr<ui::Button> exitButton;
    std::shared_ptr<ui::ImageView> imageAvatar;
    std::shared_ptr<ui::Label> labTitle;
    std::shared_ptr<ui::Label> labTime;
    std::shared_ptr<ui::Label> labNums;
};
