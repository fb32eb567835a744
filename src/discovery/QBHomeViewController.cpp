/*
 * Builds the home tab's screen: a strip of channel title buttons above a paging content view with
 * one page per channel. Tapping a title pages the content, and swiping the content recolours and
 * scales the titles between neighbours. The channel list titleArr drives both rows and comes from
 * the stored in-use file, the four built-in tabs, the service's subscribed games or the editor's
 * saved order. Every change runs setupTitleWithTitleArr and then reloadSubViewsWithTitleArray, and
 * button tags of 100 plus the index tie each title to its page. The order editor is a child
 * controller that slides in from above, and editorOpening_ and editorOpen_ decide whether a late
 * reply may still change the lists.
 */
#include "discovery/QBHomeViewController.h"

#include "app/AppGlobals.h"
#include "app/AppRegistry.h"
#include "app/ContentManager.h"
#include "app/CustomTabBarController.h"
#include "app/UIViewControllerHUD.h"
#include "app/VersionUpdateView.h"
#include "app/WebViewController.h"
#include "discovery/DiscoveryNavBar.h"
#include "discovery/HomeRecommendModels.h"
#include "discovery/OrderViewController.h"
#include "discovery/QBGameListController.h"
#include "discovery/RoomOpening.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "service/QBHttpManager.h"
#include "service/QBNetError.h"
#include "service/UserManager.h"

#include <algorithm>
#include <cmath>

namespace {
// Read from the main screen on every call, so each layout uses the current size; W() is also one
// page's width in the content view.
double W() { return ui::Screen::mainScreen().width(); }
double H() { return ui::Screen::mainScreen().height(); }
// Tag of the content scroll view; the scroll callbacks ignore any other scroll view that reports
// to this controller.
constexpr int kContentTag = 101;

// Fallback channels when the stored list is empty: the recommend tab with id "0" first, then three
// game channels, each given with its channel id.
ChannelList builtInTabs()
{
    return {TouchViewModel::initWithTitle("推荐", "0"), TouchViewModel::initWithTitle("DOTA2", "23"),
            TouchViewModel::initWithTitle("英雄联盟", "17"), TouchViewModel::initWithTitle("CS:GO", "20")};
}
} // namespace

// Needs the controller to be owned by a shared_ptr, as shared_from_this requires; used for
// delegates and weak captures.
std::shared_ptr<QBHomeViewController> QBHomeViewController::self()
{
    return std::static_pointer_cast<QBHomeViewController>(shared_from_this());
}

void QBHomeViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    setupHomeNav();
    // The strip leaves 34 points free on the right, and its 40-point height ends at y 104, where
    // the content view begins.
    titleScrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 64, W() - 34, 40));
    titleScrollView->setBackgroundColor(ui::Color::white());
    titleScrollView->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(titleScrollView);
    // A half-point divider along the strip's bottom edge, from 103.5 to 104.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 103.5, W(), 0.5));
    line->setBackgroundColor(ui::Color(244, 244, 244));
    view()->addSubview(line);
    // titleArr must be filled before setupTitleWithTitleArr below.
    readChannels();
    // Created before the titles because selecting the first title sets this view's content offset.
    contentScrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, 104, W(), H() - 64));
    contentScrollView->setBackgroundColor(ui::Color::white());
    contentScrollView->setShowsHorizontalScrollIndicator(false);
    // Paging by full width, so each multiple of W() is one channel's page.
    contentScrollView->setPagingEnabled(true);
    contentScrollView->setTag(kContentTag);
    contentScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    view()->addSubview(contentScrollView);
    // Builds the buttons and selects the first one, then builds the pages for the same list.
    setupTitleWithTitleArr(titleArr);
    reloadSubViewsWithTitleArray(titleArr);
    // The order button opens the channel editor through orderViewOut.
    auto order = OrderButton::orderButtonWithViewController(self());
    order->addTarget(this, &QBHomeViewController::orderViewOut, ui::ControlEventTouchUpInside);
    view()->addSubview(order);
}

void QBHomeViewController::setupHomeNav()
{
    view()->setBackgroundColor(ui::Color::white());
    // The history button sits on the screen's own view, over the bar.
    discoverybar::install(*this, view().get());
}

// An empty read of the in-use file, whatever its cause, falls back to the built-in tabs, so the
// strip never starts empty.
void QBHomeViewController::readChannels()
{
    titleArr = channelfiles::read(channelfiles::inUsePath());
    if (titleArr.empty()) titleArr = builtInTabs();
}

