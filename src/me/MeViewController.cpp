/*
 * Runs the personal-centre tab: a grouped table with a quick-access row, an outdoor-live row for
 * streamers only, and seven menu rows. A stretching background image and a profile header sit
 * above the content. Sign-in state is read from UserManager on each call, so the section count can
 * change between reloads. viewWillAppear redraws from stored state, and a deep pull-down fetches
 * the user record again. Taps push a screen or, for signed-out users, present the login modally;
 * the file also registers this tab and other personal-centre screens.
 */
#include "me/MeViewController.h"

#include "account/ChangeInfoViewController.h"
#include "app/AppDelegate.h"
#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "platform/ui/Device.h"
#include "app/UIViewControllerHUD.h"
#include "discovery/LiveRemindController.h"
#include "discovery/QBGameListController.h"
#include "me/AccountDetailController.h"
#include "me/JBTopUpViewController.h"
#include "me/MeAndZbController.h"
#include "me/MeLaunchRefresh.h"
#include "me/MeStyle.h"
#include "me/MessageViewController.h"
#include "me/OutLiveFactory.h"
#include "me/SettingViewController.h"
#include "me/UserFeedbookController.h"
#include "me/UserRulesViewController.h"
#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "roompanels/MissionTableViewController.h"
#include "service/QBHttpManager.h"
#include "service/QBModelUser.h"
#include "service/UserManager.h"

namespace {

// An empty uid means nobody is signed in.
bool signedIn() { return !UserManager::getUid().empty(); }

// The user-info reply with the fields nobody needs to read in a log masked.
base::Value maskedForLog(base::Value reply)
{
    // Masking applies only when data is an object; each listed key that is present becomes "***",
    // and everything else is logged as it is.
    if (reply.is_object() && reply.contains("data") && reply["data"].is_object())
        for (const char* key : {"mobile", "email", "stream_address", "stream_url", "stream_url_cn"})
            if (reply["data"].contains(key)) reply["data"][key] = "***";
    return reply;
}

} // namespace

MeViewController::MeViewController() = default;

std::shared_ptr<MeViewController> MeViewController::self()
{
    return std::static_pointer_cast<MeViewController>(shared_from_this());
}

// 120 points on a 568-point screen, scaled; on a 736-point screen it is about 155.5.
double MeViewController::topInset() { return ui::Screen::mainScreen().height() * 120 / 568; }

const std::vector<std::string>& MeViewController::titleArr()
{
    // Titles, images and the cases in gotoViewControllerWithIndexPath pair by row index, so all
    // three must keep the same order.
    if (titleArr_.empty()) titleArr_ = {"我的消息", "我的任务", "我与主播", "账户明细", "开播提醒", "帮助反馈", "设置"};
    return titleArr_;
}

const std::vector<std::string>& MeViewController::imageArr()
{
    if (imageArr_.empty())
        imageArr_ = {"User_message", "User_renwu", "User_woyuZhubo", "User_account", "User_remind", "User_help", "User_settings"};
    return imageArr_;
}

std::shared_ptr<ui::View> MeViewController::statusBar()
{
    // Created and added to the view on first use; later calls return the same view.
    if (!statusBar_) {
        statusBar_ = std::make_shared<ui::View>(ui::Rect{0, 0, ui::Screen::mainScreen().width(), 20});
        statusBar_->setBackgroundColor(me::kAccentRed);
        statusBar_->setAlpha(0);
        view()->addSubview(statusBar_);
    }
    return statusBar_;
}

void MeViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    navView()->setHidden(true);
    auto& screen = ui::Screen::mainScreen();
    double inset = topInset();
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width(), screen.height()}, ui::TableViewStyle::Grouped);
    tableView_->setBackgroundColor(ui::Color(250, 250, 250));
    tableView_->setShowsVerticalScrollIndicator(false);
    // Room below the last row for the tab bar, so every row can be scrolled into view.
    tableView_->setContentInset({inset, 0, 49, 0});
    // An offset of minus the top inset puts the first row just below the background image at
    // launch.
    tableView_->setContentOffset({0, -inset});
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);
    // The background and the profile header sit at negative y inside the table, in the inset area
    // above the first row, so they scroll with the content.
    bg_ = std::make_shared<ui::ImageView>(ui::Rect{0, -inset, screen.width(), inset});
    bg_->setImage(ui::Image::named("UserCenter_bg"));
    tableView_->addSubview(bg_);
    double headHeight = screen.height() * 90 / 568;
    viewHead_ = std::make_shared<PersonInformationCell>(ui::Rect{0, -headHeight, screen.width(), headHeight});
    viewHead_->delegate = this;
    tableView_->addSubview(viewHead_);
    // Called only for its effect: the status-bar view is created and added at alpha 0, above the
    // table.
    statusBar();
}

void MeViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    // Only stored state is read here; appearing makes no request.
    getUserData();
}

void MeViewController::getUserData()
{
    if (signedIn())
        viewHead_->setLoginStated();
    else
        viewHead_->setUnLoginStated();
    tableView_->reloadData();
}

void MeViewController::getUserinfo()
{
    if (!signedIn()) return;
    std::weak_ptr<MeViewController> weak = self();
    QBHttpManager::getUserInfoWithUid(UserManager::getUid(), [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        if (me::succeeded(reply, error.has_value())) {
            base::log("个人信息：" + base::describe(maskedForLog(reply)));
            UserManager::storeUserInfoReply(reply);
        }
        // The header and table are redrawn even when the request failed.
        if (auto s = weak.lock()) s->getUserData();
    });
}

void MeViewController::goLogin()
{
    me::presentInNavigation(*this, AppRegistry::makeScreen(AppScreen::Login));
}

void MeViewController::push(const std::shared_ptr<ui::ViewController>& vc)
{
    if (auto nav = navigationController(); nav && vc) nav->pushViewController(vc, true);
}

void MeViewController::openProfile()
{
    auto profile = std::make_shared<ChangeInfoViewController>();
    profile->userName = UserManager::getUserName();
    profile->iconImage = UserManager::getAvatarUrl();
    push(profile);
}

void MeViewController::openTopUp() { me::presentInNavigation(*this, std::make_shared<JBTopUpViewController>()); }

void MeViewController::goStartOutLiving()
{
    // The HUD goes up before any check, so every path below hides it: the early return, a failed
    // reply, a null setup screen and the presentation's completion.
    UIViewControllerHUD::showHudInView(*this, view(), "");
    if (!UserManager::isAnhor()) {
        UIViewControllerHUD::hideHud(*this);
        me::toast("开播失败,请重新登录!");
        // Refetching the user record may update the streamer flag for the next try.
        getUserinfo();
        return;
    }
    std::weak_ptr<MeViewController> weak = self();
    QBHttpManager::getUserInfoWithUid(UserManager::getUid(), [weak](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        if (!s) return;
        if (!me::succeeded(reply, error.has_value())) {
            UIViewControllerHUD::hideHud(*s);
            auto* app = AppDelegate::shared();
            // The no-network toast shows only when reachability is reported lost; other failures
            // just remove the HUD.
            if (!app || !app->isReachable()) me::toast("没有网络");
            return;
        }
        // A null result from the factory means there is no screen to present.
        auto setup = OutLiveFactory::shared().makeOutLiveController(base::member(reply, "data"));
        if (!setup) {
            UIViewControllerHUD::hideHud(*s);
            return;
        }
        allowAutorotate = true;
        ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
        std::weak_ptr<MeViewController> again = s;
        s->presentViewController(std::make_shared<KWNavigationController>(setup), true, [again] {
            allowAutorotate = false;
            // The weak reference lets the completion skip the HUD when the controller is already
            // gone.
            if (auto me = again.lock()) UIViewControllerHUD::hideHud(*me);
        });
    });
}

void MeViewController::gotoViewControllerWithIndexPath(const ui::IndexPath& ip)
{
    std::shared_ptr<ui::ViewController> target;
    // Rows 0 to 6 follow the title order; any other row pushes nothing.
    switch (ip.row) {
    case 0: target = std::make_shared<MessageViewController>(); break;
    case 1: target = std::make_shared<MissionTableViewController>(); break;
    case 2: target = std::make_shared<MeAndZbController>(); break;
    case 3: target = std::make_shared<AccountDetailController>(); break;
    case 4: target = std::make_shared<LiveRemindController>(); break;
    case 5: target = std::make_shared<UserFeedbookController>(); break;
    case 6: target = std::make_shared<SettingViewController>(); break;
    default: return;
    }
    push(target);
}

int MeViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // Three sections only for a signed-in streamer: 0 the quick-access cell, 1 the outdoor-live
    // row, 2 the menu. Otherwise section 1 is the menu.
    return signedIn() && UserManager::isAnhor() ? 3 : 2;
}

int MeViewController::numberOfRowsInSection(ui::TableView& t, int section)
{
    if (section == 0) return 1;
    if (section == 1 && numberOfSectionsInTableView(t) == 3) return 1;
    // Every section after the quick-access row, other than the streamer row, has one row per
    // title, seven in all.
    return static_cast<int>(titleArr().size());
}

