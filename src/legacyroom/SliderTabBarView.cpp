/*
 * Lays out and runs the portrait lower half of the room. build creates the tab bar, a paged strip
 * (details at x = 0, chat at x = W, ranking at x = 2W), the chat table with its input bar, and the
 * banner, then starts the socket join with cid. Socket callbacks feed append, which measures each
 * line once through prepareLine, keeps the list bounded and scrolls to the newest row. Disconnects
 * and errors restart a repeating reconnect timer unless timeInvalied has set notConnect. Tab taps
 * and settled swipes keep isLT and the selected button in step with the page.
 */
#include "legacyroom/SliderTabBarView.h"

#include "app/ContentManager.h"
#include "app/QuibraTools.h"
#include "legacyroom/ActionSheetView.h"
#include "legacyroom/ChatLineText.h"
#include "legacyroom/ChatTableViewCell.h"
#include "legacyroom/LegacyRoomSupport.h"
#include "legacyroom/NewLiveinfoModel.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace {
struct TabInfo {
    const char* title;
    const char* image;
    const char* selected;
};
// Titles and image names by tab index. build reads only the first min(tabCount, 3) entries, so a
// larger count never indexes past this table.
const TabInfo kTabs[3] = {{"详情", "live_detail", "live_detailSe"},
                          {"聊天", "live_chat", "live_chatSe"},
                          {"排行榜", "live_paiHang", "live_paiHangSe"}};
const ui::Color kLineGrey = ui::Color::rgb(234, 234, 234);
} // namespace

// Creation takes two steps. build runs after make_shared because it calls shared_from_this to give
// the socket model a weak delegate, and that call needs an existing owning pointer.
std::shared_ptr<SliderTabBarView> SliderTabBarView::initWithFrame(const ui::Rect& frame, int count,
                                                                  const std::string& cid, const std::string& gid) {
    auto v = std::make_shared<SliderTabBarView>(frame, count, cid, gid);
    v->build();
    return v;
}

// A count of zero or less falls back to three tabs, so the W / tabCount divisions in build never
// divide by zero.
SliderTabBarView::SliderTabBarView(const ui::Rect& frame, int count, const std::string& c, const std::string& g)
    : ui::View(frame), mViewFrame(frame), tabCount(count > 0 ? count : 3), cid(c), gid(g) {}

// Stops the repeating reconnect timer and the socket, and drops any main-loop performs queued for
// this object, so no reconnect attempt outlives the view.
SliderTabBarView::~SliderTabBarView() {
    if (reconnectTimer) reconnectTimer->invalidate();
    if (socketModel) socketModel->dispose();
    base::RunLoop::main().cancelAllPerforms(this);
    base::log("-[SliderTabBarView dealloc]");
}

// Static, so lines can be measured without an instance. Using the smaller screen side keeps the
// width the same in either orientation; for example, 375 x 667 gives 300 points.
double SliderTabBarView::rowTextWidth() {
    auto& s = ui::Screen::mainScreen();
    // The narrowest text column a row gives (two badges in front).
    return std::min(s.width(), s.height()) - 75;
}

void SliderTabBarView::prepareLine(SocketMessageVO& m) {
    ui::Font font = ui::Font::system(13);
    ui::AttributedString text(m.username + ": ", legacyroom::fontAttributes(font));
    text.append(ChatLineText::richText(m.content, font));
    m.attributeString = std::make_shared<ui::AttributedString>(text);
    ui::Size used = ui::measureAttributed(text, font, rowTextWidth());
    m.rect = ui::Rect(0, 0, used.width, std::ceil(used.height));
}

