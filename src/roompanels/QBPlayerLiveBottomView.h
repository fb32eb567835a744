#pragma once
// The portrait lower half of the stream room: a tab bar over a paged view with the streamer detail,
// the chat page and the fan rankings, and the subscribe and activity strips that slide in on the chat
// page. It hands the room model to its pages and reports three user actions to the room.
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "roompanels/QBPlayerLiveAdView.h"
#include "roompanels/QBPlayerLiveBottomDetailView.h"
#include "roompanels/QBPlayerLiveBottomSliderView.h"
#include "roompanels/QBPlayerLiveSubscribeBanner.h"

#include <memory>

class QBModelLive;
class QBPlayerLiveBottomChatView;
class QBPlayerLiveBottomRankView;
class QBPlayerLiveBottomView;

class QBPlayerLiveBottomViewDelegate {
public:
    virtual ~QBPlayerLiveBottomViewDelegate() = default;
    // 0: the detail page's subscribe button (controls); 1: the subscribe strip; 2: the activity ad.
    virtual void playerLiveBottomView(QBPlayerLiveBottomView& view, int type, const std::shared_ptr<ui::Button>& controls) {}
    // Part of the protocol; the lower half never sends it.
    virtual void playerLiveBottomViewDidSendMessage(QBPlayerLiveBottomView& view, int type, const base::Value& message) {}
};

class QBPlayerLiveBottomView : public ui::View,
                               public ui::ScrollViewDelegate,
                               public QBPlayerLiveBottomSliderViewDelegate,
                               public QBPlayerLiveBottomDetailViewDelegate,
                               public QBPlayerLiveSubscribeBannerDelegate,
                               public QBPlayerLiveAdViewDelegate {
public:
    static constexpr int kTabCount = 3;

    explicit QBPlayerLiveBottomView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveBottomView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveBottomView>(frame);
    }
    ~QBPlayerLiveBottomView() override;

    // After every room-detail reply with status 1: the pages get the model, the strips slide in as it asks.
    void loadingBottomViewDataWithModel(const std::shared_ptr<QBModelLive>& model);
    void hidePlayerLiveBottomView();
    void showPlayerLiveBottomView();
    // Parks the subscribe strip behind the tab bar (0.5 s); it stays for a later room load.
    void removeSubscribeView() override;
    void removeAdView();

    void setBottomViewDelegate(ui::Weak<QBPlayerLiveBottomViewDelegate> d) { bottomViewDelegate_ = d; }
    QBPlayerLiveBottomViewDelegate* bottomViewDelegate() const { return bottomViewDelegate_.get(); }

    double sliderBarheight = 40;
    double sliderBarWidth = 0;
    std::shared_ptr<QBPlayerLiveBottomSliderView> sliderView;
    std::shared_ptr<ui::Button> selectedButton;
    std::shared_ptr<ui::View> sliderLineView;
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<QBPlayerLiveBottomDetailView> detailView;
    std::shared_ptr<QBPlayerLiveBottomChatView> chatView;
    std::shared_ptr<QBPlayerLiveBottomRankView> rankView;
    std::shared_ptr<QBPlayerLiveSubscribeBanner> bannerView;
    std::shared_ptr<QBPlayerLiveAdView> adView;
    std::shared_ptr<QBModelLive> liveModel;

    // QBPlayerLiveBottomSliderViewDelegate
    void playLiveSliderToolbarDidSelected(ui::Button& button) override;
    // ui::ScrollViewDelegate
    void scrollViewDidScroll(ui::ScrollView& s) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
    // QBPlayerLiveBottomDetailViewDelegate
    void bottomDetailView(QBPlayerLiveBottomDetailView& view, int type, const std::shared_ptr<ui::Button>& controls) override;
    // QBPlayerLiveSubscribeBannerDelegate
    void goSubscribe() override;
    // QBPlayerLiveAdViewDelegate
    void adViewSkipToWebView() override;
    void closeAdView() override;

private:
    void setupFrame();
    void selectButton(ui::Button& button);
    ui::Weak<QBPlayerLiveBottomViewDelegate> bottomViewDelegate_;
};
