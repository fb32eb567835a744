/*
 * Defines the process-wide room values and small helpers. They find windows and remove tagged
 * sheets from them, give screen sizes, build text attributes and clamp ranges. They also add a
 * tappable clear backdrop to a sheet, check the login and chat state, and show toasts and login
 * alerts.
 */
#include "legacyroom/LegacyRoomSupport.h"

#include "app/AppDelegate.h"
#include "app/ContentManager.h"
#include "chat/SocketChatModel.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "service/UserManager.h"

#include <algorithm>

long chosenLineIndex = 0;
bool isOverlayLocked = false;
bool isOverlayHidden = true;
long long beanSheetPoor = 0;
std::string beanSheetYe;

namespace legacyroom {

std::shared_ptr<ui::Window> appWindow() {
    // Falls back to the key window when there is no application delegate or it has no window.
    if (auto* d = AppDelegate::shared())
        if (auto w = d->window()) return w;
    return ui::Application::shared().keyWindow();
}

std::shared_ptr<ui::Window> keyWindow() { return ui::Application::shared().keyWindow(); }

void removeTagged(const std::shared_ptr<ui::Window>& window, int tag) {
    if (!window) return;
    // viewWithTag may return the window itself if its own tag matches, so that case is excluded.
    // Only the first match is removed.
    if (ui::View* v = window->viewWithTag(tag); v && v != window.get()) v->removeFromSuperview();
}

double screenWidth() { return ui::Screen::mainScreen().width(); }
double screenHeight() { return ui::Screen::mainScreen().height(); }

ui::Size landscapeSize() {
    double w = screenWidth(), h = screenHeight();
    // Portrait 375x667 and landscape 667x375 both give 667 x 375.
    return {std::max(w, h), std::min(w, h)};
}

ui::TextAttributes fontAttributes(const ui::Font& font) {
    ui::TextAttributes a;
    a.font = font;
    return a;
}

ui::TextAttributes fontAttributes(const ui::Font& font, const ui::Color& colour) {
    ui::TextAttributes a = fontAttributes(font);
    a.color = colour;
    return a;
}

base::Range clampRange(size_t total, size_t from, size_t length) {
    // With total 10: from 8 and length 5 gives {8, 2}; from 12 gives the empty range {10, 0} at
    // the end.
    if (from >= total) return {total, 0};
    return {from, std::min(length, total - from)};
}

void coverWithTapBackdrop(ui::View& sheet, const ui::Rect& area, std::function<void()> onTap) {
    sheet.setFrame(area);
    sheet.setBackgroundColor(ui::Color::clear());
    // The backdrop covers the whole sheet and is added now, so views added later lie above it and
    // only the free parts catch taps.
    auto backdrop = ui::View::make(ui::Rect{0, 0, area.width(), area.height()});
    backdrop->setBackgroundColor(ui::Color::clear());
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([onTap = std::move(onTap)](ui::GestureRecognizer&) { onTap(); });
    backdrop->addGestureRecognizer(tap);
    sheet.addSubview(backdrop);
}

// Logged in means the stored user id is not empty.
bool isLoggedIn() { return !UserManager::getUid().empty(); }

bool chatJoined() {
    auto v = base::UserDefaults::standard().objectForKey(kDmIsConnectedKey);
    if (v.is_null()) return false;
    // A missing value counts as not joined. Any stored value whose int reading is not 1 also
    // counts as not joined.
    return base::intValue(v) == 1;
}

void showHint(const std::string& text) { ContentManager::showHint(text, keyWindow()); }

ui::AlertView::Ptr showLoginAlert(const std::string& title, ui::Weak<ui::AlertViewDelegate> delegate) {
    // "取消" is the cancel button and "确定" the only other one. The bar's alertView treats index 0 as
    // the cancel.
    auto alert = ui::AlertView::make(title, "", delegate, "取消", {"确定"});
    alert->show();
    return alert;
}

} // namespace legacyroom
