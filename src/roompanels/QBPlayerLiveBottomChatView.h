#pragma once
// The chat page of the room's lower half: the chat list above the input bar, and for a signed-in viewer
// the treasure box near the lower right corner. It moves the bar between its three places (collapsed,
// above the system keyboard, raised with the emoji area), turns the bar's events into two calls to its
// delegate, and claims the box when the box asks for it.
#include "chat/QBPlayerLiveKeyboardView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Value.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "roompanels/QBPlayerLiveBoxView.h"

#include <memory>
#include <string>

namespace ui {
class AlertView;
class TapGestureRecognizer;
}
class QBModelLive;
class QBPlayerLiveBottomChatTableView;
class QBPlayerLiveBottomChatView;

extern const char* const kNotiGologin;

class QBPlayerLiveBottomChatViewDelegate {
public:
    // Button types of the second call.
    static constexpr int kGiftPanel = 1;
    static constexpr int kBeanPanel = 2;

    virtual ~QBPlayerLiveBottomChatViewDelegate() = default;
    // didSendMessageType:message: (type always 0): send the text as a chat line.
    virtual void playerLiveBottomChatView(QBPlayerLiveBottomChatView& view, int type, const std::string& message) {}
    // didClikButtonType: 1 the gift panel, 2 the bean panel.
    virtual void playerLiveBottomChatView(QBPlayerLiveBottomChatView& view, int buttonType) {}
};

class QBPlayerLiveBottomChatView : public ui::View,
                                   public QBPlayerLiveKeyboardViewDelegate,
                                   public ui::GestureRecognizerDelegate,
                                   public QBPlayerLiveBoxViewDelegate {
public:
    static constexpr double kBarMove = 0.25;

    // The frame's height H comes from the lower half.
    explicit QBPlayerLiveBottomChatView(const ui::Rect& frame);
    ~QBPlayerLiveBottomChatView() override;

    // Keeps the room model (null: nothing); a signed-in viewer's box shows the stored state and counts down.
    void loadChatViewDataWithModel(const std::shared_ptr<QBModelLive>& model);

    std::shared_ptr<QBPlayerLiveBottomChatTableView> chatTableView();
    std::shared_ptr<QBPlayerLiveKeyboardView> keyboardView();
    // The box; null once removed.
    std::shared_ptr<QBPlayerLiveBoxView> boxView();
    // Stops the box's countdown, takes it off the page and drops it for the page's life.
    void removeBoxView() override;
    // Closes whichever keyboard is up.
    void onTapGestureHandle();

    ui::Weak<QBPlayerLiveBottomChatViewDelegate> chatDelegate;
    std::shared_ptr<QBModelLive> liveModel;
    bool isFaceButtonState = true;   // the emoji keyboard is down
    bool keyboardIsShow = false;     // the system keyboard is up
    bool isClickFaceButton = false;  // the toggle asked for the emoji keyboard
    bool isShow = false;             // a keyboard will-show is being handled

    // The input bar's events.
    void playerLiveKeyboardView(QBPlayerLiveKeyboardView& view, int type, const std::string& message,
                                ui::View* controls) override;
    // The page's tap takes no touch inside the input bar.
    bool shouldReceiveTouch(ui::GestureRecognizer& g, const ui::Touch& touch) override;

    // The box asks for a claim with its stored number (null when none).
    void boxView(QBPlayerLiveBoxView& box, const base::Value& key) override;
    // Button 1 posts "Noti_Gologin".
    void alertView(ui::AlertView& alertView, long buttonIndex);

    void faceKeyboardBecomeFirstResponder();
    void faceKeyboardResignFirstResponder();
    void playerLiveKeyBoardNotification();
    void removeChatKeyboardNotification();
    void readyALiveChatKeyboardWillShow(const base::Notification& n);
    void readyALiveChatKeyboardWillHide(const base::Notification& n);

private:
    double listBottom() const;
    void moveBar(double y, double duration, std::function<void()> after = {});
    void setRightButtonSends(bool sends);

    std::shared_ptr<QBPlayerLiveBottomChatTableView> chatTableView_;
    std::shared_ptr<QBPlayerLiveKeyboardView> keyboardView_;
    std::shared_ptr<QBPlayerLiveBoxView> boxView_;
    bool boxRemoved_ = false;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    bool observing_ = false;
};
