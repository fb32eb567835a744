#pragma once
// The window's root: four tabs, each a navigation stack of its own, portrait only.
#include "platform/ui/TabBarController.h"

#include <memory>
#include <string>

class CustomTabBarController : public ui::TabBarController {
public:
    CustomTabBarController();

    // The frame once its view has loaded; null before.
    static std::shared_ptr<CustomTabBarController> share();

    // Builds the four tabs (called once, from viewDidLoad).
    void addChildVC();
    // The named image, stretchable with its caps at half its width and height.
    static ui::Image stretchableImageWithLeftCapWidth(const std::string& name);

    std::shared_ptr<ui::View> dock;

    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskPortrait; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override
    {
        return orientation == ui::InterfaceOrientationPortrait;
    }

    // Tests: forget the shared frame.
    static void resetShared();
};
