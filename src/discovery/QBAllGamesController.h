/*
 * Declares the grid cell, with a thumbnail and a caption filled from one game, and the controller
 * that is data source and delegate of its own lazily built grid. The controller keeps the parsed
 * games in listArray_.
 */
#pragma once
// The categories tab: every game in a three-column grid; a game opens its room list.
#include "app/CustomViewController.h"
#include "platform/ui/CollectionView.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class Label;
}
class QBModelGamelist;

class GameListCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GameListCollectionCell";
    explicit GameListCollectionCell(const ui::Rect& frame);
    void getGameListCollectionCellWithModel(const QBModelGamelist& game);

    std::shared_ptr<ui::ImageView> thumb;
    std::shared_ptr<ui::Label> labChannel;
};

class QBAllGamesController : public CustomViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
public:
    void viewDidLoad() override;
    void initNav();
    void prepareData();
    void getGamelistData();
    void gotoHistory();
    void onClickButtonToSearch();

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    std::shared_ptr<ui::CollectionView> collectionView();
    const std::vector<std::shared_ptr<QBModelGamelist>>& listArray() const { return listArray_; }

private:
    // Replaced as a whole by each reply without an error, even an empty one; its size is the
    // grid's item count.
    std::vector<std::shared_ptr<QBModelGamelist>> listArray_;
    std::shared_ptr<ui::CollectionView> collectionView_;
};
