#pragma once
// The system alert: title, message and buttons, shown on the key window above everything.
// Pressing a button tells the delegate (or the block) the button's index, then the alert goes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    // A button was pressed.
    virtual void alertView(AlertView& alertView, long buttonIndex) {}
    virtual void alertViewWillDismiss(AlertView& alertView, long buttonIndex) {}
    virtual void alertViewDidDismiss(AlertView& alertView, long buttonIndex) {}
    virtual void alertViewCancel(AlertView& alertView) {}
};

class AlertView : public WindowOverlay {
public:
    using Ptr = std::shared_ptr<AlertView>;
    using Handler = std::function<void(AlertView&, long buttonIndex)>;

    // The cancel button (when given) has index 0; the others follow in order.
    AlertView(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static Ptr make(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
                    std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& m);
    AlertViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(Weak<AlertViewDelegate> d) { delegate_ = d; }
    // The block form: called with the pressed index (after the delegate).
    void setHandler(Handler h) { handler_ = std::move(h); }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    long firstOtherButtonIndex() const;

    // Shows on the key window (nothing without one). Shown alerts stack, the newest on top.
    void show();
    // The block form of show.
    void showWithHandler(Handler h);
    bool isVisible() const { return visible_; }
    // A press: delegate alertView(..), the block, then the alert goes.
    void pressButtonAtIndex(long index);
    // Dismissal by code: no press is reported, only the will/did-dismiss calls.
    void dismissWithClickedButtonIndex(long index, bool animated);

    // Alerts on screen, oldest first; and every alert shown since the last reset (tests read texts).
    static std::vector<Ptr> visibleAlerts();
    static Ptr topAlert();
    static const std::vector<Ptr>& shownAlerts();
    static void reset();

    void describeDetails(std::string& out) const override;

private:
    void build();
    void close(long index, bool pressed);

    std::string title_, message_;
    Weak<AlertViewDelegate> delegate_;
    Handler handler_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    bool visible_ = false;
    View::Ptr box_;
};

} // namespace ui
