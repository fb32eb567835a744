/*
 * Builds and runs the bottom action sheet: the constructor fixes the button order, build() lays
 * out a dimmed full-area overlay with a panel of rows, and presses come back through
 * pressButtonAtIndex. A sheet must be owned by a shared_ptr, as make() gives, because showing and
 * closing call shared_from_this(). showInView adds it to the key window and to a file-wide list of
 * shown sheets, which is what keeps it alive on screen. close() runs the delegate and handler
 * callbacks, then takes it off the window and out of that list.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {
// Strong references to the sheets now shown, in the order they were shown, so topSheet() is the
// last one. Entries leave only through close() or reset().
std::vector<ActionSheet::Ptr>& visible() {
    static std::vector<ActionSheet::Ptr> v;
    return v;
}
// Height in points of the title row and of each button row.
constexpr double kRowHeight = 44;
} // namespace

ActionSheet::ActionSheet(std::string title, Weak<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    // An empty title means no such button. Given "Delete", {"A", "B"} and "Cancel", the indexes
    // are Delete 0, A 1, B 2, Cancel 3, with destructiveIndex_ 0 and cancelIndex_ 3.
    if (!destructiveButtonTitle.empty()) {
        buttons_.push_back(std::move(destructiveButtonTitle));
        destructiveIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = numberOfButtons() - 1;
    }
}

ActionSheet::Ptr ActionSheet::make(std::string title, Weak<ActionSheetDelegate> delegate,
                                   std::string cancelButtonTitle, std::string destructiveButtonTitle,
                                   std::vector<std::string> otherButtonTitles) {
    return std::make_shared<ActionSheet>(std::move(title), delegate, std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

long ActionSheet::addButtonWithTitle(const std::string& title) {
    long index;
    // With a cancel button, the new title takes the cancel button's slot and cancel moves down
    // one. From [Delete, A, Cancel] with cancelIndex_ 2, adding "B" gives [Delete, A, B, Cancel],
    // returns 2 and leaves cancelIndex_ at 3.
    if (cancelIndex_ >= 0) {
        buttons_.insert(buttons_.begin() + cancelIndex_, title);
        index = cancelIndex_++;
    } else {
        buttons_.push_back(title);
        index = numberOfButtons() - 1;
    }
    // Rebuilding replaces every row, so a sheet already on screen shows the new button at once.
    if (visible_) build();
    return index;
}

std::string ActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

long ActionSheet::firstOtherButtonIndex() const {
    // Others start just after a destructive button at 0. The result is -1 when that slot is past
    // the end or is the cancel button, as with [Delete, Cancel], where first is 1 and equals
    // cancelIndex_.
    long first = destructiveIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() && first != cancelIndex_ ? first : -1;
}

void ActionSheet::build() {
    removeAllSubviews();
    // Covers the whole superview, or the main screen when not yet attached. The dimming colour
    // then catches touches outside the panel.
    Rect area = superview() ? superview()->bounds()
                            : Rect(0, 0, Screen::mainScreen().width(), Screen::mainScreen().height());
    setFrame(area);
    setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
    double titleHeight = title_.empty() ? 0 : kRowHeight;
    // A title, three buttons and a cancel among them give 44 + 3 * 44 + 8 = 184, and the panel
    // sits 184 points above the bottom edge.
    double height = titleHeight + kRowHeight * static_cast<double>(buttons_.size()) + (cancelIndex_ >= 0 ? 8 : 0);
    auto panel = View::make<View>(Rect(0, area.height() - height, area.width(), height));
    panel->setBackgroundColor(Color::rgb(239, 239, 244));
    addSubview(panel);
    if (!title_.empty()) {
        auto label = View::make<Label>(Rect(16, 0, area.width() - 32, titleHeight));
        label->setFont(Font::system(13));
        label->setTextColor(Color::gray());
        label->setTextAlignment(TextAlignment::Center);
        label->setText(title_);
        panel->addSubview(label);
    }
    double y = titleHeight;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        long index = static_cast<long>(i);
        // The 8 points counted in the height above open a gap just before the cancel row.
        if (index == cancelIndex_) y += 8;
        auto b = std::make_shared<Button>(ButtonType::System);
        b->setTitle(buttons_[i]);
        if (index == destructiveIndex_) b->setTitleColor(Color::red());
        b->setBackgroundColor(Color::white());
        b->setFrame(Rect(0, y, area.width(), kRowHeight));
        // The row reports its own index, so a tap goes through the same checks as a
        // pressButtonAtIndex call from code.
        b->addAction([this, index](Control&) { pressButtonAtIndex(index); }, ControlEventTouchUpInside);
        panel->addSubview(b);
        y += kRowHeight;
    }
}

// The view argument is ignored; a sheet with no key window stays hidden and unregistered.
void ActionSheet::showInView(View*) {
    if (visible_) return;
    auto window = Application::shared().keyWindow();
    if (!window) return;
    auto me = std::static_pointer_cast<ActionSheet>(shared_from_this());
    window->addSubview(me);
    // build() runs after addSubview so that superview() gives the window's bounds to fill.
    build();
    visible_ = true;
    visible().push_back(me);
}

void ActionSheet::pressButtonAtIndex(long index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    close(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(long index, bool) {
    if (!visible_) return;
    close(index, false);
}

void ActionSheet::close(long index, bool pressed) {
    // This strong reference keeps the sheet alive through removeFromSuperview and the erase from
    // the shown list, which may drop the last other owners while callbacks still use *this.
    auto keep = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // Cleared first, so a callback that presses or dismisses again returns early instead of
    // closing twice.
    visible_ = false;
    // Only a press is reported as a choice, with the delegate before the handler. Both paths then
    // get will-dismiss before the sheet leaves the window and did-dismiss after it is gone.
    if (pressed) {
        if (auto* d = delegate()) d->actionSheet(*this, index);
        if (handler_) handler_(*this, index);
    }
    if (auto* d = delegate()) d->actionSheetWillDismiss(*this, index);
    removeFromSuperview();
    auto& v = visible();
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    if (auto* d = delegate()) d->actionSheetDidDismiss(*this, index);
    // The handler is dropped after one close, so showing the sheet again needs a new setHandler.
    handler_ = nullptr;
}

std::vector<ActionSheet::Ptr> ActionSheet::visibleSheets() { return visible(); }

ActionSheet::Ptr ActionSheet::topSheet() { return visible().empty() ? nullptr : visible().back(); }

void ActionSheet::reset() {
    // Takes down every shown sheet without any delegate calls and drops their handlers.
    for (auto& s : visible()) {
        s->visible_ = false;
        s->handler_ = nullptr;
        s->removeFromSuperview();
    }
    visible().clear();
}

void ActionSheet::describeDetails(std::string& out) const { out += " title=\"" + title_ + "\""; }

} // namespace ui