void SliderTabBarView::build() {
    double W = mViewFrame.width(), H = mViewFrame.height();
    setBackgroundColor(ui::Color::white());
    // Chat is the opening page, and isLT tracks whether it is the current one.
    isLT = true;

    scrollerView = ui::View::make<ui::ScrollView>(ui::Rect{0, 40, W, H - 40});
    scrollerView->setContentSize({W * tabCount, H - 40});
    // Opens on the middle page by offsetting one page width; with W = 375 the strip is 1125 wide
    // and starts at x = 375.
    scrollerView->setContentOffset({W, 0});
    scrollerView->setPagingEnabled(true);
    scrollerView->setBackgroundColor(ui::Color::white());
    scrollerView->setShowsHorizontalScrollIndicator(false);
    // The strip's scroll callbacks arrive through the table-delegate base. The scroll handlers
    // tell them apart from the chat table's by comparing the sender with scrollerView.
    scrollerView->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    addSubview(scrollerView);

    // The banner is built before the tab bar, so the tab bar, added later, draws over the banner's
    // starting place at y = 0.
    buildBanner();

    auto tabBar = ui::View::make<ui::ImageView>(ui::Image::named("playRoomBottom"));
    tabBar->setFrame({0, 0, W, 40});
    tabBar->setTag(108);
    tabBar->setUserInteractionEnabled(true);
    addSubview(tabBar);
    // Button tags equal page indexes. tabButton and scrollViewDidEndDecelerating rely on that to
    // map a button to its page and back.
    for (int i = 0; i < tabCount && i < 3; ++i) {
        auto b = ui::Button::withType(ui::ButtonType::Custom);
        b->setFrame({W / tabCount * i, 0, W / tabCount, 40});
        b->setTag(i);
        b->setTitle(kTabs[i].title);
        b->setImage(ui::Image::named(kTabs[i].image));
        b->setImage(ui::Image::named(kTabs[i].selected), ui::ControlStateSelected);
        b->setTitleColor(ui::Color::gray());
        b->setTitleColor(ui::Color::rgb(255, 57, 3), ui::ControlStateSelected);
        b->titleLabel()->setFont(ui::Font::boldSystem(15));
        b->setTitleEdgeInsets({i == 2 ? 2.0 : 0.0, 5, 0, 0});
        if (i == 1) b->setImageEdgeInsets({2, 0, 0, 0});
        b->addTarget(this, &SliderTabBarView::tabButton, ui::ControlEventTouchUpInside);
        // Chat is preselected to match the opening offset.
        if (i == 1) b->setSelected(true);
        tabBar->addSubview(b);
        topViews.push_back(b);
    }

    detailView = ui::View::make<DetailView>(ui::Rect{0, 0, W, H - 40});
    scrollerView->addSubview(detailView);

    double stripH = H - 40;
    chatPage_ = ui::View::make(ui::Rect{W, 0, W, stripH});
    scrollerView->addSubview(chatPage_);
    // The table leaves 48 points at the bottom of the chat page for the input bar placed right
    // under it.
    chatTableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, W, stripH - 48});
    chatTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    chatTableView->setAllowsSelection(false);
    chatTableView->setDataSource(this);
    chatTableView->setDelegate(this);
    // A tap on the chat list dismisses the input bar's keyboard.
    auto closeKeyboard = std::make_shared<ui::TapGestureRecognizer>();
    closeKeyboard->addTarget(this, &SliderTabBarView::resignTextView);
    chatTableView->addGestureRecognizer(closeKeyboard);
    auto header = ui::View::make(ui::Rect{0, 0, W, 50});
    messageLabel = ui::View::make<ui::Label>(ui::Rect{10, 0, W - 20, 50});
    messageLabel->setText("正在连接聊天服务器....");
    messageLabel->setTextColor(ui::Color::rgb(255, 53, 28));
    messageLabel->setFont(ui::Font::system(14));
    messageLabel->setTextAlignment(ui::TextAlignment::Left);
    messageLabel->setNumberOfLines(0);
    header->addSubview(messageLabel);
    chatTableView->setTableHeaderView(header);
    chatTableView->setTableFooterView(ui::View::make());
    chatPage_->addSubview(chatTableView);

    // The model receives only a weak reference, so the connection does not keep this view alive.
    auto self = std::static_pointer_cast<SliderTabBarView>(shared_from_this());
    socketModel = SocketChatModel::initWithDelegate(std::weak_ptr<SocketChatDelegate>(self));
    socketModel->connect(cid);

    // The bar starts at the table's bottom edge and fills the 48 points left below it.
    faceToolBar = std::make_shared<FaceToolbar>(ui::Rect{0, chatTableView->frame().maxY(), W, 48}, chatPage_);
    faceToolBar->isFullScreen = false;
    faceToolBar->toolbarDelegate = this;
    chatPage_->addSubview(faceToolBar);

    fanChartsView = ui::View::make<FanChartsView>(ui::Rect{2 * W, 0, W, H - 40});
    scrollerView->addSubview(fanChartsView);
    // Ranking data is requested right away with the constructor's cid, before any info model
    // arrives.
    fanChartsView->getFanChartsDataWithCid(cid);

    // The indicator starts under the middle tab. scrollViewDidScroll then keeps it at offset.x /
    // tabCount; for example, offset 750 with 3 tabs puts it at 250.
    sliderView = ui::View::make(ui::Rect{W / tabCount, 40 - 3, W / tabCount, 3});
    sliderView->setBackgroundColor(ui::Color::red());
    tabBar->addSubview(sliderView);
}

