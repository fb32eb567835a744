/*
 * Implements a stack navigation container with a top bar and a left-edge swipe that pops. Push,
 * pop, pop-to and setViewControllers first finish any pending presentation, edit the stack and the
 * child list, then call transition. transition places the new top's view below the bar and begins
 * appearance callbacks, then schedules the rest through Presentation: removing old views, ending
 * appearance, detaching removed children and telling the delegate. willMove runs before transition
 * and didMove after it.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"

namespace ui {

NavigationBar::NavigationBar() {
    auto& s = Screen::mainScreen();
    // Screen-wide, 44 points high, 20 points from the top, and stretching with its superview's
    // width.
    setFrame(Rect(0, 20, s.width(), 44));
    setAutoresizingMask(AutoresizingFlexibleWidth);
    setBackgroundColor(Color::rgb(247, 247, 247));
}

void NavigationBar::describeDetails(std::string& out) const {
    if (!title_.empty()) out += " title=\"" + title_ + "\"";
}

void ScreenEdgePanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (!touches.empty() && view()) {
        Point p = touches.front().locationIn(view());
        // A touch that begins further than kEdgeWidth from the left edge fails the recogniser at
        // once, so only swipes from the edge can drive the pop.
        if (p.x > kEdgeWidth) {
            setState(GestureState::Failed);
            return;
        }
    }
    PanGestureRecognizer::touchesBegan(touches);
}

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const Ptr& root) {
    // A null root leaves the stack empty.
    if (!root) return;
    ViewController::addChildViewController(root);
    stack_.push_back(root);
    root->didMoveToParentViewController(this);
}

ViewController::Ptr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

void NavigationController::loadView() {
    auto& s = Screen::mainScreen();
    auto v = View::make<View>(Rect(0, 0, s.width(), s.height()));
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    v->setBackgroundColor(Color::white());
    setView(v);
    bar_ = View::make<NavigationBar>();
    v->addSubview(bar_);
    popGesture_ = std::make_shared<ScreenEdgePanGestureRecognizer>();
    popGesture_->addTarget(this, &NavigationController::onPopGesture);
    v->addGestureRecognizer(popGesture_);
    // The stack may have been filled before the view existed, so the top controller is placed now.
    if (auto top = topViewController()) place(top);
    updateBars();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    // Calling view() loads the view if needed, and loading is what creates bar_.
    view();
    return bar_;
}

void NavigationController::place(const Ptr& vc) {
    if (!isViewLoaded() || !vc) return;
    auto v = vc->view();
    v->setFrame(view()->bounds());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Frame and resizing are refreshed even for a view already in place; only a view not yet in
    // the container is inserted, below the bar so the bar stays on top.
    if (v->superview() == view().get()) return;
    view()->insertSubviewBelow(v, bar_.get());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
}

bool NavigationController::hidesBottomBar() const {
    // Starts at index 1: the root's own flag is ignored, and any pushed controller asking for it
    // hides the bottom bar.
    for (size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void NavigationController::updateBars() {
    if (bar_) {
        bar_->setHidden(barHidden_);
        auto top = topViewController();
        bar_->setTopTitle(top ? top->title() : "");
        if (bar_->superview()) bar_->superview()->bringSubviewToFront(bar_.get());
    }
    if (auto tab = tabBarController()) tab->updateTabBarVisibility();
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    if (stack_.empty()) return {};
    return {stack_.back().get()};
}

void NavigationController::layoutForSize(Size size) {
    // The bar keeps its y and its 44-point height; only the width follows the new size.
    if (bar_) bar_->setFrame(Rect(0, bar_->y(), size.width, 44));
    if (auto top = topViewController()) {
        if (top->isViewLoaded() && isViewLoaded()) top->view()->setFrame(view()->bounds());
        top->viewWillTransitionToSize(size);
        top->layoutForSize(size);
    }
}

void NavigationController::transition(const Ptr& from, const Ptr& to, bool animated, std::vector<Ptr> removed) {
    // Captured now so the scheduled half ends exactly the appearance transitions begun here.
    bool onScreen = isVisible();
    if (to) place(to);
    if (to)
        if (auto* d = delegate()) d->willShowViewController(*this, *to, animated);
    updateBars();
    if (onScreen) {
        if (from && from != to) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // The block holds only a weak reference, so it does not keep a released container alive; it
    // then skips the steps that need the container.
    std::weak_ptr<ViewController> weakSelf = self();
    Presentation::schedule(animated, [weakSelf, from, to, animated, onScreen, removed = std::move(removed)] {
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        View* container = self && self->isViewLoaded() ? self->view().get() : nullptr;
        // If from is the top again by the time the block runs, its view stays in the container.
        bool fromInStackTop = self && from && self->topViewController() == from;
        if (from && from != to && !fromInStackTop && from->isViewLoaded() && container &&
            from->view()->superview() == container)
            from->view()->removeFromSuperview();
        for (auto& r : removed)
            if (r != to && r->isViewLoaded() && container && r->view()->superview() == container)
                r->view()->removeFromSuperview();
        if (onScreen) {
            if (from && from != to) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        // Removed children leave the parent only after their appearance transitions have ended.
        for (auto& r : removed)
            if (r->parentViewController() == self.get()) r->removeFromParentViewController();
        // The delegate hears didShow only if to is still the top when the block runs.
        if (self && to && self->topViewController() == to)
            if (auto* d = self->delegate()) d->didShowViewController(*self, *to, animated);
    });
}

void NavigationController::pushViewController(const Ptr& vc, bool animated) {
    // Null or already-stacked controllers are ignored; finishPending completes any scheduled
    // transition first so two never overlap, and keep holds the container alive through the call.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    Presentation::finishPending();
    auto keep = self();
    Ptr from = topViewController();
    ViewController::addChildViewController(vc);
    stack_.push_back(vc);
    transition(from, vc, animated, {});
    vc->didMoveToParentViewController(this);
}

ViewController::Ptr NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() <= 1) return nullptr;
    Presentation::finishPending();
    auto keep = self();
    Ptr from = stack_.back();
    stack_.pop_back();
    from->willMoveToParentViewController(nullptr);
    transition(from, stack_.back(), animated, {from});
    return from;
}

std::vector<ViewController::Ptr> NavigationController::popToViewController(const ViewController* vc,
                                                                           bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const Ptr& p) { return p.get() == vc; });
    // Nothing happens when vc is not in the stack or already the top. With stack A, B, C, D and vc
    // B, popped is C, D and the transition runs from D to B.
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    Presentation::finishPending();
    auto keep = self();
    std::vector<Ptr> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    for (auto& p : popped) p->willMoveToParentViewController(nullptr);
    transition(popped.back(), stack_.back(), animated, popped);
    return popped;
}

std::vector<ViewController::Ptr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(const std::vector<Ptr>& vcs, bool animated) {
    Presentation::finishPending();
    auto keep = self();
    Ptr from = topViewController();
    std::vector<Ptr> removed;
    for (auto& old : stack_)
        if (std::find(vcs.begin(), vcs.end(), old) == vcs.end()) removed.push_back(old);
    std::vector<Ptr> added;
    for (auto& n : vcs)
        if (n && n->parentViewController() != this) {
            ViewController::addChildViewController(n);
            added.push_back(n);
        }
    stack_.clear();
    for (auto& n : vcs)
        if (n) stack_.push_back(n);
    for (auto& r : removed) r->willMoveToParentViewController(nullptr);
    transition(from, topViewController(), animated, removed);
    for (auto& a : added) a->didMoveToParentViewController(this);
}

void NavigationController::onPopGesture(GestureRecognizer& g) {
    if (g.state() != GestureState::Ended || stack_.size() <= 1) return;
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    const View* v = isViewLoaded() ? view().get() : nullptr;
    double w = v ? v->width() : Screen::mainScreen().width();
    // Pops when the finished drag has moved over a third of the width (about 107 points on a
    // 320-point view) or is moving right faster than 500.
    if (pan.translationInView(v).x > w / 3 || pan.velocityInView(v).x > 500) popViewControllerAnimated(true);
}

} // namespace ui
