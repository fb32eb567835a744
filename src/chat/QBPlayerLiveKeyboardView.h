#pragma once
// The chat input bar of the room's chat page: emoji toggle, text field, gift and bean/send buttons over a
// 150-point emoji area of five pages. It reports each action to its delegate as a typed event and sends
// nothing itself; a signed-out viewer gets the login prompt instead of any event.
#include "chat/FacialView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Control;
class PageControl;
}

class QBPlayerLiveKeyboardView;

class QBPlayerLiveKeyboardViewDelegate {
public:
    // Event types.
    static constexpr int kFaceToggle = 0;
    static constexpr int kGift = 1;
    static constexpr int kBean = 2;
    static constexpr int kSend = 3;

    virtual ~QBPlayerLiveKeyboardViewDelegate() = default;
    // didSendMessageType:message:controls:
    virtual void playerLiveKeyboardView(QBPlayerLiveKeyboardView& view, int type, const std::string& message,
                                        ui::View* controls) {}
};

class QBPlayerLiveKeyboardView : public ui::View,
                                 public ui::TextFieldDelegate,
                                 public ui::ScrollViewDelegate,
                                 public facialViewDelegate {
public:
    static constexpr double kBarHeight = 40;
    static constexpr double kEmojiHeight = 150;
    static constexpr int kPages = 5;
    static constexpr int kFacesPerPage = 20;

    // The host gives the frame (screen width x 190).
    explicit QBPlayerLiveKeyboardView(const ui::Rect& frame);
    void setupUI();

    const std::shared_ptr<ui::View>& topView() const { return topView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<ui::Button>& giftButton() const { return giftButton_; }
    const std::shared_ptr<ui::Button>& beanButton() const { return beanButton_; }
    const std::vector<std::shared_ptr<FacialView>>& facialViews() const { return facialViews_; }

    // True: beanButton asks for the bean panel; false: it sends the text. The chat page sets it.
    bool isBeanButtonImg = true;
    // Every code of the emoji list, in list order.
    std::vector<std::string> expressionArray;
    ui::Weak<QBPlayerLiveKeyboardViewDelegate> keyboardDelegate;

    void onClickFaceButton();
    void onClickGiftButton();
    void onClickBeanButton();

    bool textFieldShouldBeginEditing(ui::TextField& f) override;
    bool textFieldShouldReturn(ui::TextField& f) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
    void selectedFacialView(const std::string& text) override;

private:
    // False (after the login prompt with the word) for a signed-out viewer.
    bool signedInOrPrompt(const std::string& actionWord);
    void send(int type, std::string text, ui::View* controls);

    std::shared_ptr<ui::View> topView_, bottomView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::Button> faceButton_, giftButton_, beanButton_;
    std::shared_ptr<ui::TextField> textField_;
    std::vector<std::shared_ptr<FacialView>> facialViews_;
};