void SliderTabBarView::buildBanner() {
    // The background follows the view width, but label and button placement uses the screen width.
    double W = mViewFrame.width(), SW = ui::Screen::mainScreen().width();
    dingYue = ui::View::make(ui::Rect{0, 0, W, 40});
    dingYue->setBackgroundColor(ui::Color::white());
    auto bg = ui::View::make<ui::ImageView>(ui::Image::named("playerRoom"));
    bg->setFrame({0, 0, W, 40});
    bg->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    dingYue->addSubview(bg);
    welcomLab = ui::View::make<ui::Label>(ui::Rect{10, 0, SW / 2 + 30, 30});
    welcomLab->setText("欢迎来到 的直播间");
    dingYue->addSubview(welcomLab);
    welcomLab1 = ui::View::make<ui::Label>(ui::Rect{10, 25, SW / 2 + 30, 10});
    welcomLab1->setText("喜欢就赶快订阅主播吧~");
    welcomLab1->setTextColor(ui::Color::rgb(122, 122, 122));
    welcomLab1->setFont(ui::Font::system(12));
    dingYue->addSubview(welcomLab1);
    dyButton = ui::Button::withType(ui::ButtonType::Custom);
    // With SW = 375: welcomLab ends at 10 + 187.5 + 30 = 227.5, plus (187.5 - 120) / 2 = 33.75, so
    // the button sits at x = 261.25 and is centred at y = 9.5.
    dyButton->setFrame({welcomLab->frame().maxX() + (SW / 2 - 120) / 2, (40 - 21) / 2.0, 60, 21});
    dyButton->setBackgroundImage(ui::Image::named("subscribe2.jpg"));
    dyButton->addTarget(this, &SliderTabBarView::dingYueRemove, ui::ControlEventTouchUpInside);
    dingYue->addSubview(dyButton);
    auto close = ui::Button::withType(ui::ButtonType::Custom);
    close->setFrame({SW - 30, 0, 30, 40});
    close->setImage(ui::Image::named("chat_btnUp"));
    close->addTarget(this, &SliderTabBarView::dingYueRemove2, ui::ControlEventTouchUpInside);
    dingYue->addSubview(close);
    // The activity image layer sits over the banner and stays hidden until setupDingYueView finds
    // an activity. Its close button removes the banner, and a tap on it goes to the delegate.
    imgBg = ui::View::make<ui::ImageView>(ui::Rect{0, 0, W, 40});
    imgBg->setUserInteractionEnabled(true);
    imgBg->setHidden(true);
    auto imgClose = ui::Button::withType(ui::ButtonType::Custom);
    imgClose->setFrame({W - 27.5, 0, 27.5, 27});
    imgClose->setImage(ui::Image::named("playLive_close"));
    imgClose->addTarget(this, &SliderTabBarView::dingYueRemove2, ui::ControlEventTouchUpInside);
    imgBg->addSubview(imgClose);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The tap is forwarded only while a delegate is still alive.
    tap->addAction([this](ui::GestureRecognizer&) {
        if (auto d = delegate.get()) d->sliderBarOnTapActivityWithImgBg(*imgBg);
    });
    imgBg->addGestureRecognizer(tap);
    dingYue->addSubview(imgBg);
    addSubview(dingYue);
}

// --- tabs and swipes

