#pragma once
// Small shared steps of the earlier room screens: the windows sheets live in, the login and chat gates,
// toasts, and the two login notifications the room controller answers.
#include "platform/base/Utf16.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class View;
class Window;
}

// Process-wide values of the earlier room screens (main thread only).
// The CDN line last chosen in the line chooser.
extern long chosenLineIndex;
// The overlay's controls are locked / hidden (one room screen exists at a time).
extern bool isOverlayLocked;
extern bool isOverlayHidden;
// What the bean sheet is filled from; nothing assigns them.
extern long long beanSheetPoor;
extern std::string beanSheetYe;

namespace legacyroom {

// Posted by the tabs, the chat bar and the detail page after their login alerts.
inline constexpr const char* kClosePlayViewController = "ClosePlayViewController";
// Posted by the overlay and the full-screen bar after theirs.
inline constexpr const char* kExistsFullScreenClosePlayViewController = "existsFullScreenClosePlayViewController";

// View tags the sheets are found by across owners.
inline constexpr int kBeanSheetTag = 400;
inline constexpr int kGiftSheetTag = 666;
inline constexpr int kLineChooserTag = 2015;

// The application delegate's window, else the key window.
std::shared_ptr<ui::Window> appWindow();
std::shared_ptr<ui::Window> keyWindow();
// Removes the view tagged `tag` from a window, when there is one.
void removeTagged(const std::shared_ptr<ui::Window>& window, int tag);

// The main screen's bounds now (they turn with the interface).
double screenWidth();
double screenHeight();
// The landscape screen: long side x short side.
ui::Size landscapeSize();

// Text attributes with a font (and a colour).
ui::TextAttributes fontAttributes(const ui::Font& font);
ui::TextAttributes fontAttributes(const ui::Font& font, const ui::Color& colour);
// [from, from + length) cut to a text of `total` units.
base::Range clampRange(size_t total, size_t from, size_t length);

// Makes `sheet` a clear cover of `area` whose free part (a clear view under everything added later) runs
// `onTap` when tapped.
void coverWithTapBackdrop(ui::View& sheet, const ui::Rect& area, std::function<void()> onTap);

bool isLoggedIn();
// dmIsConnected exists and reads 1.
bool chatJoined();
// A toast on the key window.
void showHint(const std::string& text);
// The alert a login gate shows: title, no message, "取消" and "确定".
ui::AlertView::Ptr showLoginAlert(const std::string& title, ui::Weak<ui::AlertViewDelegate> delegate);

} // namespace legacyroom
