/*
 * Builds the window's root tab frame. When its view loads, it records itself as the process-wide
 * frame and creates the four tab roots, each wrapped in its own navigation controller. The frame
 * is held only weakly, so share returns null before the view loads and also once the frame is
 * gone.
 */
#include "app/CustomTabBarController.h"

#include "app/AppRegistry.h"
#include "app/CustomNavigationController.h"
#include "app/CustomViewController.h"
#include "app/QuibraTools.h"
#include "platform/ui/Button.h"

namespace {

std::weak_ptr<CustomTabBarController>& sharedFrame()
{
    static std::weak_ptr<CustomTabBarController> frame;
    return frame;
}

struct TabSpec {
    const char* title;
    const char* image;
    const char* selectedImage;
};

} // namespace

CustomTabBarController::CustomTabBarController() = default;

std::shared_ptr<CustomTabBarController> CustomTabBarController::share() { return sharedFrame().lock(); }

void CustomTabBarController::resetShared() { sharedFrame().reset(); }

void CustomTabBarController::viewDidLoad()
{
    ui::TabBarController::viewDidLoad();
    // The frame is recorded before the tabs are built, so share already returns it while
    // addChildVC runs.
    sharedFrame() = std::static_pointer_cast<CustomTabBarController>(shared_from_this());
    addChildVC();
}

void CustomTabBarController::addChildVC()
{
    // Created in this order; shown in tab order home, live, categories, me.
    auto home = AppRegistry::makeTabRoot(AppTabRoot::Home);
    auto games = AppRegistry::makeTabRoot(AppTabRoot::AllGames);
    auto me = AppRegistry::makeTabRoot(AppTabRoot::Me);
    auto live = AppRegistry::makeTabRoot(AppTabRoot::Live);
    auto homeNav = std::make_shared<CustomNavigationController>(home);
    auto gamesNav = std::make_shared<CustomNavigationController>(games);
    auto meNav = std::make_shared<CustomNavigationController>(me);
    auto liveNav = std::make_shared<CustomNavigationController>(live);

    auto setItem = [](const std::shared_ptr<CustomViewController>& vc, const TabSpec& spec) {
        // The roots were wrapped above, so each already has its navigation controller. If one had
        // none, only the root's own item would change.
        auto nav = vc->navigationController();
        ui::TabBarItem item = vc->tabBarItem();
        item.title = spec.title;
        item.image = ui::Image::named(spec.image);
        item.selectedImage = QuibraTools::imageWithRenderingMode(spec.selectedImage);
        vc->setTabBarItem(item);
        // The tab bar reads the item of the tab, which is the root's navigation controller.
        if (nav) nav->setTabBarItem(item);
    };
    setItem(home, {"首页", "tab_home_un", "tab_home_on"});
    setItem(live, {"直播", "tab_live", "tab_live_on"});
    setItem(games, {"分类", "tab_list", "tab_list_on"});
    setItem(me, {"我的", "tab_me", "tab_me_on"});

    auto& look = ui::TabBarItemAppearance::shared();
    look.normalColor = ui::Color::lightGray();
    look.normalFont = ui::Font::system(11);
    look.selectedColor = ui::Color::red();
    look.selectedFont = ui::Font::system(11);

    // Every tab hides the system navigation bar; the screens use their own custom bar instead.
    for (const auto& nav : {homeNav, gamesNav, meNav, liveNav}) nav->setNavigationBarHidden(true, true);
    // The Me screen hides the custom bar as well. The other three keep it but lose the back arrow,
    // since as roots they have nothing to go back to.
    me->navView()->setHidden(true);
    for (const auto& root : {home, games, live}) root->navLeftButton()->setImage(ui::Image(), ui::ControlStateNormal);

    // Tabs are added in display order, which differs from the order in which they were created
    // above.
    addTab(homeNav);
    addTab(liveNav);
    addTab(gamesNav);
    addTab(meNav);
}

ui::Image CustomTabBarController::stretchableImageWithLeftCapWidth(const std::string& name)
{
    ui::Image image = ui::Image::named(name);
    // The caps are half of each dimension: a 20-by-10 image gets 5 at the top and bottom and 10 at
    // the left and right.
    double h = image.size.height / 2, w = image.size.width / 2;
    return image.resizable(ui::EdgeInsets{h, w, h, w});
}