void SliderTabBarView::tabButton(ui::Control& button) {
    // Ends editing and re-enables paging, which faceboardisShow turns off, before moving to the
    // new page.
    endEditing(true);
    scrollerView->setScrollEnabled(true);
    // Any tab press removes the banner without subscribing; removeBanner ignores repeated calls.
    dingYueRemove2();
    // Only the chat tab (tag 1) sets isLT and calls xianShiTime. The other tabs clear isLT and
    // call removeGiftAniView and xiaoShiTime.
    if (button.tag() == 1) {
        isLT = true;
        if (auto d = delegate.get()) d->xianShiTime();
    } else {
        isLT = false;
        if (auto d = delegate.get()) d->removeGiftAniView();
        if (auto d = delegate.get()) d->xiaoShiTime();
    }
    for (auto& b : topViews) b->setSelected(false);
    button.setSelected(true);
    // Animates to tag × width; for example, tag 2 at W = 375 goes to 750. scrollViewDidScroll
    // follows the animation and moves the indicator along.
    scrollerView->setContentOffset({button.tag() * width(), 0}, true);
}

void SliderTabBarView::scrollViewDidScroll(ui::ScrollView& s) {
    // Returns early for the chat table, whose scrolls also arrive here, and for calls that come
    // before build has made the indicator.
    if (&s != scrollerView.get() || !sliderView) return;
    auto f = sliderView->frame();
    sliderView->setFrame({s.contentOffset().x / tabCount, f.y(), f.width(), f.height()});
}

void SliderTabBarView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
    if (&s != scrollerView.get()) return;
    double x = s.contentOffset().x, W = width();
    // Any offset other than exactly one page width counts as leaving chat; with W = 375, both 0
    // and 750 do.
    if (x != W) {
        isLT = false;
        if (auto d = delegate.get()) d->removeGiftAniView();
        if (auto d = delegate.get()) d->xiaoShiTime();
    } else {
        isLT = true;
        if (auto d = delegate.get()) d->xianShiTime();
    }
    // Truncating division gives the page, for example 750 / 375 = 2. Selection is then rebuilt
    // from the tags, so only the matching button stays selected.
    currentPage = int(x / W);
    for (auto& b : topViews) b->setSelected(b->tag() == currentPage);
}

// --- chat

void SliderTabBarView::socketConnect(const std::string& room) {
    // The work is posted to the main run loop with a weak reference, so it is skipped if the view
    // is gone by then. The list is cleared and reloaded so the previous room's lines disappear.
    std::weak_ptr<ui::View> weak = self();
    base::RunLoop::main().post([weak, room] {
        auto v = std::static_pointer_cast<SliderTabBarView>(weak.lock());
        if (!v) return;
        v->messageLabel->setText("正在连接聊天服务器....");
        if (v->socketModel) v->socketModel->connect(room);
        v->messageArray.clear();
        v->chatTableView->reloadData();
    });
}

// Ends reconnecting. notConnect makes the disconnect and error handlers return early, and the
// stored connected flag is removed from user defaults.
void SliderTabBarView::timeInvalied() {
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
    if (socketModel) socketModel->dispose();
    notConnect = true;
    auto& d = base::UserDefaults::standard();
    d.removeObjectForKey(kDmIsConnectedKey);
}

void SliderTabBarView::resignTextView() {
    if (faceToolBar) faceToolBar->dismissKeyBoard();
}

// Fields apply only when the model carries is_live. cid and gid are then overwritten, so later
// reconnects use the model's id. The table reloads either way, so cells pick up the model's gid
// and channel_uid.
void SliderTabBarView::getSliderTabBarWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model) {
    infoModel = model;
    if (model && model->has("is_live")) {
        detailView->getDetailViewWithInfoModel(model);
        if (model->has("channel_uid")) faceToolBar->uid = model->channel_uid;
        if (model->has("id")) cid = model->id;
        if (model->has("gid")) gid = model->gid;
    }
    chatTableView->reloadData();
}

// A completed join cancels any reconnect loop, then starts the banner slide-down.
void SliderTabBarView::socketOnConnected() {
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
    if (infoModel && infoModel->has("username"))
        messageLabel->setText("欢迎进入 " + infoModel->username + " 的直播间。喜欢就快订阅主播吧,祝您聊的开心,玩的尽兴!");
    setupDingYueView();
}

