/*
 * Builds the gift grid: a scroll view fills the frame, with thin grey lines at the bottom and, in
 * portrait only, at the top. getGiftDetails creates one QBGiftImage tile per gift and makes this
 * view each tile's delegate. A tile's selection comes back through QBGiftImageDidSelectedItem and
 * goes on to this view's own delegate.
 */
#include "gifts/QBGiftDetailView.h"

#include "gifts/ModelGiftData.h"
#include "platform/ui/ScrollView.h"

#include <cmath>

QBGiftDetailView::QBGiftDetailView(const ui::Rect& frame, bool isHorizontal, bool isOutDoor)
    : ui::View(frame), isHorizontal_(isHorizontal), isOutDoor_(isOutDoor) {
    double w = frame.size.width, h = frame.size.height;
    tileArea_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, w, h});
    tileArea_->setBackgroundColor(ui::Color::clear());
    addSubview(tileArea_);
    auto line = [](const ui::Rect& r) {
        auto v = std::make_shared<ui::View>(r);
        v->setBackgroundColor(ui::Color::rgb(211, 211, 211, 0.5));
        return v;
    };
    // Landscape has no top line; only the bottom line is always present.
    if (!isHorizontal_) {
        lineT_ = line({0, 0, w, 0.5});
        addSubview(lineT_);
    }
    lineB_ = line({0, h - 0.5, w, 0.5});
    addSubview(lineB_);
}

std::shared_ptr<QBGiftDetailView> QBGiftDetailView::initWithFrame(const ui::Rect& frame, bool isHorizontal,
                                                                   bool isOutDoor) {
    return std::make_shared<QBGiftDetailView>(frame, isHorizontal, isOutDoor);
}

void QBGiftDetailView::getGiftDetails(const std::vector<std::shared_ptr<ModelGiftDetail>>& gifts) {
    double w = width(), h = height();
    size_t n = gifts.size();
    for (size_t i = 0; i < n; ++i) {
        // Portrait example with w=375, h=255 and i=4: column 4%3=1 and row 4/3=1, giving {125,
        // 127.5, 125, 127.5}. Landscape with w=500 and n=5 gives tile i the frame {100*i, 0, 100,
        // 255}.
        ui::Rect frame = isHorizontal_ ? ui::Rect{w / n * i, 0, w / n, h}
                                       : ui::Rect{w / 3 * (i % 3), h / 2 * (i / 3), w / 3, h / 2};
        auto tile = QBGiftImage::initWithFrame(frame, isHorizontal_, isOutDoor_);
        // The tag is the tile's index in tiles_, and it keeps counting across calls.
        tile->setTag(static_cast<int>(tiles_.size()));
        tile->setDelegate(this);
        tileArea_->addSubview(tile);
        tile->getGiftImageData(gifts[i]);
        tiles_.push_back(tile);
    }
    // Portrait rows past the second scroll inside the grid instead of lying over the bottom bar.
    double rows = isHorizontal_ ? 1 : std::ceil(tiles_.size() / 3.0);
    tileArea_->setContentSize({w, isHorizontal_ ? h : std::max(h, rows * h / 2)});
}

void QBGiftDetailView::QBGiftImageDidSelectedItem(QBGiftImage& image, ui::Button& button) {
    if (auto d = delegate_.get()) d->QBGiftDetailViewDidSelectedItem(*this, button, image);
}