void QBHomeViewController::viewDidAppear(bool animated)
{
    CustomViewController::viewDidAppear(animated);
    // The callback checks versionUpdateView again, because two appearances can each start a
    // request before either reply arrives.
    if (!versionUpdateView) getVersionUpdate();
}

void QBHomeViewController::getVersionUpdate()
{
    // Weak, so a pending check keeps no controller alive; a reply after it is gone does nothing.
    std::weak_ptr<QBHomeViewController> weak = self();
    getVersionUpdateWithCallback([weak](const base::Value& data, const std::optional<QBNetError>&) {
        auto s = weak.lock();
        if (!s || s->versionUpdateView) return;
        // The notice covers the whole window. It is stored even when there is no key window, which
        // stops later checks.
        s->versionUpdateView = VersionUpdateView::initWithFrame(ui::Rect(0, 0, W(), H()), data);
        if (auto key = ui::Application::shared().keyWindow()) key->addSubview(s->versionUpdateView);
    });
}

void QBHomeViewController::setupTitleWithTitleArr(const ChannelList& titles)
{
    // Old buttons are removed and selectedButton is cleared, since it is a raw pointer that would
    // otherwise point at a removed button.
    for (auto& b : btnArr) b->removeFromSuperview();
    btnArr.clear();
    selectedButton = nullptr;
    size_t n = titles.size();
    // An empty list leaves no buttons and no selection; the first-button call below needs at least
    // one button.
    if (n == 0) return;
    // At most four titles fit across the strip. With W() 375 and six titles, each is 341 / 4 =
    // 85.25 wide and the content is 6 * 85.25 + 20 = 531.5; two titles get 170.5 each.
    double w = (W() - 34) / static_cast<double>(std::min<size_t>(n, 4));
    titleScrollView->setContentSize({static_cast<double>(n) * w + 20, 0});
    for (size_t i = 0; i < n; ++i) {
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(static_cast<double>(i) * w, 0, w, 40));
        if (titles[i]) button->setTitle(titles[i]->title);
        // 15-point titles on a 736-point-high screen, 14 elsewhere.
        button->titleLabel()->setFont(ui::Font::system(H() == 736 ? 15 : 14));
        button->setTitleColor(ui::Color::black());
        button->addTarget(this, &QBHomeViewController::onClickButtonTitle, ui::ControlEventTouchUpInside);
        // The tag minus 100 is the page index used by onClickButtonTitle.
        button->setTag(100 + static_cast<int>(i));
        btnArr.push_back(button);
        titleScrollView->addSubview(button);
    }
    // Selecting the first title also scrolls the content back to page 0.
    onClickButtonTitle(*btnArr.front());
}

void QBHomeViewController::reloadSubViewsWithTitleArray(const ChannelList& titles)
{
    // Pages from the last list are dropped first, so vcArr only holds pages for the current
    // titles.
    for (auto& v : vcArr) v->removeFromSuperview();
    vcArr.clear();
    // Pages are 153 points shorter than the screen.
    double h = H() - 153;
    for (size_t i = 0; i < titles.size(); ++i) {
        // Page 0 is always the recommend view, whatever the first title holds. The others are game
        // pages placed i * W() across, built from the title and its urlString.
        if (i == 0) {
            recommandView = QBHomeRecommandView::initWithFrame(ui::Rect(0, 0, W(), h));
            recommandView->delegate = std::static_pointer_cast<QBHomeRecommandViewDelegate>(self());
            vcArr.push_back(recommandView);
        } else if (titles[i]) {
            // subcribeView ends up holding only the last game page made.
            subcribeView = QBHomeSubcribeView::initWithFrame(ui::Rect(static_cast<double>(i) * W(), 0, W(), h),
                                                             titles[i]->title, titles[i]->urlString);
            subcribeView->delegate = std::static_pointer_cast<QBHomeSubcribeViewDelegate>(self());
            vcArr.push_back(subcribeView);
        }
    }
    for (auto& v : vcArr) contentScrollView->addSubview(v);
    // One page width per page made, so paging stops at the last page.
    contentScrollView->setContentSize({static_cast<double>(vcArr.size()) * W(), 0});
}

