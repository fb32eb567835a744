/*
 * Turns the swipe-back gesture off during an animated push and back on once a screen has been
 * shown. The controller becomes the delegate of both the gesture and itself, but only when the
 * gesture exists.
 */
#include "app/CustomNavigationController.h"

CustomNavigationController::CustomNavigationController() = default;

CustomNavigationController::CustomNavigationController(const Ptr& root) : ui::NavigationController(root) {}

void CustomNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    if (auto gesture = interactivePopGestureRecognizer()) {
        gesture->setDelegate(static_cast<ui::GestureRecognizerDelegate*>(this));
        setDelegate(static_cast<ui::NavigationControllerDelegate*>(this));
    }
}

void CustomNavigationController::pushViewController(const Ptr& vc, bool animated)
{
    auto gesture = interactivePopGestureRecognizer();
    if (animated && gesture) {
        gesture->setEnabled(false);
        // Only animated pushes set the flag that hides the tab bar. A push without animation
        // leaves the flag as the pushed screen had it.
        vc->setHidesBottomBarWhenPushed(true);
    }
    ui::NavigationController::pushViewController(vc, animated);
}

void CustomNavigationController::didShowViewController(ui::NavigationController&, ui::ViewController&, bool)
{
    if (auto gesture = interactivePopGestureRecognizer()) gesture->setEnabled(true);
}

bool CustomNavigationController::gestureRecognizerShouldBegin(ui::GestureRecognizer& g)
{
    // At the root the gesture is disabled, not just refused. The next didShowViewController turns
    // it back on.
    if (viewControllers().size() == 1) {
        g.setEnabled(false);
        return false;
    }
    return true;
}
