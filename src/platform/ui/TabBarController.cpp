/*
 * Keeps child controllers as tabs and shows one of them at a time, above a bar that holds one
 * button per tab. addTab and setViewControllers adopt the children and rebuild the bar.
 * setSelectedIndex only stores the index until the view has loaded; after that, show swaps the
 * chosen child's view in below the bar and forwards appearance calls. Each button holds a weak
 * owner and its index, and a tap on it calls selectTabByUser, which asks the delegate first.
 * refreshTabBar and updateTabBarVisibility run after changes to lay out, restyle and hide or show
 * the bar.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Screen.h"

namespace ui {

TabBarItemAppearance& TabBarItemAppearance::shared() {
    // One instance is shared by every button, and changes to it appear at each button's next
    // configure.
    static TabBarItemAppearance a;
    return a;
}

TabBarButton::TabBarButton(TabBarController* owner, size_t index) : owner_(owner), index_(index) {
    imageView_ = View::make<ImageView>();
    imageView_->setUserInteractionEnabled(false);
    imageView_->setContentMode(ContentMode::Center);
    addSubview(imageView_);
    titleLabel_ = View::make<Label>();
    titleLabel_->setUserInteractionEnabled(false);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
}

void TabBarButton::configure(const TabBarItem& item, bool selected) {
    selected_ = selected;
    title_ = item.title;
    image_ = item.image;
    // An item without a selected image shows its normal image while selected.
    selectedImage_ = item.selectedImage ? item.selectedImage : item.image;
    auto& look = TabBarItemAppearance::shared();
    // The subframes use the button's current width, so setFrame must come first, as in
    // refreshTabBar. The image takes y 3 to 33 and the title y 34 to 47 of the 49-point bar.
    imageView_->setFrame(Rect(0, 3, width(), 30));
    imageView_->setImage(currentImage());
    titleLabel_->setFrame(Rect(0, 34, width(), 13));
    titleLabel_->setText(item.title);
    titleLabel_->setFont(selected ? look.selectedFont : look.normalFont);
    titleLabel_->setTextColor(selected ? look.selectedColor : look.normalColor);
}

void TabBarButton::touchesEnded(const std::vector<Touch>& touches) {
    // The owner is held weakly, so a tap after the controller is gone does nothing.
    if (auto* o = owner_.get()) o->selectTabByUser(index_);
}

void TabBarButton::describeDetails(std::string& out) const {
    out += " item=" + std::to_string(index_);
    if (selected_) out += " selected";
}

TabBar::TabBar() {
    auto& s = Screen::mainScreen();
    // The bar starts at the bottom of the main screen, and loadView reframes it to the
    // controller's view. The flexible top margin keeps it at the bottom when the view is resized.
    setFrame(Rect(0, s.height() - kHeight, s.width(), kHeight));
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    setBackgroundColor(Color::rgb(247, 247, 247));
}

std::vector<std::shared_ptr<TabBarButton>> TabBar::buttons() const {
    std::vector<std::shared_ptr<TabBarButton>> out;
    // Only TabBarButton subviews are collected, in subview order, and refreshTabBar pairs them
    // with tabs by position.
    for (auto& v : subviews())
        if (auto b = std::dynamic_pointer_cast<TabBarButton>(v)) out.push_back(b);
    return out;
}

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
    auto& s = Screen::mainScreen();
    auto v = View::make<View>(Rect(0, 0, s.width(), s.height()));
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    v->setBackgroundColor(Color::white());
    setView(v);
    bar_ = View::make<TabBar>();
    bar_->setFrame(Rect(0, v->height() - TabBar::kHeight, v->width(), TabBar::kHeight));
    v->addSubview(bar_);
    refreshTabBar();
    // Shows a selection that was stored before the view loaded, without forwarding appearance
    // calls.
    if (selected_ < tabs_.size()) show(selected_, false);
    updateTabBarVisibility();
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    // Calling view() runs loadView if needed, so bar_ is set before it is returned.
    view();
    return bar_;
}

void TabBarController::addTab(const Ptr& vc) {
    // Null controllers and controllers already in the list are ignored, so each controller appears
    // as one tab.
    if (!vc || std::find(tabs_.begin(), tabs_.end(), vc) != tabs_.end()) return;
    ViewController::addChildViewController(vc);
    tabs_.push_back(vc);
    vc->didMoveToParentViewController(this);
    refreshTabBar();
    // Before the view loads, loadView shows the first tab instead.
    if (tabs_.size() == 1 && isViewLoaded()) show(0, true);
}

void TabBarController::setViewControllers(const std::vector<Ptr>& vcs, bool) {
    Presentation::finishPending();
    // Holds this controller for the rest of the call while children are detached.
    auto keep = self();
    Ptr old = selectedViewController();
    bool visible = isVisible();
    // The old selection is told it disappears, even if it is still in vcs.
    if (old && visible) old->beginAppearanceTransition(false, false);
    for (auto& t : tabs_)
        if (std::find(vcs.begin(), vcs.end(), t) == vcs.end()) {
            if (t->isViewLoaded()) t->view()->removeFromSuperview();
            t->willMoveToParentViewController(nullptr);
            t->removeFromParentViewController();
        }
    if (old && visible) old->endAppearanceTransition();
    tabs_.clear();
    for (auto& n : vcs) {
        if (!n) continue;
        // A controller that is already a child keeps its parent link, and only new ones are
        // adopted.
        if (n->parentViewController() != this) {
            ViewController::addChildViewController(n);
            n->didMoveToParentViewController(this);
        }
        tabs_.push_back(n);
    }
    // An index past the new list resets to 0; for example, selected 3 with two new tabs becomes 0.
    if (selected_ >= tabs_.size()) selected_ = 0;
    refreshTabBar();
    if (isViewLoaded() && !tabs_.empty()) show(selected_, true);
}

ViewController::Ptr TabBarController::selectedViewController() const {
    return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

void TabBarController::setSelectedViewController(const Ptr& vc) {
    auto it = std::find(tabs_.begin(), tabs_.end(), vc);
    if (it != tabs_.end()) setSelectedIndex(static_cast<size_t>(it - tabs_.begin()));
}

void TabBarController::setSelectedIndex(size_t index) {
    if (index >= tabs_.size()) return;
    if (!isViewLoaded()) {
        selected_ = index;
        return;
    }
    show(index, true);
}

void TabBarController::show(size_t index, bool forwardAppearance) {
    Presentation::finishPending();
    auto keep = self();
    Ptr old = selectedViewController();
    Ptr now = tabs_[index];
    selected_ = index;
    // Appearance calls are made only when the caller asks for them and this controller is visible.
    bool visible = forwardAppearance && isVisible();
    // The same tab is put in again if its view was never loaded or was moved out of this view.
    if (old != now || !now->isViewLoaded() || now->view()->superview() != view().get()) {
        if (old && old != now && visible) old->beginAppearanceTransition(false, false);
        if (visible) now->beginAppearanceTransition(true, false);
        auto v = now->view();
        v->setFrame(view()->bounds());
        v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // The child's view goes below the bar, so the bar stays on top.
        view()->insertSubviewBelow(v, bar_.get());
        // The old view is removed only if it still sits in this view.
        if (old && old != now && old->isViewLoaded() && old->view()->superview() == view().get())
            old->view()->removeFromSuperview();
        if (old && old != now && visible) old->endAppearanceTransition();
        if (visible) now->endAppearanceTransition();
    }
    refreshTabBar();
    updateTabBarVisibility();
}

bool TabBarController::selectTabByUser(size_t index) {
    if (index >= tabs_.size()) return false;
    auto keep = self();
    Ptr vc = tabs_[index];
    if (auto* d = delegate(); d && !d->shouldSelectViewController(*this, *vc)) return false;
    if (index == selected_) {
        // The selected tab tapped again goes back to its root.
        if (auto* nav = dynamic_cast<NavigationController*>(vc.get())) nav->popToRootViewControllerAnimated(true);
    } else {
        setSelectedIndex(index);
    }
    if (auto* d = delegate()) d->didSelectViewController(*this, *vc);
    return true;
}

void TabBarController::refreshTabBar() {
    if (!bar_) return;
    auto buttons = bar_->buttons();
    // Buttons are rebuilt only when their count differs from the tab count; otherwise they are
    // restyled in place.
    if (buttons.size() != tabs_.size()) {
        for (auto& b : buttons) b->removeFromSuperview();
        buttons.clear();
        for (size_t i = 0; i < tabs_.size(); ++i) {
            auto b = View::make<TabBarButton>(this, i);
            bar_->addSubview(b);
            buttons.push_back(b);
        }
    }
    // The width is split evenly; for example, 3 tabs on a 320-wide bar give w ≈ 106.67, so button
    // 2 sits at x ≈ 213.33.
    double w = tabs_.empty() ? 0 : bar_->width() / static_cast<double>(tabs_.size());
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, TabBar::kHeight));
        buttons[i]->configure(tabs_[i]->tabBarItem(), i == selected_);
    }
}

void TabBarController::updateTabBarVisibility() {
    if (!bar_) return;
    auto* nav = dynamic_cast<NavigationController*>(selectedViewController().get());
    // The bar is hidden only when the selected tab is a navigation controller whose hidesBottomBar
    // is true.
    bar_->setHidden(nav && nav->hidesBottomBar());
    if (bar_->superview()) bar_->superview()->bringSubviewToFront(bar_.get());
}

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    auto s = selectedViewController();
    if (!s) return {};
    // Only the selected tab receives forwarded appearance calls.
    return {s.get()};
}

void TabBarController::layoutForSize(Size size) {
    if (bar_) {
        bar_->setFrame(Rect(0, size.height - TabBar::kHeight, size.width, TabBar::kHeight));
        // Spreads the buttons across the new width.
        refreshTabBar();
    }
    if (auto s = selectedViewController()) {
        // Resizes the child's view only if both views are already loaded, so this call does not
        // force a load.
        if (s->isViewLoaded() && isViewLoaded()) s->view()->setFrame(view()->bounds());
        s->viewWillTransitionToSize(size);
        s->layoutForSize(size);
    }
}

} // namespace ui
