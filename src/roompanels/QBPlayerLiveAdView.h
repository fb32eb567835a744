#pragma once
// The room's activity-ad strip: a tap on the picture opens the activity, its top right corner closes it.
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class QBPlayerLiveAdViewDelegate {
public:
    virtual ~QBPlayerLiveAdViewDelegate() = default;
    virtual void adViewSkipToWebView() {}
    virtual void closeAdView() {}
};

class QBPlayerLiveAdView : public ui::View {
public:
    explicit QBPlayerLiveAdView(const ui::Rect& frame = {});

    // Loads the picture at the service's image address for the path (http and https only).
    void setAdViewImg(const std::string& path);
    void onTapClickAdImageViewToWeb(ui::GestureRecognizer& g);
    void onClickCloseButton(ui::Control& sender);

    void setDelegate(ui::Weak<QBPlayerLiveAdViewDelegate> d) { delegate_ = d; }

    std::shared_ptr<ui::ImageView> adImageView;
    std::shared_ptr<ui::Button> closeButton;

private:
    ui::Weak<QBPlayerLiveAdViewDelegate> delegate_;
};
