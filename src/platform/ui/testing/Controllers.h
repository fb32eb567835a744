#pragma once
// Test driver for controllers, alerts, action sheets and the keyboard.
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui::testing {

// A fresh key window of the screen's size with `root` as its root controller, made key and visible.
std::shared_ptr<Window> showInKeyWindow(const ViewController::Ptr& root);

// Presses button `index` of the topmost alert; false when no alert is shown or the index is out of range.
bool pressAlertButton(long index);
// Presses the button titled `title` of the topmost alert.
bool pressAlertButton(const std::string& title);
AlertView::Ptr topAlert();
// Presses button `index` of the topmost action sheet.
bool pressActionSheetButton(long index);
bool pressActionSheetButton(const std::string& title);
ActionSheet::Ptr topActionSheet();

// Raises the keyboard for the first responder (or bare, when none) / lowers it and ends editing.
void raiseKeyboard();
void lowerKeyboard();
void setKeyboardHeight(double h);

// The key window's top controller (down through navigation, tabs and presentations) and the
// top of its presentation chain.
ViewController::Ptr topViewController();
ViewController::Ptr topPresentedViewController();
// Back as a user would: pops the top navigation stack when it has more than one controller,
// otherwise dismisses the top presented controller. False when there is nowhere to go back to.
bool back(bool animated = false);
// The swipe from the left edge on the top navigation controller, through its gesture recognizer.
bool swipeBack();

// Runs the run loop's due work; with the virtual clock, moves it past the transition animation.
void settle();

// Tests: every controller-level singleton back to its default (keyboard, alerts, sheets, device,
// screen, application, transitions).
void resetControllers();

} // namespace ui::testing
