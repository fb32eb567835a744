#pragma once
// The layer over a phone live: streamer pill and detail card, viewer avatars, exit, the bottom bar, the
// chat input bar with its emoji pages, the no-live label and the loading indicator. It moves the input bar
// with the system keyboard, sends lines, subscribes, asks for login, and hands all that needs the room to
// the room. The room puts its chat list into this layer, under the bottom bar, so it moves with it.
#include "phonelive/ChatKeyboardView.h"
#include "phonelive/OutLiveBottomView.h"
#include "phonelive/OutLiveUserCollectionView.h"
#include "phonelive/OutLiveUserDetailView.h"
#include "phonelive/OutLiveUserView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QBModelOutPlayLive;

// What the layer asks of the room. Default bodies: the room does not answer.
class OutLivePlayerViewDelgate {
public:
    virtual ~OutLivePlayerViewDelgate() = default;
    virtual void exitOutLiveRoom() {}
    virtual void sendMessageWithContent(const std::string& content) {}
    virtual void showBtnShow() {}
    virtual void hideBtnShow() {}
    virtual void keyBoardViewRect(const ui::Rect& rect, double duration) {}
    virtual void outLivePlayerViewGoLogin() {}
    virtual void showGiftView() {}
    virtual void showBeanView() {}
};

class OutLivePlayerView : public ui::View,
                          public ui::GestureRecognizerDelegate,
                          public OutLiveUserViewDelegate,
                          public OutLiveUserDetailViewDelegate,
                          public OutLiveBottomViewDelegate,
                          public ChatKeyboardViewDelegate,
                          public ui::AlertViewDelegate {
public:
    static constexpr double kCardWidth = 170, kCardNarrowWidth = 116.8;
    static constexpr double kHeartSize = 36;

    OutLivePlayerView(const ui::Rect& frame, bool isHorizontal);
    ~OutLivePlayerView() override;

    void getOutPlayerViewWithInfoModel(const std::shared_ptr<QBModelOutPlayLive>& info);
    // The input bar, made on first use.
    std::shared_ptr<ChatKeyboardView> keyboardView();
    // Height of the emoji area below the input strip.
    double emojiAreaHeight() const { return isHorizontal ? 160 : 180; }

    // Streamer cards.
    void showUserDtailView() override;
    void outLiveUserView(OutLiveUserView& view, ui::Button& subscribe) override;
    void outLiveUserDetailView(OutLiveUserDetailView& view, ui::Button& subscribe) override;
    // Both subscribe buttons lead here (named apart from the `userView` field).
    void userViewWithSubscribe(OutLiveUserView& card, ui::Button& subScribeBtn, OutLiveUserDetailView& detail,
                               ui::Button& btnSubscribe);
    // Bottom bar and input bar.
    void outLiveBottomView(OutLiveBottomView& bar, ui::Button& button) override;
    void sendMessage() override;
    void clickEmojiKeyboard(ui::Button& button) override;
    void onTapPlayerView();
    void onClickButtonExitOutLive(ui::Control& sender);
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;
    // Keyboard.
    void monitorKeyboardNotification();
    void removeKeyboardNotification();
    void readyALiveKeyboardWillShow(const base::Notification& n);
    void readyALiveKeyboardWillHide(const base::Notification& n);
    void duration(double seconds, const ui::Rect& endFrame);
    // Login prompt for a signed-out viewer.
    void goLogin();
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    // Floating hearts: built, switched on by nothing in the room.
    void addHeart();
    void startHeartTimer();
    void stopHeartTimer();
    void onLongPressHearts(ui::GestureRecognizer& press);

    bool isHorizontal;
    ui::Weak<OutLivePlayerViewDelgate> outLiveDelegate;
    std::shared_ptr<QBModelOutPlayLive> liveInfoModel;
    std::shared_ptr<OutLiveUserView> userView;
    std::shared_ptr<OutLiveUserDetailView> userDetailView;
    std::shared_ptr<OutLiveUserCollectionView> userCollectionView;
    std::shared_ptr<OutLiveBottomView> bottomView;
    std::shared_ptr<ui::Button> exitButton;
    std::shared_ptr<ui::Label> noLiveView;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView;
    bool isEmojiKeyboard = false;
    std::shared_ptr<ui::AlertView> loginAlert;

private:
    // Puts the avatar row right of the pill (portrait only).
    void followCard();
    std::shared_ptr<ChatKeyboardView> keyboardView_;
    std::shared_ptr<base::Timer> heartTimer_;
    std::shared_ptr<base::Timer> pressTimer_;
};