void QBHomeViewController::onClickButtonTitle(ui::Control& control)
{
    // Only buttons are handled, and a tap on the title already selected does nothing.
    auto* button = dynamic_cast<ui::Button*>(&control);
    if (!button || button == selectedButton || btnArr.empty()) return;
    // Every title is reset before the tapped one is marked, which also undoes the partial colours
    // and scales left by a swipe.
    for (auto& b : btnArr) {
        b->setTitleColor(ui::Color::black());
        b->setTransform(ui::AffineTransform::identity());
    }
    button->setTitleColor(ui::Color::red());
    button->setTransform(ui::AffineTransform::makeScale(1.1, 1.1));
    selectedButton = button;
    // Jumps to the page without animation: tag 102 gives an offset of 2 * W().
    contentScrollView->setContentOffset({(button->tag() - 100) * W(), 0}, false);
    // Set again after the offset change: if that change reports through scrollViewDidScroll, the
    // callback clears selectedButton, and this line restores it.
    selectedButton = button;
    // Only with more than four titles does the strip scroll, so only then is the title centred.
    if (titleArr.size() > 4) setupTitleBtnToCenter(*button);
}

void QBHomeViewController::setupTitleBtnToCenter(ui::Button& button)
{
    // Offset that puts the button's centre mid-strip, clamped to the content's ends. With a
    // 341-point strip and 531.5-point content, centre 298.375 gives 127.875; centre 468.875 gives
    // 298.375, clamped to 531.5 - 341 = 190.5.
    double x = button.center().x - (W() - 34) / 2;
    if (x <= 0) x = 0;
    double maxX = titleScrollView->contentSize().width - (W() - 34);
    if (x > maxX) x = maxX;
    titleScrollView->setContentOffset({x, 0}, true);
}

void QBHomeViewController::scrollViewDidScroll(ui::ScrollView& s)
{
    // Only the paging content view drives the titles.
    if (s.tag() != kContentTag || btnArr.empty()) return;
    // A swipe, not a tap, decides the title from here on.
    double x = s.contentOffset().x;
    if (x < 0 || x > s.contentSize().width) return;
    size_t n = btnArr.size();
    double k = std::floor(x / W());
    // Offsets at or below 0, and at or past n pages, do nothing; this also keeps k and k + 1
    // inside btnArr.
    if (!(0 < x && x < static_cast<double>(n) * W())) return;
    // Clearing the selection lets a later tap on any title, including the one now shown, go
    // through onClickButtonTitle.
    selectedButton = nullptr;
    // f is the fraction of the way to the next page. With W() 375 and offset 450, k is 1 and f is
    // 0.2, so button 1 is scaled 1.08 with red 204 and button 2 is scaled 1.02 with red 51.
    double f = x / W() - k;
    auto left = btnArr[static_cast<size_t>(k)];
    left->setTransform(ui::AffineTransform::makeScale(1 + 0.1 * (1 - f), 1 + 0.1 * (1 - f)));
    left->setTitleColor(ui::Color(static_cast<int>(std::lround((1 - f) * 255)), 0, 0));
    // The last title has no right neighbour.
    if (static_cast<size_t>(k) + 1 < n) {
        auto right = btnArr[static_cast<size_t>(k) + 1];
        right->setTransform(ui::AffineTransform::makeScale(1 + 0.1 * f, 1 + 0.1 * f));
        right->setTitleColor(ui::Color(static_cast<int>(std::lround(f * 255)), 0, 0));
    }
}

void QBHomeViewController::scrollViewDidEndDecelerating(ui::ScrollView& s)
{
    if (s.tag() != kContentTag || btnArr.empty()) return;
    // The page index is the resting offset over W(), truncated. That page's title is centred
    // whatever the title count, unlike after a tap.
    size_t k = static_cast<size_t>(s.contentOffset().x / W());
    if (k < btnArr.size()) setupTitleBtnToCenter(*btnArr[k]);
}

std::shared_ptr<OrderViewController> QBHomeViewController::orderViewController() const
{
    // Returns the first child that is an OrderViewController, or null when none is attached.
    for (const auto& child : childViewControllers())
        if (auto editor = std::dynamic_pointer_cast<OrderViewController>(child)) return editor;
    return nullptr;
}

