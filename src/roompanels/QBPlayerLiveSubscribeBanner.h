#pragma once
// The strip that invites a viewer to subscribe to the room: welcome line, call to subscribe, subscribe
// and close buttons. It only draws and reports taps; the lower half moves it.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>

class QBPlayerLiveSubscribeBannerDelegate {
public:
    virtual ~QBPlayerLiveSubscribeBannerDelegate() = default;
    virtual void goSubscribe() {}
    virtual void removeSubscribeView() {}
};

class QBPlayerLiveSubscribeBanner : public ui::View {
public:
    explicit QBPlayerLiveSubscribeBanner(const ui::Rect& frame = {});

    // Lays the strip out 60 (shown) or 40 (parked) points high.
    void bannerViewShow();
    void bannerViewHide();
    void onClickSubscribeButton(ui::Control& sender);
    void onClickRemoveButton(ui::Control& sender);

    void setDelegate(ui::Weak<QBPlayerLiveSubscribeBannerDelegate> d) { delegate_ = d; }
    double bannerHeight() const { return bannerHeight_; }

    std::shared_ptr<ui::Label> titleLab;
    std::shared_ptr<ui::ImageView> bgView;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> contentLab;
    std::shared_ptr<ui::Button> subscribeButton;
    std::shared_ptr<ui::Button> removeButton;
    std::shared_ptr<ui::View> lineView2;

private:
    void layoutForHeight();
    double bannerHeight_ = 40;
    ui::Weak<QBPlayerLiveSubscribeBannerDelegate> delegate_;
};
