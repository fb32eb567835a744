#pragma once
// A stack of controllers with a navigation bar and the swipe-back gesture.
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
    virtual void didShowViewController(NavigationController& nav, ViewController& vc, bool animated) {}
};

// The platform's bar: 44 points high under the status bar. Shows the top controller's title.
class NavigationBar : public View {
public:
    NavigationBar();
    const std::string& topTitle() const { return title_; }
    void setTopTitle(const std::string& t) { title_ = t; }
    void describeDetails(std::string& out) const override;

private:
    std::string title_;
};

// The swipe from the left edge that pops the top controller. Begins only for touches starting within
// kEdgeWidth of the left edge, and only when its delegate agrees; a swipe ending past a third of the
// width (or fast to the right) pops.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    static constexpr double kEdgeWidth = 20;
    void touchesBegan(const std::vector<Touch>& touches) override;
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(const Ptr& root);

    const std::vector<Ptr>& viewControllers() const { return stack_; }
    void setViewControllers(const std::vector<Ptr>& vcs, bool animated = false);
    Ptr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top controller, or what it presented.
    Ptr visibleViewController() const;

    virtual void pushViewController(const Ptr& vc, bool animated);
    // Returns the popped controller; null at the root.
    virtual Ptr popViewControllerAnimated(bool animated);
    std::vector<Ptr> popToRootViewControllerAnimated(bool animated);
    std::vector<Ptr> popToViewController(const ViewController* vc, bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    std::shared_ptr<NavigationBar> navigationBar();

    // Null until the view has loaded.
    std::shared_ptr<ScreenEdgePanGestureRecognizer> interactivePopGestureRecognizer() const { return popGesture_; }

    NavigationControllerDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(Weak<NavigationControllerDelegate> d) { delegate_ = d; }

    // Whether a controller in the stack above the root asks to hide the tab bar.
    bool hidesBottomBar() const;

    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;

protected:
    void layoutForSize(Size size) override;

private:
    void transition(const Ptr& from, const Ptr& to, bool animated, std::vector<Ptr> removed);
    void place(const Ptr& vc);
    void onPopGesture(GestureRecognizer& g);
    void updateBars();

    std::vector<Ptr> stack_;
    bool barHidden_ = false;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    Weak<NavigationControllerDelegate> delegate_;
};

} // namespace ui
