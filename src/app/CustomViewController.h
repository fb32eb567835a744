#pragma once
// The base screen: hides the platform bar and draws its own red 64-point bar (back button, right
// button, bold white title, dividing line), owns a large activity indicator and reports page-begin and
// page-end analytics under the screen's class name.
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class View;
}

class AppDelegate;
class CustomTabBarController;

class CustomViewController : public ui::ViewController {
public:
    CustomViewController();
    ~CustomViewController() override;

    // Built on first use and then kept; the bar parts build the bar first.
    std::shared_ptr<ui::View> navView();
    std::shared_ptr<ui::Button> navLeftButton();
    std::shared_ptr<ui::Button> navRightButton();
    std::shared_ptr<ui::Label> navTitle();
    std::shared_ptr<ui::Label> navDividingLine();
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView();
    void setNavView(std::shared_ptr<ui::View> v) { navView_ = std::move(v); }
    void setNavLeftButton(std::shared_ptr<ui::Button> b) { navLeftButton_ = std::move(b); }
    void setNavRightButton(std::shared_ptr<ui::Button> b) { navRightButton_ = std::move(b); }
    void setNavTitle(std::shared_ptr<ui::Label> l) { navTitle_ = std::move(l); }
    void setNavDividingLine(std::shared_ptr<ui::Label> l) { navDividingLine_ = std::move(l); }
    void setIndicatorView(std::shared_ptr<ui::ActivityIndicatorView> v) { indicatorView_ = std::move(v); }

    void showIndicatorView();
    void hideIndicatorView();
    // A system alert with only a title, dismissed 1.0 s later.
    void showAlertWithTitle(const std::string& title);
    // Pops the screen, animated.
    virtual void onClickButtonBack();
    static ui::Image imageWithRenderingMode(const std::string& name);
    static AppDelegate* getAppDelegate();
    std::shared_ptr<CustomTabBarController> getTabBarVC();

    std::function<void()> completeBlock;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ui::View> navView_;
    std::shared_ptr<ui::Button> navLeftButton_;
    std::shared_ptr<ui::Button> navRightButton_;
    std::shared_ptr<ui::Label> navTitle_;
    std::shared_ptr<ui::Label> navDividingLine_;
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
};
