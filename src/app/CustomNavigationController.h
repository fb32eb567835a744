#pragma once
// The navigation controller of each tab: an animated push hides the tab bar for the pushed screen, and
// the swipe-back gesture never starts at the root.
#include "platform/ui/NavigationController.h"

class CustomNavigationController : public ui::NavigationController,
                                   public ui::NavigationControllerDelegate,
                                   public ui::GestureRecognizerDelegate {
public:
    CustomNavigationController();
    explicit CustomNavigationController(const Ptr& root);

    void viewDidLoad() override;
    void pushViewController(const Ptr& vc, bool animated) override;
    void didShowViewController(ui::NavigationController& nav, ui::ViewController& vc, bool animated) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& g) override;
};
