#pragma once
// The modal navigation controller: rooms, sign-in, top-up and web pages are presented in it. It rotates
// only while allowAutorotate is set.
#include "platform/ui/NavigationController.h"

class KWNavigationController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    int preferredInterfaceOrientationForPresentation() const override { return ui::InterfaceOrientationPortrait; }
};