// Tries once immediately, then every kReconnect seconds until socketOnConnected or timeInvalied
// stops the timer. Invalidating first keeps a single timer when drops repeat. Each tick reads
// v->cid, so a cid changed in the meantime is used.
void SliderTabBarView::reconnectNow() {
    if (reconnectTimer) reconnectTimer->invalidate();
    if (socketModel) socketModel->connect(cid);
    std::weak_ptr<ui::View> weak = self();
    reconnectTimer = base::Timer::scheduled(kReconnect, true, [weak](base::Timer&) {
        auto v = std::static_pointer_cast<SliderTabBarView>(weak.lock());
        if (v && v->socketModel) v->socketModel->connect(v->cid);
    });
}

void SliderTabBarView::socketOnDisconnected(int32_t code, const std::string&) {
    // A disconnect that never reached the connector, or one after timeInvalied, does not start the
    // loop.
    if (code == kSocketNeverReachedConnector || notConnect) return;
    reconnectNow();
}

void SliderTabBarView::socketOnError(long long code, const std::string& error) {
    base::log("socket error " + std::to_string(code) + " " + error);
    if (notConnect) return;
    // A failed step is answered like a dropped connection.
    reconnectNow();
}

// Trims in blocks once the count passes kMaxLines: the 66th line drops the oldest 15, leaving 51.
// Trimming therefore happens once per 15 new lines rather than on every line.
void SliderTabBarView::append(const std::shared_ptr<SocketMessageVO>& m) {
    prepareLine(*m);
    messageArray.push_back(m);
    if (messageArray.size() > kMaxLines) messageArray.erase(messageArray.begin(), messageArray.begin() + kTrim);
    chatTableView->reloadData();
    if (!messageArray.empty())
        chatTableView->scrollToRowAtIndexPath(ui::IndexPath::forRow(int(messageArray.size()) - 1, 0),
                                              ui::TableViewScrollPosition::Bottom, false);
}

void SliderTabBarView::socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) {
    if (!m) return;
    // Chat lines are also handed to intiDanmuVo before they join the list.
    if (auto d = delegate.get()) d->intiDanmuVo(m);
    append(m);
}

void SliderTabBarView::socketOnGiftMessage(std::shared_ptr<GiftMsgVO> m) {
    // Each message handler drops null messages, so append never receives one.
    if (m) append(m);
}

void SliderTabBarView::socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> m) {
    if (!m) return;
    // isLT tells the delegate whether chat is the current page.
    if (auto d = delegate.get()) d->giftAni(m, isLT);
    append(m);
}

std::shared_ptr<ui::TableViewCell> SliderTabBarView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    // Every cell gets the model's gid and channel_uid, or empty strings without a model. Rows past
    // the list are left unfilled rather than indexed.
    auto cell = ChatTableViewCell::chattableViewCellWithTableView(t);
    cell->setGid(infoModel ? infoModel->gid : std::string());
    cell->setChannel_uid(infoModel ? infoModel->channel_uid : std::string());
    if (size_t(ip.row) < messageArray.size()) cell->refreshMsg(messageArray[size_t(ip.row)]);
    return cell;
}

std::optional<double> SliderTabBarView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    double h = size_t(ip.row) < messageArray.size() ? messageArray[size_t(ip.row)]->rect.height() : 0;
    // Row height is the measured text height plus padding: 10 on a 736-point-tall screen, 8
    // otherwise. A 34-point line therefore becomes 44 or 42.
    return h + (ui::Screen::mainScreen().height() == 736 ? 10 : 8);
}

// --- subscribe banner

void SliderTabBarView::setupDingYueView() {
    // Skipped once the banner is removed or when is_desrc is non-zero. The activity image shows
    // only when is_activity reads as 1.
    if (bannerRemoved_) return;
    if (infoModel && infoModel->is_desrc != 0) return;
    if (infoModel && infoModel->has("is_activity") && base::intValue(base::Value(infoModel->is_activity)) == 1) {
        imgBg->setHidden(false);
        if (infoModel->has("activity_img"))
            imgBg->setImageWithUrl(QuibraTools::serviceImageURLWithPath(infoModel->activity_img));
    } else {
        imgBg->setHidden(true);
    }
    if (infoModel && infoModel->has("username")) {
        welcomLab->setText("欢迎来到" + infoModel->username + " 的直播间");
        welcomLab->setNumberOfLines(0);
        welcomLab->setFont(ui::Font::system(14));
        QuibraTools::setAttribute(welcomLab, "到", " ");
    }
    dingYueMove();
}

