/*
 * Builds and runs the centred alert box: the constructor puts the cancel button first, build()
 * sizes the title and message labels and lays the buttons under them, and each button calls
 * pressButtonAtIndex with its index. Showing needs a shared_ptr owner, as make() gives, and a key
 * window. A shown alert goes into a file-wide list of alerts on screen and into a history that
 * lasts until reset(). close() reports to the delegate and handler in a fixed order before taking
 * the alert down.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

namespace {
std::vector<AlertView::Ptr>& visible() {
    static std::vector<AlertView::Ptr> v;
    return v;
}
// Every alert shown since the last reset(), closed or not, kept as strong references so tests can
// read them afterwards.
std::vector<AlertView::Ptr>& history() {
    static std::vector<AlertView::Ptr> v;
    return v;
}
constexpr double kBoxWidth = 270, kButtonHeight = 44;
} // namespace

AlertView::AlertView(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

AlertView::Ptr AlertView::make(std::string title, std::string message, Weak<AlertViewDelegate> delegate,
                               std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                                       std::move(otherButtonTitles));
}

// Title, message and button changes rebuild the whole box while shown, so the layout re-fits the
// new text.
void AlertView::setTitle(const std::string& t) {
    title_ = t;
    if (visible_) build();
}

void AlertView::setMessage(const std::string& m) {
    message_ = m;
    if (visible_) build();
}

long AlertView::addButtonWithTitle(const std::string& title) {
    // Added buttons always go last, even after a cancel button, which stays at 0.
    buttons_.push_back(title);
    if (visible_) build();
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<size_t>(index)];
}

long AlertView::firstOtherButtonIndex() const {
    // Skips a cancel button at 0. The result is -1 when no button follows, as with a cancel button
    // alone.
    long first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

void AlertView::build() {
    removeAllSubviews();
    Rect area = superview() ? superview()->bounds()
                            : Rect(0, 0, Screen::mainScreen().width(), Screen::mainScreen().height());
    setFrame(area);
    setBackgroundColor(Color::rgb(0, 0, 0, 0.4));
    double inner = kBoxWidth - 32;
    auto title = View::make<Label>();
    title->setFont(Font::boldSystem(17));
    title->setNumberOfLines(0);
    title->setTextAlignment(TextAlignment::Center);
    title->setText(title_);
    // The 1e9 height leaves the label's height unbounded, so it wraps to the inner width of 238
    // points.
    Size ts = title->sizeThatFits({inner, 1e9});
    // An empty title or message gets height 0, so the next item moves up. A 22-point title with no
    // message puts the title at 20 to 42, the message at 46 and the buttons at y 66.
    title->setFrame(Rect(16, 20, inner, title_.empty() ? 0 : ts.height));
    auto message = View::make<Label>();
    message->setFont(Font::system(13));
    message->setNumberOfLines(0);
    message->setTextAlignment(TextAlignment::Center);
    message->setText(message_);
    Size ms = message->sizeThatFits({inner, 1e9});
    message->setFrame(Rect(16, title->frame().maxY() + 4, inner, message_.empty() ? 0 : ms.height));
    double y = message->frame().maxY() + 20;
    // Exactly two buttons share one row at 135 points each. Other counts stack full width, so with
    // y 66, three buttons make the box 66 + 132 = 198 high, and two make it 110.
    bool sideBySide = buttons_.size() == 2;
    double boxHeight = y + (buttons_.empty() ? 0 : sideBySide ? kButtonHeight : kButtonHeight * buttons_.size());
    // Centred in the area; box_ is replaced on each build.
    box_ = View::make<View>(Rect((area.width() - kBoxWidth) / 2, (area.height() - boxHeight) / 2, kBoxWidth, boxHeight));
    box_->setBackgroundColor(Color::white());
    box_->layer().cornerRadius = 7;
    addSubview(box_);
    box_->addSubview(title);
    box_->addSubview(message);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto b = std::make_shared<Button>(ButtonType::System);
        b->setTitle(buttons_[i]);
        if (sideBySide) b->setFrame(Rect(kBoxWidth / 2 * static_cast<double>(i), y, kBoxWidth / 2, kButtonHeight));
        else b->setFrame(Rect(0, y + kButtonHeight * static_cast<double>(i), kBoxWidth, kButtonHeight));
        long index = static_cast<long>(i);
        b->addAction([this, index](Control&) { pressButtonAtIndex(index); }, ControlEventTouchUpInside);
        box_->addSubview(b);
    }
}

void AlertView::show() {
    if (visible_) return;
    auto window = Application::shared().keyWindow();
    if (!window) return;
    // shared_from_this() needs a shared_ptr owner. The two lists then keep the alert alive while
    // it is shown and after.
    auto me = std::static_pointer_cast<AlertView>(shared_from_this());
    window->addSubview(me);
    // build() runs after addSubview so that superview() gives the window's bounds.
    build();
    visible_ = true;
    visible().push_back(me);
    history().push_back(me);
}

void AlertView::showWithHandler(Handler h) {
    handler_ = std::move(h);
    show();
}

void AlertView::pressButtonAtIndex(long index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return;
    close(index, true);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool) {
    if (!visible_) return;
    close(index, false);
}

void AlertView::close(long index, bool pressed) {
    // Holds the alert alive while it leaves the window and the shown list, since callbacks still
    // run on *this.
    auto keep = std::static_pointer_cast<AlertView>(shared_from_this());
    // Cleared before any callback, so a press or dismiss made from inside one is ignored.
    visible_ = false;
    if (pressed) {
        if (auto* d = delegate()) d->alertView(*this, index);
        if (handler_) handler_(*this, index);
    }
    if (auto* d = delegate()) d->alertViewWillDismiss(*this, index);
    removeFromSuperview();
    auto& v = visible();
    v.erase(std::remove(v.begin(), v.end(), keep), v.end());
    if (auto* d = delegate()) d->alertViewDidDismiss(*this, index);
    // The handler serves one close, so showWithHandler must be used again for a later showing.
    handler_ = nullptr;
}

std::vector<AlertView::Ptr> AlertView::visibleAlerts() { return visible(); }

AlertView::Ptr AlertView::topAlert() { return visible().empty() ? nullptr : visible().back(); }

const std::vector<AlertView::Ptr>& AlertView::shownAlerts() { return history(); }

// Takes down shown alerts without delegate calls and empties both the shown list and the history.
void AlertView::reset() {
    for (auto& a : visible()) {
        a->visible_ = false;
        a->handler_ = nullptr;
        a->removeFromSuperview();
    }
    visible().clear();
    history().clear();
}

void AlertView::describeDetails(std::string& out) const {
    out += " title=\"" + title_ + "\" message=\"" + message_ + "\"";
}

} // namespace ui
