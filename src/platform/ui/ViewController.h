#pragma once
// View controllers: the view life cycle with appearance callbacks, child controllers, modal
// presentation and dismissal, orientation and status-bar questions.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class TabBarController;

// A tab's item: title and images. The selected image is drawn in its own colours.
struct TabBarItem {
    std::string title;
    Image image;
    Image selectedImage;
    int tag = 0;
    std::string badgeValue;
};

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// Seconds an animated push, pop, present or dismiss takes; completions and did-callbacks run after it.
constexpr double kTransitionDuration = 0.35;

class ViewController : public Responder {
public:
    using Ptr = std::shared_ptr<ViewController>;

    ViewController();
    ~ViewController() override;

    template <class T = ViewController, class... A>
    static std::shared_ptr<T> make(A&&... args) { return std::make_shared<T>(std::forward<A>(args)...); }
    Ptr self() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

    // --- the view: loaded on first access (loadView, then viewDidLoad).
    View::Ptr view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(View::Ptr v);
    // Default: a plain view with the screen's bounds, resizing with its superview.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // The screen turned: the new size of the full-screen area.
    virtual void viewWillTransitionToSize(Size size) {}

    AppearanceState appearanceState() const { return appearance_; }
    // Appeared (or appearing) on screen.
    bool isVisible() const {
        return appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing;
    }
    // Drive the appearance callbacks by hand (containers do this for their children).
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& t) { title_ = t; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    const TabBarItem& tabBarItem() const { return tabBarItem_; }
    void setTabBarItem(const TabBarItem& item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool a) { adjustsScrollViewInsets_ = a; }

    // --- containment
    ViewController* parentViewController() const { return parent_; }
    const std::vector<Ptr>& childViewControllers() const { return children_; }
    // Calls child->willMoveToParentViewController(this); the caller adds the view and then calls
    // child->didMoveToParentViewController(this).
    virtual void addChildViewController(const Ptr& child);
    // Calls didMoveToParentViewController(null) after leaving the parent.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) {}
    virtual void didMoveToParentViewController(ViewController* parent) {}
    // The nearest enclosing navigation / tab bar controller.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- modal presentation (full screen). The presenting side is the root of this controller's
    // parent chain. Presenting makes the presenter disappear; dismissing makes it appear again.
    // Completions run after the animation, on the run loop.
    void presentViewController(const Ptr& vc, bool animated, std::function<void()> completion = {});
    // On a presenter: dismisses what it presented (and everything above). On a presented
    // controller (or a child of one): asks its presenter to dismiss it.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    Ptr presentingViewController() const;
    Ptr presentedViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    // --- orientation and status bar
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskAllButUpsideDown; }
    virtual int preferredInterfaceOrientationForPresentation() const { return InterfaceOrientationPortrait; }
    virtual bool shouldAutorotateToInterfaceOrientation(int orientation) const {
        return orientation == InterfaceOrientationPortrait;
    }
    int interfaceOrientation() const;
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    // Applies this controller's status-bar preferences to the application.
    void setNeedsStatusBarAppearanceUpdate();

    // The progress hint a controller keeps while it shows one (held, not copied).
    View::Ptr HUD() const { return hud_; }
    void setHUD(View::Ptr hud) { hud_ = std::move(hud); }

    Responder* nextResponder() const override;

    // Containers: the children whose appearance follows this controller's. Default: the children whose
    // views are in this controller's view.
    virtual std::vector<ViewController*> appearanceChildren() const;

protected:
    // Containers lay their children out again after a size change.
    virtual void layoutForSize(Size size);

private:
    friend class Window;
    friend class NavigationController;
    friend class TabBarController;
    friend struct Presentation;

    View::Ptr view_;
    bool loadingView_ = false;
    std::string title_;
    TabBarItem tabBarItem_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsScrollViewInsets_ = true;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;
    ViewController* parent_ = nullptr;
    std::vector<Ptr> children_;
    Ptr presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    View::Ptr hud_;
};

// The root of a controller's parent chain.
ViewController* rootAncestor(ViewController* vc);

} // namespace ui