// Grows the banner to 60 points and moves it just under the tab bar. The button scales with the
// screen: W = 375 gives a width of 70.3, and a 667-tall screen gives 667 / 568 × 21 ≈ 24.7 high.
void SliderTabBarView::dingYueMove() {
    if (bannerRemoved_) return;
    double W = width(), SW = ui::Screen::mainScreen().width(), SH = ui::Screen::mainScreen().height();
    dyViewHeight = 60;
    dingYue->setAlpha(1);
    ui::View::animate(0.5, [this, W, SW, SH] {
        dingYue->setFrame({0, 40, W, 60});
        welcomLab->setFrame({10, 0, W / 2 + 30, 40});
        welcomLab1->setFrame({10, welcomLab->frame().maxY() - 5, W / 2 + 30, 20});
        double bw = W * 60 / 320, bh = std::max(SW, SH) / 568 * 21;
        dyButton->setFrame({welcomLab->frame().maxX() + (W / 2 - bw - 60) / 2, (60 - bh) / 2, bw, bh});
        imgBg->setFrame({0, 0, W, 60});
    });
}

// bannerRemoved_ makes removal happen once; later taps, tab presses, setupDingYueView and
// dingYueMove calls do nothing. Only the subscribe button also calls subscrible. The completion
// holds the banner weakly and detaches it only if it still exists.
void SliderTabBarView::removeBanner(bool subscribe) {
    if (bannerRemoved_) return;
    if (subscribe) detailView->subscrible();
    bannerRemoved_ = true;
    double W = width();
    dyViewHeight = 40;
    std::weak_ptr<ui::View> banner = dingYue;
    ui::View::animate(0.5, [this, W] { dingYue->setFrame({0, 0, W, 40}); },
                      [banner](bool) {
                          if (auto b = banner.lock()) b->removeFromSuperview();
                      });
}

void SliderTabBarView::dingYueRemove() { removeBanner(true); }
void SliderTabBarView::dingYueRemove2() { removeBanner(false); }

// --- input bar

void SliderTabBarView::sendTextAction(const std::string& text, bool isBeans) {
    // Login is checked before both the bean sheet and text sending.
    if (!legacyroom::isLoggedIn()) {
        legacyroom::showLoginAlert("登录后才能送礼物", this);
        return;
    }
    // The bean sheet is shown only when beanSheetYe is non-empty and beanSheetPoor is not
    // negative; either way, text is not sent.
    if (isBeans) {
        auto sheet = ActionSheetView::initWidth(width(), 140, false);
        sheet->setTag(legacyroom::kBeanSheetTag);
        sheet->setButtonTarget([] {});
        sheet->initData(beanSheetPoor, beanSheetYe);
        if (!beanSheetYe.empty() && beanSheetPoor >= 0) sheet->showInView();
        return;
    }
    // Empty text gets a hint and is never sent.
    if (text.empty()) {
        ContentManager::showHint("发言不能为空", self());
        return;
    }
    socketModel->sendMessage(text);
}

// While the face board is up, paging is locked so a swipe cannot leave the chat page.
// faceboardisHidden and tabButton unlock it.
void SliderTabBarView::faceboardisShow() {
    scrollerView->setScrollEnabled(false);
    if (auto d = delegate.get()) d->xiaoShiTime();
}

void SliderTabBarView::faceboardisHidden() {
    scrollerView->setScrollEnabled(true);
    if (auto d = delegate.get()) d->xianShiTime();
}

void SliderTabBarView::giftViewGotoChongZhiController() {
    // Removes the gift sheet from the window by tag before handing the recharge step to the
    // delegate.
    legacyroom::removeTagged(legacyroom::appWindow(), legacyroom::kGiftSheetTag);
    if (auto d = delegate.get()) d->giftViewGotoChongZhiController();
}

// Button index 1 posts the close-player notification. Any other index fades the banner to alpha 0
// but keeps it in the hierarchy.
void SliderTabBarView::alertView(ui::AlertView&, long buttonIndex) {
    if (buttonIndex == 1) {
        base::NotificationCenter::defaultCenter().post(legacyroom::kClosePlayViewController);
    } else if (dingYue) {
        ui::View::animate(1.0, [this] { dingYue->setAlpha(0); });
    }
}
