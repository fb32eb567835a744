/*
 * Declares the room tile and the live tab controller, which serves as its own grid's data source
 * and delegate. The list, page state and grid are private; other code reads them through the three
 * accessors and starts a load only through loadChannelListData or the refresh controls.
 */
#pragma once
// The live tab: every room of the service in a two-column grid, newest pages appended at the bottom.
#include "app/CustomViewController.h"
#include "discovery/PagedList.h"
#include "platform/ui/CollectionView.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class Label;
}
class ButtonImageLeft;
class QBModelChannelPage;

class QBLiveCollectionCell : public ui::CollectionViewCell {
public:
    // Used both to register and to dequeue the tile.
    static constexpr const char* kReuseIdentifier = "QBLiveCollectionCell";
    explicit QBLiveCollectionCell(const ui::Rect& frame);
    void setRoomInfoModel(const QBModelChannelPage& entry);

    std::shared_ptr<ui::View> thumbView;
    std::shared_ptr<ui::ImageView> thumb;
    std::shared_ptr<ui::Label> labChannel;
    std::shared_ptr<ui::Label> labnickname;
    std::shared_ptr<ButtonImageLeft> btnnums;
    std::shared_ptr<ui::Label> labStatus;

private:
    // Cell size from construction, used to place subviews and to re-align the count button.
    double w_, h_;
};

class QBLiveViewController : public CustomViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
public:
    void viewDidLoad() override;
    void initNav();
    void initCollectionView();
    void prepareData();
    void loadChannelListData();

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    void pushPlayerViewController(const std::shared_ptr<QBModelChannelPage>& entry);
    void gotoHistory();
    void onClickButtonToSearch();

    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
    const std::vector<std::shared_ptr<QBModelChannelPage>>& listArray() const { return listArray_; }
    // Page number as paging_ records it; prepareData sets it to 1.
    int currentPage() const { return paging_.currentPage; }

private:
    void load(PagedList::Ticket ticket);

    std::shared_ptr<ui::CollectionView> collectionView_;
    // Rooms in reply order; page 1 replaces it and later pages append.
    std::vector<std::shared_ptr<QBModelChannelPage>> listArray_;
    PagedList paging_;
};