void QBHomeViewController::orderViewOut()
{
    // The tab bar is hidden while the editor covers the screen; onClickBackAction shows it again.
    setTabBarHidden(true);
    auto editor = std::make_shared<OrderViewController>();
    // Starts one screen height above the view and slides down in the animation below.
    editor->view()->setFrame(ui::Rect(0, -H(), W(), H()));
    editor->view()->setBackgroundColor(ui::Color(244, 244, 244));
    editor->backButton->addTarget(this, &QBHomeViewController::onClickBackAction, ui::ControlEventTouchUpInside);
    view()->addSubview(editor->view());
    addChildViewController(editor);
    // The HUD sits on the editor's view until the reply handler hides it.
    UIViewControllerHUD::showHudInView(*this, editor->view(), "");
    // Each opening gets a new number. A reply carrying an older number, or arriving after
    // onClickBackAction, is dropped.
    unsigned opening = ++editorOpening_;
    editorOpen_ = true;
    std::weak_ptr<QBHomeViewController> weak = self();
    std::weak_ptr<OrderViewController> weakEditor = editor;
    QBHttpManager::getUserGames([weak, weakEditor, opening](const base::Value& reply, const std::optional<QBNetError>& error) {
        auto s = weak.lock();
        auto editor = weakEditor.lock();
        // A reply for an editor that was closed meanwhile changes nothing.
        if (!s || !editor || !s->editorOpen_ || opening != s->editorOpening_) return;
        const base::Value& data = base::member(reply, "data");
        // Success needs no error and status 1. A reply whose data is not an object changes nothing
        // but still hides the HUD.
        if (!error && base::intValue(base::member(reply, "status")) == 1) {
            if (data.is_object()) {
                auto isSub = ModelSubscribeInfo::parsingJSonWithData(base::member(data, "isSub"));
                auto disSub = ModelSubscribeInfo::parsingJSonWithData(base::member(data, "disSub"));
                // Only for a logged-in user are the titles replaced by the subscribed games, with
                // the recommend tab put back in front. Otherwise the current titles are kept but
                // still rebuilt.
                if (!UserManager::getUid().empty()) {
                    s->titleArr.clear();
                    for (auto& g : isSub)
                        s->titleArr.push_back(TouchViewModel::initWithTitle(base::describe(g->cname), base::describe(g->gid)));
                    s->titleArr.insert(s->titleArr.begin(), TouchViewModel::initWithTitle("推荐", "0"));
                }
                // Rebuilding selects the first title and page 0 again.
                s->setupTitleWithTitleArr(s->titleArr);
                s->reloadSubViewsWithTitleArray(s->titleArr);
                // The unsubscribed games fill the editor's second list as parallel name and id
                // vectors, in reply order.
                std::vector<std::string> ids, names;
                for (auto& g : disSub) {
                    ids.push_back(base::describe(g->gid));
                    names.push_back(base::describe(g->cname));
                }
                editor->setSubViewsWithTitleAry(names, ids);
            }
        } else {
            const base::Value& message = base::member(reply, "message");
            // Only a string message is shown, as a hint on the editor.
            if (message.is_string()) ContentManager::showHint(message.get<std::string>(), editor->view());
        }
        // Reached on both success and failure, but not when the reply was dropped above.
        UIViewControllerHUD::hideHud(*s);
    });
    // editor is held strongly by this block until the slide-in ends.
    ui::View::animate(0.3, 0, ui::AnimationOptionNone, [editor] {
        editor->view()->setFrame(ui::Rect(0, 0, W(), H()));
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
    });
}

void QBHomeViewController::onClickBackAction()
{
    setTabBarHidden(false);
    // Setting editorOpen_ false drops any reply still on its way for this editor.
    editorOpen_ = false;
    UIViewControllerHUD::hideHud(*this);
    // With no editor attached, only the tab bar and HUD are restored.
    auto editor = orderViewController();
    if (!editor) return;
    std::weak_ptr<QBHomeViewController> weak = self();
    // The size is taken now, so the editor slides back to one view height above.
    double w = view()->bounds().size.width, h = view()->bounds().size.height;
    ui::View::animate(0.5, 0, ui::AnimationOptionNone, [editor, w, h] {
        editor->view()->setFrame(ui::Rect(0, -h, w, h));
        ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
        // An editor that never got its lists has nothing to say: the stored order stays.
        if (!editor->isFilled()) return;
        // The editor's first list becomes the in-use file and its second the other file, in tile
        // order.
        ChannelList inUse, others;
        for (auto& tile : editor->viewArr1) inUse.push_back(tile->touchViewModel());
        for (auto& tile : editor->viewArr2) others.push_back(tile->touchViewModel());
        channelfiles::write(inUse, channelfiles::inUsePath());
        channelfiles::write(others, channelfiles::otherPath());
    }, [weak, editor](bool) {
        auto s = weak.lock();
        if (s) {
            // The in-use file written above is read back; an empty read keeps the current titles.
            ChannelList stored = channelfiles::read(channelfiles::inUsePath());
            if (!stored.empty()) {
                s->titleArr = stored;
                std::string gids;
                // Ids are joined with commas in title order, such as "0,23,17" for the first three
                // built-in tabs.
                for (auto& m : stored) gids += (gids.empty() ? "" : ",") + m->urlString;
                // Sent only for a logged-in user. On success the reply is just logged and does not
                // affect the titles.
                if (!UserManager::getUid().empty())
                    QBHttpManager::getUserSubGameWithGids(base::Value(gids), [](const base::Value& reply,
                                                                               const std::optional<QBNetError>& error) {
                        if (!error && base::intValue(base::member(reply, "status")) == 1)
                            base::log(base::describe(base::member(reply, "message")));
                    });
                s->setupTitleWithTitleArr(s->titleArr);
                s->reloadSubViewsWithTitleArray(s->titleArr);
            }
        }
        // The editor is removed whether or not the controller still exists.
        editor->view()->removeFromSuperview();
        editor->removeFromParentViewController();
    });
}

