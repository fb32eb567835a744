/*
 * Implements view controllers: lazy view loading, a four-state appearance cycle that passes down
 * to children whose views sit inside the parent's view, parent/child containment, and full-screen
 * modal presentation. Presentation links live on the root of a parent chain. The presenter holds
 * presented_ strongly, and the presented controller points back through a weak presenting_, so a
 * stack of presentations is walked through presented_. Present and dismiss do their immediate part
 * at once: view insertion, will-callbacks and rotation. They hand view removal, did-callbacks,
 * link resets and the completion to Presentation::schedule. Every beginAppearanceTransition needs
 * a matching endAppearanceTransition to reach a settled state.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ui {

// Orientation follows the top of the presentation chain (Window.cpp).
void rotateToSupportedOrientation(ViewController* top, bool presenting);

namespace {
// Makes a view follow its superview's width and height; every full-screen controller view here
// gets it.
constexpr unsigned kFullSize = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;

// With no window the main screen's size is used, so a view can be framed before it is in any
// window.
Rect fullScreenRect(Window* window) {
    if (window) return window->bounds();
    auto& s = Screen::mainScreen();
    return Rect(0, 0, s.width(), s.height());
}

// Puts a full-screen controller view into the window, below alerts and action sheets.
void insertFullScreen(Window* window, const View::Ptr& v, const View* below = nullptr) {
    v->setFrame(fullScreenRect(window));
    v->setAutoresizingMask(kFullSize);
    if (!window) return;
    // An explicit sibling is used only when it is a direct subview of this window. Otherwise the
    // view takes the index of the first WindowOverlay, which pushes that overlay and all later
    // ones above it. With no overlay it goes on top.
    if (below && below->superview() == window) {
        window->insertSubviewBelow(v, below);
        return;
    }
    const auto& subs = window->subviews();
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i]->isKindOf<WindowOverlay>()) {
            window->insertSubview(v, i);
            return;
        }
    }
    window->addSubview(v);
}
} // namespace

// Null gives null, and a controller with no parent is its own root.
ViewController* rootAncestor(ViewController* vc) {
    while (vc && vc->parentViewController()) vc = vc->parentViewController();
    return vc;
}

ViewController::ViewController() = default;

// Children keep only a raw pointer back, so it is cleared for any child that outlives this
// controller through another owner.
ViewController::~ViewController() {
    for (auto& c : children_) c->parent_ = nullptr;
}

View::Ptr ViewController::view() {
    // loadingView_ stops recursion: a view() call made during loadView returns the current,
    // possibly null, view_ instead of loading again.
    if (!view_ && !loadingView_) {
        loadingView_ = true;
        loadView();
        // If an override sets no view, the base loadView supplies one, so view_ is non-null from
        // here on.
        if (!view_) ViewController::loadView();
        view_->setViewDelegate(Weak<Responder>(this));
        loadingView_ = false;
        // viewDidLoad runs after the loading flag is cleared, so it can call view() and get the
        // loaded view.
        viewDidLoad();
    }
    return view_;
}

// Setting null clears the view, and the next view() call loads a new one.
void ViewController::setView(View::Ptr v) {
    view_ = std::move(v);
    if (view_) view_->setViewDelegate(Weak<Responder>(this));
}

void ViewController::loadView() {
    auto& s = Screen::mainScreen();
    auto v = View::make<View>(Rect(0, 0, s.width(), s.height()));
    v->setAutoresizingMask(kFullSize);
    setView(v);
}

// Repeats in the same direction are ignored, so windows and containers can call this without
// checking state; a start to disappear while still Appearing is accepted. Appearing loads the view
// and lays it out after viewWillAppear, so that callback can change layout first. Children are
// visited after this controller's own callback.
void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) return;
        view();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
        view_->layoutIfNeeded();
    } else {
        if (appearance_ == AppearanceState::Disappeared || appearance_ == AppearanceState::Disappearing) return;
        appearance_ = AppearanceState::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto* c : appearanceChildren()) c->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Holds a strong reference so a did-callback that drops the last owner cannot destroy this
    // controller mid-call.
    auto keep = weak_from_this().lock();
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        // In a settled state there is nothing to finish, and children are not visited either.
        return;
    }
    for (auto* c : appearanceChildren()) c->endAppearanceTransition();
}

// A child counts only if its view is loaded and lies somewhere inside this controller's view;
// other children keep their own appearance state.
std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> out;
    if (!view_) return out;
    for (auto& c : children_)
        if (c->view_ && c->view_->isDescendantOf(view_.get())) out.push_back(c.get());
    return out;
}

void ViewController::setTabBarItem(const TabBarItem& item) {
    tabBarItem_ = item;
    // Every TabBarController up the chain is refreshed, not only the nearest.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* t = dynamic_cast<TabBarController*>(p)) t->refreshTabBar();
}

void ViewController::addChildViewController(const Ptr& child) {
    // Null, self and an existing child are ignored. A child of another parent is removed from it
    // first, which fires its didMoveToParentViewController(null).
    if (!child || child.get() == this || child->parent_ == this) return;
    if (child->parent_) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // The parent's children_ may hold the last owner, so self() keeps this alive through the erase
    // and the did-move callback. The view is not taken out of its superview here.
    auto keep = self();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* n = dynamic_cast<NavigationController*>(p))
            return std::static_pointer_cast<NavigationController>(n->shared_from_this());
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* t = dynamic_cast<TabBarController*>(p))
            return std::static_pointer_cast<TabBarController>(t->shared_from_this());
    return nullptr;
}

ViewController::Ptr ViewController::presentingViewController() const {
    // Both look at the root of the parent chain, so a child inside a presented container reports
    // the container's links.
    const ViewController* r = this;
    while (r->parent_) r = r->parent_;
    return r->presenting_.lock();
}

ViewController::Ptr ViewController::presentedViewController() const {
    const ViewController* r = this;
    while (r->parent_) r = r->parent_;
    return r->presented_;
}

void ViewController::presentViewController(const Ptr& vc, bool animated, std::function<void()> completion) {
    if (!vc) return;
    Presentation::finishPending();
    ViewController* p = rootAncestor(this);
    // A root presents one controller at a time; a second request is logged and dropped, and its
    // completion is never called.
    if (p->presented_) {
        base::log("Warning: attempt to present " + vc->className() + " on " + p->className() +
                  " which is already presenting " + p->presented_->className());
        return;
    }
    // The controller must be free: not a child, not presented by anyone, and not the presenting
    // root itself.
    if (vc->parent_ || !vc->presenting_.expired() || vc.get() == p) {
        base::log("Warning: " + vc->className() + " is already shown and cannot be presented");
        return;
    }
    auto presenter = p->self();
    Window* window = p->view_ ? p->view_->window() : nullptr;
    // Without a window or while not visible, only the links and the view insertion are made, with
    // no appearance callbacks or rotation.
    bool onScreen = window && p->isVisible();

    p->presented_ = vc;
    vc->presenting_ = presenter;
    vc->beingPresented_ = true;
    // The new view enters the window at once, below overlays, while the presenter's view is still
    // there.
    insertFullScreen(window, vc->view());
    if (onScreen) {
        // Rotation comes before the will-callbacks, so they run in an orientation the presented
        // controller supports.
        rotateToSupportedOrientation(vc.get(), true);
        p->beginAppearanceTransition(false, animated);
        vc->beginAppearanceTransition(true, animated);
    }
    // The deferred block holds the presenter weakly and the presented controller strongly; a
    // presenter gone by then is skipped.
    std::weak_ptr<ViewController> weakP = presenter;
    Presentation::schedule(animated, [weakP, vc, onScreen, completion = std::move(completion)] {
        // The presenter's view leaves the window only if this presentation still stands and the
        // presented view reached a window.
        auto p = weakP.lock();
        // A full-screen presentation takes the presenter's view out of the window.
        if (p && p->presented_ == vc && p->view_ && vc->view_ && vc->view_->window()) p->view_->removeFromSuperview();
        if (onScreen) {
            if (p) p->endAppearanceTransition();
            vc->endAppearanceTransition();
        }
        // Cleared before the completion, so the completion sees isBeingPresented() as false.
        vc->beingPresented_ = false;
        if (completion) completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    Presentation::finishPending();
    ViewController* r = rootAncestor(this);
    Ptr presenter, target;
    // A presenting root dismisses what it presented; otherwise a presented root dismisses itself.
    // With neither, the completion is posted to the main run loop rather than called directly.
    if (r->presented_) {
        presenter = r->self();
        target = r->presented_;
    } else if (auto p = r->presenting_.lock()) {
        presenter = p;
        target = r->self();
    } else {
        if (completion) base::RunLoop::main().post(std::move(completion));
        return;
    }
    std::vector<Ptr> chain;
    // Example: A presents B and B presents C; dismissing on A gives chain [B, C], with C as top.
    for (Ptr c = target; c; c = c->presented_) chain.push_back(c);
    Ptr top = chain.back();
    // The top of the chain is the one on screen; the ones below it have left the window.
    Window* window = top->view_ ? top->view_->window() : nullptr;
    bool onScreen = window != nullptr;

    // The presenter's view goes back below the top view if it is in no window or another one. If
    // it is already in this window, only its frame is reset to the window bounds.
    if (window && presenter->view_ && presenter->view_->window() != window)
        insertFullScreen(window, presenter->view(), top->view_.get());
    else if (window && presenter->view_)
        presenter->view_->setFrame(window->bounds());
    target->beingDismissed_ = true;
    // Only the top and the presenter get callbacks; the controllers between them had already
    // disappeared. Rotation here follows the will-callbacks, unlike in present.
    if (onScreen) {
        top->beginAppearanceTransition(false, animated);
        presenter->beginAppearanceTransition(true, animated);
        rotateToSupportedOrientation(presenter.get(), false);
    }
    Presentation::schedule(animated, [presenter, target, chain, top, onScreen, completion = std::move(completion)] {
        for (auto& c : chain)
            if (c->view_) c->view_->removeFromSuperview();
        if (onScreen) {
            top->endAppearanceTransition();
            presenter->endAppearanceTransition();
        }
        // The presenter's link is cleared only if it still points at the target; every controller
        // in the chain loses both links.
        if (presenter->presented_ == target) presenter->presented_.reset();
        for (auto& c : chain) {
            c->presenting_.reset();
            c->presented_.reset();
        }
        // Cleared before the completion runs.
        target->beingDismissed_ = false;
        if (completion) completion();
    });
}

// Read from the application, so every controller reports the same value.
int ViewController::interfaceOrientation() const { return Application::shared().statusBarOrientation(); }

// Applies this controller's own preferences directly, whether or not it is on top.
void ViewController::setNeedsStatusBarAppearanceUpdate() {
    auto& app = Application::shared();
    app.setStatusBarHidden(prefersStatusBarHidden());
    app.setStatusBarStyle(preferredStatusBarStyle());
}

// The view's superview comes first, then the parent, then the presenter. A presented root whose
// view is in a window therefore hands on to the window, not to its presenter.
Responder* ViewController::nextResponder() const {
    if (view_ && view_->superview()) return view_->superview();
    if (parent_) return parent_;
    if (auto p = presenting_.lock()) return p.get();
    return nullptr;
}

void ViewController::layoutForSize(Size size) {
    // The default only forwards the size to appearance children.
    for (auto* c : appearanceChildren()) c->layoutForSize(size);
}

} // namespace ui
