/*
 * Declares the gift panel's bottom bar, which holds a label, a count text field and a send button,
 * and the delegate it reports to. The delegate gets two hooks: one with the send button and the
 * count text, and one with the keyboard's end frame, its animation duration and whether it is
 * shown. Both hooks do nothing by default, so a delegate overrides only the ones it needs.
 */
#pragma once
// The gift panel's bottom bar: count field and send button; follows the keyboard.
#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
class TextField;
}

class QBGiftBottomViewDelegate {
public:
    virtual ~QBGiftBottomViewDelegate() = default;
    // Empty by default, so a delegate that doesn't override it drops sends silently.
    virtual void giftBottomViewDidButtonSend(ui::Button& button, const std::string& giftNum) {}
    // The receiver decides where the bars go; the bar itself only passes on the keyboard's end
    // frame and whether it is shown.
    virtual void giftBottomViewChangeFrame(const ui::Rect& endFrame, double duration, bool keyBoardIsShow) {}
};

class QBGiftBottomView : public ui::View {
public:
    QBGiftBottomView(bool isHorizontal, bool isOutDoor);
    ~QBGiftBottomView() override;
    static std::shared_ptr<QBGiftBottomView> initWithHorizontal(bool isHorizontal, bool isOutDoor);

    void onClickButtonSend(ui::Button& button);
    void duration(double duration, const ui::Rect& endFrame, bool isShow);
    // The run of leading ASCII digits of a count text ("3abc" -> "3", "007" -> "007", "abc" -> "").
    static std::string leadingDigits(const std::string& text);

    // The delegate is held through ui::Weak and read with get(), so it must be checked before use.
    void setDelegate(ui::Weak<QBGiftBottomViewDelegate> d) { delegate_ = d; }
    std::shared_ptr<ui::Label> lab() const { return lab_; }
    std::shared_ptr<ui::TextField> tfNum() const { return tfNum_; }
    std::shared_ptr<ui::Button> btnSend() const { return btnSend_; }

    void layoutSubviews() override;

private:
    void monitorKeyboardNotification();
    void removeKeyboardNotification();

    bool isHorizontal_;
    std::shared_ptr<ui::Label> lab_;
    std::shared_ptr<ui::TextField> tfNum_;
    std::shared_ptr<ui::Button> btnSend_;
    ui::Weak<QBGiftBottomViewDelegate> delegate_;
    std::vector<int> observers_;
};
