/*
 * The app's base screen. It has a red custom bar 64 points high with a back button, a right
 * button, a title and a divider, plus a loading indicator; each part is built on first access and
 * then reused. viewDidLoad builds the bar and the back button, and the back button pops the
 * navigation stack. Appearing and disappearing are reported to analytics as page views.
 */
#include "app/CustomViewController.h"

#include "app/AppDelegate.h"
#include "app/KWAnalyticsHelper.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

const ui::Color kBarRed = ui::Color::rgb(255, 53, 28);

} // namespace

CustomViewController::CustomViewController() = default;
CustomViewController::~CustomViewController() = default;

std::shared_ptr<ui::View> CustomViewController::navView()
{
    // Loading the view runs viewDidLoad, which builds the bar itself: load first, then look.
    auto root = view();
    if (!navView_) {
        // The width is read from the main screen once, when the bar is first built.
        navView_ = ui::View::make(ui::Rect(0, 0, ui::Screen::mainScreen().width(), 64));
        navView_->setBackgroundColor(kBarRed);
        navView_->setOpaque(true);
        root->addSubview(navView_);
    }
    return navView_;
}

std::shared_ptr<ui::Button> CustomViewController::navLeftButton()
{
    // Getting the bar first makes sure the bar exists, and the view is loaded, before the button
    // is added to it.
    auto bar = navView();
    if (!navLeftButton_) {
        navLeftButton_ = ui::Button::withType(ui::ButtonType::System);
        // The button sits 10 points from the left, below the top 20 points, and is 44 high. Its
        // content aligns left so the arrow stays near the edge.
        navLeftButton_->setFrame(ui::Rect(10, 20, 65, 44));
        navLeftButton_->setImage(imageWithRenderingMode("whiteBack"), ui::ControlStateNormal);
        navLeftButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        navLeftButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        navLeftButton_->titleLabel()->setFont(ui::Font::system(16));
        // A tap goes to onClickButtonBack. A screen with no navigation controller ignores it.
        navLeftButton_->addTarget(this, &CustomViewController::onClickButtonBack, ui::ControlEventTouchUpInside);
        bar->addSubview(navLeftButton_);
    }
    return navLeftButton_;
}

std::shared_ptr<ui::Button> CustomViewController::navRightButton()
{
    auto bar = navView();
    if (!navRightButton_) {
        double w = ui::Screen::mainScreen().width();
        navRightButton_ = ui::Button::withType(ui::ButtonType::System);
        // The button is flush with the right edge: from 310 to 375 on a screen 375 wide.
        navRightButton_->setFrame(ui::Rect(w - 65, 20, 65, 44));
        navRightButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
        navRightButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
        navRightButton_->titleLabel()->setFont(ui::Font::system(16));
        bar->addSubview(navRightButton_);
    }
    return navRightButton_;
}

std::shared_ptr<ui::Label> CustomViewController::navTitle()
{
    auto bar = navView();
    if (!navTitle_) {
        double w = ui::Screen::mainScreen().width();
        // The title leaves 80 points on each side for the buttons: from 80 to 295 on a screen 375
        // wide.
        navTitle_ = ui::View::make<ui::Label>(ui::Rect(80, 20, w - 160, 44));
        navTitle_->setTextAlignment(ui::TextAlignment::Center);
        navTitle_->setFont(ui::Font::boldSystem(18));
        navTitle_->setTextColor(ui::Color::white());
        bar->addSubview(navTitle_);
    }
    return navTitle_;
}

std::shared_ptr<ui::Label> CustomViewController::navDividingLine()
{
    auto bar = navView();
    if (!navDividingLine_) {
        double w = ui::Screen::mainScreen().width();
        // A half-point line on the last half point of the bar, from 63.5 to 64.
        navDividingLine_ = ui::View::make<ui::Label>(ui::Rect(0, 63.5, w, 0.5));
        navDividingLine_->setBackgroundColor(ui::Color::rgb(221, 221, 221));
        bar->addSubview(navDividingLine_);
    }
    return navDividingLine_;
}

std::shared_ptr<ui::ActivityIndicatorView> CustomViewController::indicatorView()
{
    auto root = view();
    if (!indicatorView_) {
        indicatorView_ = ui::View::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
        indicatorView_->setFrame(ui::Rect(0, 0, 44, 44));
        indicatorView_->setCenter(root->center());
        indicatorView_->setColor(ui::Color::rgb(255, 55, 27));
        root->addSubview(indicatorView_);
    }
    return indicatorView_;
}

// Both calls create the indicator if needed, so hiding it before it was ever shown still adds it
// to the view.
void CustomViewController::showIndicatorView() { indicatorView()->startAnimating(); }

void CustomViewController::hideIndicatorView() { indicatorView()->stopAnimating(); }

void CustomViewController::showAlertWithTitle(const std::string& title)
{
    auto alert = ui::AlertView::make(title, "", nullptr, "");
    alert->show();
    std::weak_ptr<ui::AlertView> weak = alert;
    // The alert dismisses itself after 1.0 s. The timer holds only a weak reference, so if the
    // alert is already gone the timer does nothing.
    base::RunLoop::main().performAfterDelay(alert.get(), "dismissAlert", 1.0, [weak] {
        if (auto a = weak.lock()) a->dismissWithClickedButtonIndex(0, true);
    });
}

void CustomViewController::onClickButtonBack()
{
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

ui::Image CustomViewController::imageWithRenderingMode(const std::string& name) { return ui::Image::named(name); }

AppDelegate* CustomViewController::getAppDelegate() { return AppDelegate::shared(); }

std::shared_ptr<CustomTabBarController> CustomViewController::getTabBarVC()
{
    auto* delegate = getAppDelegate();
    // Null when there is no app delegate.
    return delegate ? delegate->tabBarVC() : nullptr;
}

void CustomViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The system bar is hidden for every screen. navLeftButton then builds the custom bar and its
    // back button, which is why navView loads the view first.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, true);
    navLeftButton();
}

void CustomViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // This is paired with endLogPageView in viewWillDisappear, so each stretch of time the screen
    // is visible is logged once.
    KWAnalyticsHelper::beginLogPageView(*this);
}

void CustomViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    KWAnalyticsHelper::endLogPageView(*this);
}
