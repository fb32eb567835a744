/*
 * Hosts the room's three pages side by side in a paging scroll view, under a tab bar whose red
 * underline follows the scroll offset. Loading a model passes it to every page and may slide in
 * the subscribe banner and the activity ad over the top of the chat page. Tabs and swipes share
 * selectButton, so exactly one tab stays selected. The delegate receives types 0 (the detail
 * page's subscribe button), 1 (the banner) and 2 (the ad).
 */
#include "roompanels/QBPlayerLiveBottomView.h"

#include "app/QuibraTools.h"
#include "platform/ui/Screen.h"
#include "room/QBModelLive.h"
#include "roompanels/QBPlayerLiveBottomChatView.h"
#include "roompanels/QBPlayerLiveBottomRankView.h"

namespace {
// The length in seconds of every banner and ad slide.
constexpr double kSlide = 0.5;
}

// An empty model stands in until the first load, so liveModel is never null.
QBPlayerLiveBottomView::QBPlayerLiveBottomView(const ui::Rect& frame) : ui::View(frame) {
    liveModel = std::make_shared<QBModelLive>();
    sliderBarheight = 40;
    sliderBarWidth = ui::Screen::mainScreen().width() / kTabCount;
    setupFrame();
}

// The scroll view's delegate is cleared so it does not call back into a destroyed view.
QBPlayerLiveBottomView::~QBPlayerLiveBottomView() {
    if (scrollView) scrollView->setDelegate(nullptr);
}

void QBPlayerLiveBottomView::setupFrame() {
    double W = width(), H = height();
    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, W, H});
    scrollView->setPagingEnabled(true);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setDelegate(ui::Weak<ui::ScrollViewDelegate>(static_cast<ui::ScrollViewDelegate*>(this)));
    scrollView->setContentSize({W * kTabCount, H});
    addSubview(scrollView);

    // Pages start below the 40-point bar; the bar itself is added to this view, not to the scroll
    // view, so it does not scroll.
    ui::Rect page{0, sliderBarheight, W, H - sliderBarheight};
    detailView = std::make_shared<QBPlayerLiveBottomDetailView>(page);
    detailView->setDelegate(static_cast<QBPlayerLiveBottomDetailViewDelegate*>(this));
    scrollView->addSubview(detailView);
    chatView = std::make_shared<QBPlayerLiveBottomChatView>(page.offsetBy(W, 0));
    scrollView->addSubview(chatView);
    rankView = std::make_shared<QBPlayerLiveBottomRankView>(page.offsetBy(2 * W, 0));
    scrollView->addSubview(rankView);

    // Parked on the chat page behind the tab bar; the ad lies above the banner.
    bannerView = std::make_shared<QBPlayerLiveSubscribeBanner>(ui::Rect{W, 0, W, sliderBarheight});
    bannerView->setDelegate(static_cast<QBPlayerLiveSubscribeBannerDelegate*>(this));
    scrollView->addSubview(bannerView);
    adView = std::make_shared<QBPlayerLiveAdView>(ui::Rect{W, 0, W, sliderBarheight});
    adView->setDelegate(static_cast<QBPlayerLiveAdViewDelegate*>(this));
    scrollView->addSubview(adView);

    sliderView = std::make_shared<QBPlayerLiveBottomSliderView>(ui::Rect{0, 0, W, sliderBarheight});
    sliderView->setDelegate(static_cast<QBPlayerLiveBottomSliderViewDelegate*>(this));
    addSubview(sliderView);

    // The 3-point underline sits along the bar's bottom edge (y 37 to 40), starting under the
    // second tab.
    sliderLineView = std::make_shared<ui::View>(ui::Rect{sliderBarWidth, 37, sliderBarWidth, 3});
    sliderLineView->setBackgroundColor(ui::Color::red());
    addSubview(sliderLineView);

    // The view opens on the chat tab, which also scrolls to the chat page.
    if (auto chat = sliderView->buttonWithTag(101)) playLiveSliderToolbarDidSelected(*chat);
}