std::shared_ptr<ui::TableViewCell> MeViewController::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    if (ip.section == 0) {
        auto cell = UserSubTitleCell::userSubTitleCellWithTableView(t);
        cell->delegate = this;
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(t.dequeueReusableCellWithIdentifier("MeRow"));
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "MeRow");
    bool streamerRow = ip.section == 1 && numberOfSectionsInTableView(t) == 3;
    size_t row = static_cast<size_t>(ip.row);
    // A row past the arrays gets an empty title and image, never an out-of-range read.
    std::string title = streamerRow ? "户外直播(测试版,仅限主播试用)" : row < titleArr().size() ? titleArr()[row] : "";
    std::string image = streamerRow ? "User_zhubo" : row < imageArr().size() ? imageArr()[row] : "";
    cell->textLabel()->setText(title);
    cell->textLabel()->setTextColor(ui::Color::darkGray());
    // The larger font applies only to screens exactly 736 points high.
    cell->textLabel()->setFont(ui::Font::system(ui::Screen::mainScreen().height() == 736 ? 17 : 15));
    cell->imageView()->setImage(ui::Image::named(image));
    cell->setBackgroundColor(ui::Color::white());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<double> MeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip)
{
    double h = ui::Screen::mainScreen().height();
    // The quick-access row is 72 on screens taller than 568, else 60; menu rows scale 44 per 568,
    // so a 736 screen gives 44 * 736 / 568 ≈ 57.
    if (ip.section == 0) return h > 568 ? 72 : 60;
    return h * 44 / 568;
}

std::optional<double> MeViewController::heightForHeaderInSection(ui::TableView&, int section)
{
    return section == 0 ? 0.1 : 5;
}

std::optional<double> MeViewController::heightForFooterInSection(ui::TableView&, int) { return 5; }

void MeViewController::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    t.deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) return;
    if (!signedIn()) {
        // When signed out there are two sections, so row 6 of the menu is settings, reachable
        // without login; every other row asks for login.
        if (ip.row == 6)
            push(std::make_shared<SettingViewController>());
        else
            goLogin();
        return;
    }
    // What the list shows decides, also when the session changed since it was drawn.
    if (t.numberOfSections() == 3) {
        if (ip.section == 1)
            goStartOutLiving();
        else
            gotoViewControllerWithIndexPath(ip);
        return;
    }
    gotoViewControllerWithIndexPath(ip);
}

void MeViewController::scrollViewDidScroll(ui::ScrollView& s)
{
    double y = s.contentOffset().y, inset = topInset();
    if (y < -inset) {
        // Pulled past the inset, the image grows with the pull. With inset 120 and y = -160, x =
        // -20 and the frame is {-20, -160, w + 40, 160}.
        double x = (y + inset) / 2;
        bg_->setFrame({x, y, ui::Screen::mainScreen().width() + 2 * std::abs(x), -y});
    }
    // The bar fades in once the offset is above -40. The animation starts only when the alpha
    // differs from the target.
    double target = y > -40 ? 1 : 0;
    if (statusBar()->alpha() != target) ui::View::animate(0.3, [this, target] { statusBar()->setAlpha(target); });
}

void MeViewController::scrollViewDidEndDragging(ui::ScrollView& s, bool)
{
    // Releasing a drag pulled deeper than screen height / 2.5 reloads the user record; on a 568
    // screen that means y < -227.2.
    if (s.contentOffset().y < -(ui::Screen::mainScreen().height() / 2.5)) getUserinfo();
}

void MeViewController::userSubTitleCellDidSelected(UserSubTitleCell&, ui::Button& button)
{
    // Tags 100 and 101 open the subscription and recent-watch lists, and any other tag opens the
    // top-up. Signed-out users can only open 101.
    int tag = button.tag();
    if (!signedIn()) {
        if (tag != 101) return goLogin();
    }
    if (tag == 100 || tag == 101) {
        auto list = std::make_shared<QBGameListController>();
        if (tag == 100) list->setIsSubscribeList(true);
        else list->setIsRecentWatch(true);
        return push(list);
    }
    if (UserManager::isBindMobile())
        openTopUp();
    else
        ui::AlertView::make("", "先绑定手机再充值哦~", this, "取消", {"去绑定"})->show();
}

void MeViewController::alertView(ui::AlertView&, long buttonIndex)
{
    // Only "去绑定" (index 1) opens the profile screen; cancel does nothing.
    if (buttonIndex == 1) openProfile();
}

void MeViewController::PersonInformationCellDidSeletect(PersonInformationCell&, ui::Button&)
{
    if (!signedIn()) return goLogin();
    openProfile();
}

void registerMeTabRoot()
{
    // Each request for the tab root makes a new controller.
    AppRegistry::setTabRoot(AppTabRoot::Me, [] { return std::make_shared<MeViewController>(); });
}

void registerMeScreens()
{
    // Registers the tab root, the top-up screen, the launch-refresh hook and the rules screen, in
    // that order.
    registerMeTabRoot();
    registerTopUpScreen();
    registerLaunchRefresh();
    AppRegistry::setScreen(AppScreen::UserRules, [](const base::Value&) { return std::make_shared<UserRulesViewController>(); });
}
