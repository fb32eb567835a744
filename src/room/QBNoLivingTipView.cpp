/*
 * Builds the no-live placeholder: a picture and, in the one-argument form, a grey centred tip line
 * under it. Both subviews are created lazily by their getters, so the first call to each adds it
 * to the view.
 */
#include "room/QBNoLivingTipView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

QBNoLivingTipView::QBNoLivingTipView(const ui::Rect& frame) : ui::View(frame) {
    // Centres the 70-wide picture: a frame 320 wide gives x 125.
    imageV()->setFrame({(frame.width() - 70) / 2, 0, 70, 70});
    imageV()->setImage(ui::Image::named("quibra_noLivingImg"));
    tip()->setFrame({0, imageV()->frame().maxY(), frame.width(), 50});
    tip()->setTextAlignment(ui::TextAlignment::Center);
    tip()->setTextColor(ui::Color::lightGray());
    setHidden(true);
}

QBNoLivingTipView::QBNoLivingTipView(const ui::Rect& frame, int withDefultImageType) : ui::View(frame) {
    // Any other type leaves the view without subviews. Unlike the first constructor, this one does
    // not hide the view.
    if (withDefultImageType == 0) {
        imageV()->setFrame(frame);
        imageV()->setImage(ui::Image::named("quibra_nolive"));
    }
}

std::shared_ptr<ui::ImageView> QBNoLivingTipView::imageV() {
    if (!imageV_) {
        imageV_ = std::make_shared<ui::ImageView>();
        addSubview(imageV_);
    }
    return imageV_;
}

std::shared_ptr<ui::Label> QBNoLivingTipView::tip() {
    if (!tip_) {
        tip_ = std::make_shared<ui::Label>();
        addSubview(tip_);
    }
    return tip_;
}

void QBNoLivingTipView::tipTitle(const std::string& title) {
    // Shown before the text is set, so calling tipTitle alone is enough to reveal the tip.
    show();
    tip()->setText(title);
}

void QBNoLivingTipView::show() { setHidden(false); }
void QBNoLivingTipView::hide() { setHidden(true); }
