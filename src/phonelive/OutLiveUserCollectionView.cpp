/*
 * Shows one round avatar per viewer record in a horizontally scrolling strip that serves as its
 * own data source and delegate. The list is kept in views. The item count is its size, and each
 * cell is filled from the record for its row. When a row has no usable record, the cell keeps the
 * placeholder logo.
 */
#include "phonelive/OutLiveUserCollectionView.h"

#include "phonelive/OutLiveUserView.h"
#include "phonelive/QBModelOutPlayLive.h"

OutLiveUserCollectionView::OutLiveUserCollectionView(const ui::Rect& frame,
                                                     std::shared_ptr<ui::CollectionViewFlowLayout> layout)
    : ui::CollectionView(frame, std::move(layout)) {
    setDataSource(static_cast<ui::CollectionViewDataSource*>(this));
    setDelegate(static_cast<ui::CollectionViewDelegate*>(this));
    setShowsHorizontalScrollIndicator(false);
    setBackgroundColor(ui::Color::clear());
    registerCellClass<ui::CollectionViewCell>(kCellIdentifier);
}

void OutLiveUserCollectionView::getOutLiveUserCollectionViewWithViews(
    const std::vector<std::shared_ptr<ModelOutliveViewsInfo>>& list) {
    views = list;
    // A list of five or fewer is stored but no reload is requested, so the cells on screen keep
    // what they last showed.
    if (views.size() > 5) reloadData();
}

int OutLiveUserCollectionView::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(views.size()); }

std::shared_ptr<ui::CollectionViewCell> OutLiveUserCollectionView::cellForItemAtIndexPath(ui::CollectionView&,
                                                                                         const ui::IndexPath& ip) {
    auto cell = dequeueReusableCell(kCellIdentifier, ip);
    double side = height();
    avatar = std::make_shared<ui::ImageView>(ui::Rect{0, 0, side, side});
    avatar->layer().cornerRadius = side / 2;
    avatar->setClipsToBounds(true);
    avatar->setImage(ui::Image::named("zeririro_user_logo"));
    // The row is checked against the list before the address is used, so a row past the end or a
    // null record keeps the placeholder.
    if (!views.empty() && ip.row >= 0 && size_t(ip.row) < views.size() && views[size_t(ip.row)])
        avatar->setImageWithUrl(outlive::imageAddress(views[size_t(ip.row)]->head_img),
                                ui::Image::named("zeririro_user_logo"));
    // A reused cell shows one avatar, not one per use.
    if (auto* content = cell->contentView()) {
        content->removeAllSubviews();
        content->addSubview(avatar);
    }
    return cell;
}

void OutLiveUserCollectionView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) {
    deselectItemAtIndexPath(ip, true);
}
