#pragma once
// The strip of round viewer avatars over a phone live. Nothing fills it yet: the room has no viewer-list
// request, so the strip stays empty.
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"

#include <memory>
#include <vector>

class ModelOutliveViewsInfo;

class OutLiveUserCollectionView : public ui::CollectionView,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "UICollectionViewCell";

    OutLiveUserCollectionView(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewFlowLayout> layout);

    // Keeps the list; the strip reloads only for more than five viewers.
    void getOutLiveUserCollectionViewWithViews(const std::vector<std::shared_ptr<ModelOutliveViewsInfo>>& list);

    using ui::CollectionView::numberOfItemsInSection;
    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    std::vector<std::shared_ptr<ModelOutliveViewsInfo>> views;
    std::shared_ptr<ui::ImageView> avatar;
};
