#include "roompanels/QBPlayerLiveAdView.h"

#include "app/QuibraTools.h"

QBPlayerLiveAdView::QBPlayerLiveAdView(const ui::Rect& frame) : ui::View(frame) {
    double W = frame.width();
    // The picture keeps the built size, so in the 60-point place it covers the upper 40 points.
    adImageView = std::make_shared<ui::ImageView>(ui::Rect{0, 0, W, frame.height()});
    adImageView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &QBPlayerLiveAdView::onTapClickAdImageViewToWeb);
    adImageView->addGestureRecognizer(tap);
    addSubview(adImageView);
    closeButton = std::make_shared<ui::Button>(ui::Rect{W - 27.5, 0, 27.5, 27});
    closeButton->setAccessibilityIdentifier("adClose");
    closeButton->addTarget(this, &QBPlayerLiveAdView::onClickCloseButton, ui::ControlEventTouchUpInside);
    adImageView->addSubview(closeButton);
}

void QBPlayerLiveAdView::setAdViewImg(const std::string& path) {
    // One "/" between base and path, and nothing but http or https is fetched.
    std::string url = QuibraTools::imageURLWithPath(path);
    if (url.empty()) return;
    adImageView->setImageWithUrl(url);
}

void QBPlayerLiveAdView::onTapClickAdImageViewToWeb(ui::GestureRecognizer&) {
    if (auto* d = delegate_.get()) d->adViewSkipToWebView();
}

void QBPlayerLiveAdView::onClickCloseButton(ui::Control&) {
    if (auto* d = delegate_.get()) d->closeAdView();
}
