/*
 * Drives controllers, alerts, action sheets and the keyboard from tests, working through the key
 * window and the shared singletons. Alert and sheet helpers act on whatever is topmost at the
 * moment of the call and check the index before pressing. The navigation helpers find the top
 * controller from the key window, then either pop a navigation stack or dismiss a presentation.
 * settle and resetControllers move time forward and put shared state back between tests.
 */
#include "platform/ui/testing/Controllers.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/testing/Driver.h"

namespace ui::testing {

std::shared_ptr<Window> showInKeyWindow(const ViewController::Ptr& root) {
    auto w = std::make_shared<Window>();
    w->setRootViewController(root);
    w->makeKeyAndVisible();
    return w;
}

AlertView::Ptr topAlert() { return AlertView::topAlert(); }

bool pressAlertButton(long index) {
    auto a = AlertView::topAlert();
    // Negative or past-the-end indexes are refused before anything is pressed.
    if (!a || index < 0 || index >= a->numberOfButtons()) return false;
    a->pressButtonAtIndex(index);
    return true;
}

bool pressAlertButton(const std::string& title) {
    auto a = AlertView::topAlert();
    if (!a) return false;
    // The first button in index order with exactly that title is pressed through the index
    // overload, which fetches the top alert again.
    for (long i = 0; i < a->numberOfButtons(); ++i)
        if (a->buttonTitleAtIndex(i) == title) return pressAlertButton(i);
    return false;
}

ActionSheet::Ptr topActionSheet() { return ActionSheet::topSheet(); }

bool pressActionSheetButton(long index) {
    auto s = ActionSheet::topSheet();
    if (!s || index < 0 || index >= s->numberOfButtons()) return false;
    s->pressButtonAtIndex(index);
    return true;
}

bool pressActionSheetButton(const std::string& title) {
    auto s = ActionSheet::topSheet();
    if (!s) return false;
    for (long i = 0; i < s->numberOfButtons(); ++i)
        if (s->buttonTitleAtIndex(i) == title) return pressActionSheetButton(i);
    return false;
}

void raiseKeyboard() { Keyboard::shared().show(); }

void lowerKeyboard() {
    // Editing ends in the key window first, then any first responder elsewhere resigns, and the
    // keyboard is hidden even when neither step applied.
    if (auto w = Application::shared().keyWindow()) w->endEditing(true);
    if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
    Keyboard::shared().hide();
}

void setKeyboardHeight(double h) { Keyboard::shared().setHeight(h); }

ViewController::Ptr topViewController() {
    auto w = Application::shared().keyWindow();
    return w ? w->topViewController() : nullptr;
}

ViewController::Ptr topPresentedViewController() {
    auto w = Application::shared().keyWindow();
    return w ? w->topPresentedViewController() : nullptr;
}

namespace {
// The navigation controller holding the top controller, if any.
std::shared_ptr<NavigationController> topNavigation() {
    auto top = topViewController();
    if (!top) return nullptr;
    // The top controller counts itself when it is a navigation controller; otherwise its enclosing
    // one is used, which may be null.
    if (auto n = std::dynamic_pointer_cast<NavigationController>(top)) return n;
    return top->navigationController();
}
} // namespace

bool back(bool animated) {
    // Pending transitions finish first, so the stacks and presentations checked below are in their
    // final state.
    Presentation::finishPending();
    // A stack of one controller cannot pop, so it falls through to dismissal.
    if (auto nav = topNavigation(); nav && nav->viewControllers().size() > 1) {
        nav->popViewControllerAnimated(animated);
        return true;
    }
    auto top = topPresentedViewController();
    // A top controller with no presenter, such as the root itself, leaves nothing to dismiss.
    if (!top || !top->presentingViewController()) return false;
    top->dismissViewControllerAnimated(animated);
    return true;
}

bool swipeBack() {
    auto nav = topNavigation();
    if (!nav || !nav->isViewLoaded()) return false;
    // Success is judged by the stack count read right after the pan. For a 320-wide view the drag
    // runs from x 4 to x 192 at mid-height.
    size_t before = nav->viewControllers().size();
    View* v = nav->view().get();
    // From the left edge to past the middle, through the window's touch dispatch.
    pan(v->convertPointTo({4, v->height() / 2}, nullptr), v->convertPointTo({v->width() * 0.6, v->height() / 2}, nullptr));
    return nav->viewControllers().size() < before;
}

void settle() {
    auto& loop = base::RunLoop::main();
    // The virtual clock jumps 0.01 s past the transition duration, so timed transitions fire
    // before leftovers are forced to finish and queued work is drained.
    if (loop.usingVirtualClock()) loop.advance(kTransitionDuration + 0.01);
    Presentation::finishPending();
    loop.drain();
}

void resetControllers() {
    Presentation::reset();
    AlertView::reset();
    ActionSheet::reset();
    Keyboard::shared().reset();
    Device::current().reset();
    Screen::mainScreen().reset();
    Application::shared().reset();
}

} // namespace ui::testing
