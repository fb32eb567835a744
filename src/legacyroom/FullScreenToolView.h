/*
 * Declares the owner protocol and the bottom bar that reports to it. The bar keeps a weak
 * reference to its owner and four optional callbacks, each run only if set. Its controls are
 * public so the owner can change them directly. Two private flags record whether the bar follows
 * the keyboard and whether it subscribed to keyboard changes.
 */
#pragma once
// The bottom bar of the full-screen earlier room: play/pause, refresh, a chat field with a "热词" button,
// the scrolling-comment switch and the bean button. It gates login and the chat connection, keeps its
// scrolling-comment flag with the stored switch, rides on the keyboard, and reports to its owner.
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

// Each method answers one bar action: the return key sends text, the bean button asks for gifts,
// refresh reloads, and "热词" hides the bar and title and then shows the hot-word view.
class FullScreenToolViewProtocal {
public:
    virtual ~FullScreenToolViewProtocal() = default;
    virtual void fullScreenSendAction(const std::string& text) = 0;
    virtual void fullScreenSendGiftAction() = 0;
    virtual void fullScreenRefreshAction() = 0;
    virtual void hideToolViewAndTitle() = 0;
    virtual void showReCiView() = 0;
    // The button passed is the pause button itself, so the owner can change its image to match
    // play or pause.
    virtual void fullScreenPauseOrPlayAction(ui::Button& button) = 0;
};

class FullScreenToolView : public ui::View, public ui::TextFieldDelegate, public ui::AlertViewDelegate {
public:
    // Tags of the pause holder and the pause button, for finding them by viewWithTag.
    static constexpr int kPauseHolderTag = 100;
    static constexpr int kPauseButtonTag = 101;

    explicit FullScreenToolView(const ui::Rect& frame);
    ~FullScreenToolView() override;

    void resignFullScreenToolView();
    // Also forces a layout pass, because layoutSubviews is where the full-screen state takes
    // effect.
    void setIsFullScreen(bool f) { isFullScreen = f; setNeedsLayout(); }
    void setTimerPause(std::function<void()> b) { timerPause = std::move(b); }
    void setTimerStart(std::function<void()> b) { timerStart = std::move(b); }
    void setDanmuIsOpen(std::function<void()> b) { danmuIsOpen = std::move(b); }
    void setDanmuIsClose(std::function<void()> b) { danmuIsClose = std::move(b); }

    // Handlers.
    void reCiView();
    void onClickPauseButton(ui::Control& button);
    void refreshAction();
    void send();
    void danmuAction();
    void keyNotification(const base::Notification& note);

    bool textFieldShouldBeginEditing(ui::TextField& f) override;
    void textFieldDidBeginEditing(ui::TextField& f) override;
    void textFieldDidEndEditing(ui::TextField& f) override;
    bool textFieldShouldReturn(ui::TextField& f) override;
    void alertView(ui::AlertView& alertView, long buttonIndex) override;

    void layoutSubviews() override;
    void drawRect(const ui::Rect& r) override;

    bool followsKeyboard() const { return letKeyBoardShow_; }
    bool observesKeyboard() const { return observing_; }

    // A weak reference, so the bar does not keep its owner alive. Each use checks that the owner
    // still exists.
    ui::Weak<FullScreenToolViewProtocal> delgate;
    std::function<void()> timerPause, timerStart, danmuIsOpen, danmuIsClose;
    // True while scrolling comments are shown. It is kept in step with the comment button's
    // selected state, which is the opposite.
    bool danmuOpen = true;
    bool isFullScreen = false;
    std::shared_ptr<ui::TextField> textField;
    std::shared_ptr<ui::Button> sendButton;
    std::shared_ptr<ui::Button> danmuButton;
    std::shared_ptr<ui::Button> refreshButton;
    std::shared_ptr<ui::Button> pauseButton;
    std::shared_ptr<ui::Button> reCiButton;

private:
    std::shared_ptr<ui::ImageView> line1_, line2_;
    // Set only by layoutSubviews: true in full screen. keyNotification does nothing while it is
    // false.
    bool letKeyBoardShow_ = false;
    bool observing_ = false;
};
