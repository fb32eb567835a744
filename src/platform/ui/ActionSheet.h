#pragma once
// The action sheet: a title and a column of buttons rising from the bottom of the key window.
// Indexes: the destructive button first, then the others, then the cancel button.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace ui {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // A button was pressed.
    virtual void actionSheet(ActionSheet& sheet, long buttonIndex) {}
    virtual void actionSheetWillDismiss(ActionSheet& sheet, long buttonIndex) {}
    virtual void actionSheetDidDismiss(ActionSheet& sheet, long buttonIndex) {}
};

class ActionSheet : public WindowOverlay {
public:
    using Ptr = std::shared_ptr<ActionSheet>;
    using Handler = std::function<void(ActionSheet&, long buttonIndex)>;

    ActionSheet(std::string title, Weak<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    static Ptr make(std::string title, Weak<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                    std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    ActionSheetDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(Weak<ActionSheetDelegate> d) { delegate_ = d; }
    void setHandler(Handler h) { handler_ = std::move(h); }

    // Added buttons go before the cancel button.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    long firstOtherButtonIndex() const;

    // Shown on the key window whatever view is given (the view only places it on the phone).
    void showInView(View* view);
    bool isVisible() const { return visible_; }
    void pressButtonAtIndex(long index);
    void dismissWithClickedButtonIndex(long index, bool animated);

    static std::vector<Ptr> visibleSheets();
    static Ptr topSheet();
    static void reset();

    void describeDetails(std::string& out) const override;

private:
    void build();
    void close(long index, bool pressed);

    std::string title_;
    Weak<ActionSheetDelegate> delegate_;
    Handler handler_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1, destructiveIndex_ = -1;
    bool visible_ = false;
};

} // namespace ui
