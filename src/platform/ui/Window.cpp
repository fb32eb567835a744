/*
 * Implements windows and the orientation rules decided by the top of a presentation chain. A
 * window holds a root controller and follows presented controllers from it to find the top, which
 * decides rotation. Applying a new orientation updates the screen and status bar. When
 * landscape-ness changes, every window resizes itself and its chain. Showing or hiding a window
 * and swapping its root drive the matching appearance callbacks, without animation.
 */
#include "platform/ui/Window.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace ui {

namespace {
Rect screenRect() {
    auto& s = Screen::mainScreen();
    return Rect(0, 0, s.width(), s.height());
}

void applyInterfaceOrientation(int o) {
    auto& app = Application::shared();
    // Does nothing for the current orientation; windows resize only when landscape-ness actually
    // changes.
    if (o == app.statusBarOrientation()) return;
    bool wasLandscape = Screen::mainScreen().isLandscape();
    Screen::mainScreen().setLandscape(isLandscape(o));
    app.setStatusBarOrientation(o);
    if (wasLandscape != isLandscape(o))
        for (auto& w : app.windows()) w->screenDidResize();
}

// Bit n of a mask stands for orientation value n. The preference order is portrait, landscape
// right, landscape left, upside down. A mask with none of these bits falls back to portrait.
int firstSupported(unsigned mask) {
    for (int o : {InterfaceOrientationPortrait, InterfaceOrientationLandscapeRight, InterfaceOrientationLandscapeLeft,
                  InterfaceOrientationPortraitUpsideDown})
        if (mask & (1u << o)) return o;
    return InterfaceOrientationPortrait;
}
} // namespace

// The device turned (or a screen forced it): the top of the key window's presentation chain decides.
void attemptRotationToDeviceOrientation() {
    auto window = Application::shared().keyWindow();
    if (!window) return;
    auto top = window->topPresentedViewController();
    if (!top) return;
    int o = Device::current().orientation();
    // Device values outside the portrait to landscape-left range are ignored.
    if (o < InterfaceOrientationPortrait || o > InterfaceOrientationLandscapeLeft) return;
    // Turns only when the top allows autorotation and its mask includes the device orientation.
    if (!top->shouldAutorotate() || !(top->supportedInterfaceOrientations() & (1u << o))) return;
    applyInterfaceOrientation(o);
}

// A controller comes to the top: turn to an orientation it supports when the current one is not.
void rotateToSupportedOrientation(ViewController* top, bool presenting) {
    if (!top) return;
    unsigned mask = top->supportedInterfaceOrientations();
    if (mask == 0) return;
    int cur = Application::shared().statusBarOrientation();
    int dev = Device::current().orientation();
    // If the current orientation is supported, the controller may still follow the device, when
    // the device value is between 1 and 4, supported, and autorotation is allowed.
    if (mask & (1u << cur)) {
        if (dev != cur && dev >= 1 && dev <= 4 && (mask & (1u << dev)) && top->shouldAutorotate())
            applyInterfaceOrientation(dev);
        return;
    }
    // When dismissing, no preference is used and the first supported orientation wins. Example:
    // mask of landscape only, current portrait, preferred portrait: the preference fails the mask,
    // so landscape right is applied.
    int pref = presenting ? top->preferredInterfaceOrientationForPresentation() : 0;
    applyInterfaceOrientation(pref >= 1 && pref <= 4 && (mask & (1u << pref)) ? pref : firstSupported(mask));
}

Window::Window() : Window(screenRect()) {}

Window::Window(const Rect& frame) : View(frame) {
    // Calls View::setHidden directly so the window's own hide handling, with its appearance
    // callbacks and application notice, does not run during construction.
    View::setHidden(true);
    setBackgroundColor(Color::clear());
}

Window::~Window() = default;

void Window::setRootViewController(const ViewController::Ptr& vc) {
    // Only a visible window drives appearance. The old root's view is removed only if it is still
    // in this window. The new view goes in at index 0, beneath every other subview.
    if (vc == root_) return;
    Presentation::finishPending();
    bool visible = !isHidden();
    auto old = root_;
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    root_ = vc;
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(bounds());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubview(v, 0);
    if (visible) {
        vc->beginAppearanceTransition(true, false);
        vc->endAppearanceTransition();
    }
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    setHidden(false);
}

void Window::makeKeyWindow() {
    Application::shared().windowBecameKey(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setHidden(bool h) {
    bool was = isHidden();
    View::setHidden(h);
    // The view state changes first; nothing more happens if it did not change.
    if (was == h) return;
    auto top = topPresentedViewController();
    // Hiding makes every controller from root to top disappear; showing makes only the top appear.
    if (h) {
        Application::shared().windowHidden(this);
        for (auto c = root_; c; c = c->presentedViewController()) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
    } else {
        Application::shared().windowBecameVisible(std::static_pointer_cast<Window>(shared_from_this()));
        if (top) {
            top->beginAppearanceTransition(true, false);
            top->endAppearanceTransition();
        }
    }
}

ViewController::Ptr Window::topPresentedViewController() const {
    auto c = root_;
    while (c && c->presentedViewController()) c = c->presentedViewController();
    return c;
}

ViewController::Ptr Window::topViewController() const {
    // Descends through navigation and tab bar containers, stopping at a controller of neither kind
    // or at one with no current child.
    auto c = topPresentedViewController();
    while (c) {
        if (auto* n = dynamic_cast<NavigationController*>(c.get())) {
            auto t = n->topViewController();
            if (!t) break;
            c = t;
        } else if (auto* t = dynamic_cast<TabBarController*>(c.get())) {
            auto s = t->selectedViewController();
            if (!s) break;
            c = s;
        } else {
            break;
        }
    }
    return c;
}

void Window::screenDidResize() {
    setFrame(screenRect());
    Size size = bounds().size;
    // Each controller in the chain gets the window bounds if loaded, then
    // viewWillTransitionToSize, then layoutForSize; overlays are resized last.
    for (auto c = root_; c; c = c->presentedViewController()) {
        if (c->isViewLoaded()) c->view()->setFrame(bounds());
        c->viewWillTransitionToSize(size);
        c->layoutForSize(size);
    }
    for (auto& v : subviews())
        if (v->isKindOf<WindowOverlay>()) v->setFrame(bounds());
}

} // namespace ui