void QBHomeViewController::setTabBarHidden(bool hidden)
{
    auto frame = tabBarController();
    // Without a tab bar controller nothing changes.
    if (!frame) return;
    if (auto bar = frame->tabBar()) bar->setHidden(hidden);
}

void QBHomeViewController::goLiveRoom(const std::shared_ptr<BaseModel>& entry)
{
    // currentRoomModel records the latest tap even if the cellular question is declined.
    currentRoomModel = entry;
    std::weak_ptr<QBHomeViewController> weak = self();
    // The entry tapped is what opens, kept with the question.
    roomopening::confirmOnCellular(roomopening::kCellularMessage, [weak, entry] {
        if (auto s = weak.lock()) s->pushViewController(entry);
    });
}

void QBHomeViewController::pushViewController(const std::shared_ptr<BaseModel>& entry)
{
    // A banner opens a player for screenType 1 or 2, else the channel room when is_channel is 1,
    // else a web view. img_url is the target in every case, and an empty string when null for the
    // first two.
    if (auto banner = std::dynamic_pointer_cast<ModelBanner>(entry)) {
        std::string target = banner->img_url.is_null() ? std::string() : base::describe(banner->img_url);
        if (banner->screenType == 1 || banner->screenType == 2) goOutLivePlayerRoomWithScreenType(banner->screenType, target);
        else if (banner->is_channel == 1) goPlayerRoomWithCid(target);
        else goWebViewControllerWithUrl(banner->img_url);
        return;
    }
    // These three kinds are treated as RoomListEntry and must derive from it; any other kind opens
    // nothing.
    if (std::dynamic_pointer_cast<QBModelHomeRecommend>(entry) || std::dynamic_pointer_cast<NewRoomListModel>(entry) ||
        std::dynamic_pointer_cast<MainPageCellModel>(entry)) {
        roomopening::openEntry(*this, static_cast<const RoomListEntry&>(*std::static_pointer_cast<RoomListEntry>(entry)));
    }
}

void QBHomeViewController::goOutLivePlayerRoomWithScreenType(long long screenType, const std::string& cid)
{
    roomopening::goOutLivePlayerRoomWithScreenType(*this, screenType, cid);
}

void QBHomeViewController::goPlayerRoomWithCid(const std::string& cid) { roomopening::goPlayerRoomWithCid(*this, cid); }

void QBHomeViewController::goWebViewControllerWithUrl(const base::Value& url) { WebViewController::presentFrom(*this, url); }

void QBHomeViewController::goMoreGameListWithGid(const std::string& gid, const std::string& gname)
{
    auto list = std::make_shared<QBGameListController>();
    list->setGid(gid);
    list->setTitleName(gname);
    // Without a navigation controller nothing is pushed.
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void QBHomeViewController::gotoHistory() { discoverybar::pushHistory(*this); }

void QBHomeViewController::onClickButtonToSearch() { discoverybar::pushSearch(*this); }

void QBHomeViewController::onClickButtonMore()
{
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QBAllGamesController>(), true);
}

void registerDiscoveryTabRoots()
{
    // Each factory makes a new controller on every call.
    AppRegistry::setTabRoot(AppTabRoot::Home, [] { return std::make_shared<QBHomeViewController>(); });
    AppRegistry::setTabRoot(AppTabRoot::Live, [] { return std::make_shared<QBLiveViewController>(); });
    AppRegistry::setTabRoot(AppTabRoot::AllGames, [] { return std::make_shared<QBAllGamesController>(); });
    roomopening::registerOpenRoomHook();
}
