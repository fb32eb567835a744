#pragma once
// A window: the root of a view tree, with a root view controller. The key window receives the
// alerts, hints and the test driver's input.
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

// Views that stay above the controllers' views in a window: alerts and action sheets.
class WindowOverlay : public View {
public:
    using View::View;
};

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    Window* asWindow() override { return this; }

    ViewController::Ptr rootViewController() const { return root_; }
    void setRootViewController(const ViewController::Ptr& vc);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    void setHidden(bool h) override;

    // Window level: alerts sit above normal windows.
    double windowLevel() const { return level_; }
    void setWindowLevel(double l) { level_ = l; }

    // The controller on top: the last one presented from the root, down to a navigation
    // controller's visible one and a tab bar controller's selected one.
    ViewController::Ptr topViewController() const;
    // The top of the presentation chain from the root (what answers orientation questions).
    ViewController::Ptr topPresentedViewController() const;

    // The screen turned: resize to the screen and lay out the full-screen controllers.
    void screenDidResize();

private:
    ViewController::Ptr root_;
    double level_ = 0;
};

} // namespace ui