void QBPlayerLiveBottomView::loadingBottomViewDataWithModel(const std::shared_ptr<QBModelLive>& model) {
    if (!model) return;
    liveModel = model;
    detailView->loadDetailViewDataWithModel(model);
    chatView->loadChatViewDataWithModel(model);
    rankView->loadRankViewDataWithModel(model);

    double W = width();
    // Each qualifying load slides the strips in again, even after the viewer closed them.
    if (base::intValue(base::Value(model->is_desrc)) == 0) {
        auto banner = bannerView;
        std::string name = model->username;
        ui::View::animate(kSlide, [banner, name, W] {
            banner->setFrame({W, 40, W, 60});
            banner->titleLab->setText("欢迎来到" + name + " 的直播间");
            QuibraTools::setAttribute(banner->titleLab, "到", " ");
            banner->bannerViewShow();
        });
    }
    // The ad shows only when is_activity is present and reads as 1.
    if (!model->is_activity.empty() && base::intValue(base::Value(model->is_activity)) == 1) {
        auto ad = adView;
        std::string path = model->activity_img;
        ui::View::animate(kSlide, [ad, path, W] {
            ad->setFrame({W, 40, W, 60});
            ad->setAdViewImg(path);
        });
    }
}

void QBPlayerLiveBottomView::hidePlayerLiveBottomView() { setHidden(true); }
void QBPlayerLiveBottomView::showPlayerLiveBottomView() { setHidden(false); }

// Slides the banner back up behind the tab bar instead of removing it, so a later load can show it
// again.
void QBPlayerLiveBottomView::removeSubscribeView() {
    auto banner = bannerView;
    double W = width(), h = sliderBarheight;
    ui::View::animate(kSlide, [banner, W, h] {
        banner->setFrame({W, 0, W, h});
        banner->bannerViewHide();
    });
}

// The ad goes back behind the tab bar in the same way.
void QBPlayerLiveBottomView::removeAdView() {
    auto ad = adView;
    double W = width(), h = sliderBarheight;
    ui::View::animate(kSlide, [ad, W, h] { ad->setFrame({W, 0, W, h}); });
}

// Re-selecting the current tab does nothing; otherwise the old tab is cleared and a shared pointer
// to the new one is kept.
void QBPlayerLiveBottomView::selectButton(ui::Button& button) {
    if (selectedButton.get() == &button) return;
    if (selectedButton) selectedButton->setSelected(false);
    button.setSelected(true);
    selectedButton = std::static_pointer_cast<ui::Button>(button.self());
}

void QBPlayerLiveBottomView::playLiveSliderToolbarDidSelected(ui::Button& button) {
    if (selectedButton.get() == &button) return;
    selectButton(button);
    // Tag 102 scrolls to 2 × width, the rank page, with animation.
    scrollView->setContentOffset({(button.tag() - 100) * width(), 0}, true);
}

// The underline's x is the offset divided by the tab count: at offset 2W it sits at 2W /
// kTabCount, the third tab's left edge when W equals the screen width.
void QBPlayerLiveBottomView::scrollViewDidScroll(ui::ScrollView& s) {
    // A page swipe closes the chat keyboard.
    endEditing(true);
    ui::Rect line = sliderLineView->frame();
    sliderLineView->setFrame({s.contentOffset().x / kTabCount, line.y(), line.width(), line.height()});
}

void QBPlayerLiveBottomView::scrollViewDidEndDecelerating(ui::ScrollView& s) {
    if (width() <= 0) return;
    // The page index is truncated, then the matching tab is selected without scrolling again.
    int page = int(s.contentOffset().x / width());
    if (auto button = sliderView->buttonWithTag(100 + page)) selectButton(*button);
}

// Only type 0 is forwarded, and it carries the subscribe button.
void QBPlayerLiveBottomView::bottomDetailView(QBPlayerLiveBottomDetailView&, int type,
                                              const std::shared_ptr<ui::Button>& controls) {
    if (type != 0) return;
    if (auto* d = bottomViewDelegate_.get()) d->playerLiveBottomView(*this, 0, controls);
}

void QBPlayerLiveBottomView::goSubscribe() {
    if (auto* d = bottomViewDelegate_.get()) d->playerLiveBottomView(*this, 1, nullptr);
}

// The ad is slid away before the delegate is told to open its target.
void QBPlayerLiveBottomView::adViewSkipToWebView() {
    removeAdView();
    if (auto* d = bottomViewDelegate_.get()) d->playerLiveBottomView(*this, 2, nullptr);
}

void QBPlayerLiveBottomView::closeAdView() { removeAdView(); }
