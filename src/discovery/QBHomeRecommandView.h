/*
 * Declares the pieces of the home screen's first page and how they report to one another. The
 * interfaces each type implements line up into a chain: QBHotLiveCollectionView has a hotDelegate,
 * a role QBHomeHotLiveView fills, and QBHomeHotLiveView has a delegate, a role QBHomeRecommandView
 * fills, which in turn has a QBHomeRecommandViewDelegate. The game list uses callbacks instead:
 * GameTableViewCell's onTapCellBlock, then GameTableView's liveRoomBlock and allBlock, whose
 * arguments match goLiveRoom and goMoreGameListWithGid. Each of the three delegate fields is held
 * through ui::Weak rather than a shared_ptr.
 */
#pragma once
// The home screen's first page: a banner carousel and a strip of hot lives over one section per
// recommended game (four room cards and a link to the game's full list). A pull-down reloads all three
// parts, one request after another.
#include "platform/kits/BannerCarousel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
}
class BaseModel;
class ButtonImageLeft;
class ModelBanner;
class QBModelHomeRecommend;
class MainPageModel;
class MainPageCellModel;
class QuibraLabel;

// One tile of the hot-live strip, with a thumbnail and a channel label that
// getHotLiveCollectionModel fills from a single QBModelHomeRecommend.
class QBHotLiveCollectionCell : public ui::CollectionViewCell {
public:
    explicit QBHotLiveCollectionCell(const ui::Rect& frame);
    void getHotLiveCollectionModel(const QBModelHomeRecommend& entry);
    std::shared_ptr<ui::ImageView> thumb;
    std::shared_ptr<ui::Label> labChannel;
};

// Implemented by QBHomeHotLiveView, which receives the entry picked in the strip through it.
class QBHotLiveCollectionViewDelegate {
public:
    virtual ~QBHotLiveCollectionViewDelegate() = default;
    virtual void qbHotLiveCollectionView(const std::shared_ptr<QBModelHomeRecommend>& entry) = 0;
};

// Implements its own data-source and delegate interfaces over hotArr, and make builds one from a
// frame.
class QBHotLiveCollectionView : public ui::CollectionView, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static std::shared_ptr<QBHotLiveCollectionView> make(const ui::Rect& frame);
    explicit QBHotLiveCollectionView(const ui::Rect& frame);
    // Takes the list by value, so the strip works on its own copy of the vector and the caller's
    // is left untouched.
    void getHotLiveCollectionViewWithHotArray(std::vector<std::shared_ptr<QBModelHomeRecommend>> list);

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    std::vector<std::shared_ptr<QBModelHomeRecommend>> hotArr;
    ui::Weak<QBHotLiveCollectionViewDelegate> hotDelegate;
};

class QBHomeHotLiveViewDelegate {
public:
    virtual ~QBHomeHotLiveViewDelegate() = default;
    virtual void hotliveViewDidSelectedWithItem(const std::shared_ptr<QBModelHomeRecommend>& entry) = 0;
};

// The hot-live block has a title row of titleView, imgIcon and btnTitle over the strip. It is the
// strip's QBHotLiveCollectionViewDelegate and so stands between the strip and its own delegate.
class QBHomeHotLiveView : public ui::View, public QBHotLiveCollectionViewDelegate {
public:
    static std::shared_ptr<QBHomeHotLiveView> make(const ui::Rect& frame);
    explicit QBHomeHotLiveView(const ui::Rect& frame);
    // Takes the list by const reference, while the strip's own setter takes it by value.
    void getHotLiveWithHotArray(const std::vector<std::shared_ptr<QBModelHomeRecommend>>& list);
    void qbHotLiveCollectionView(const std::shared_ptr<QBModelHomeRecommend>& entry) override;

    std::shared_ptr<ui::View> titleView;
    std::shared_ptr<ui::ImageView> imgIcon;
    std::shared_ptr<ui::Button> btnTitle;
    std::shared_ptr<QBHotLiveCollectionView> hotCollectionView;
    ui::Weak<QBHomeHotLiveViewDelegate> delegate;
};

// One room card in a game section, with a picture and labels filled from a MainPageCellModel.
// isliveLabelHidden shows or hides the isliveLabel badge.
class MainClickView : public ui::View {
public:
    MainClickView(const ui::Rect& frame);
    void loadDataWithModel(const MainPageCellModel& entry);
    void isliveLabelHidden(bool hidden);
    // Width and height of a text in the system font of that size, one line of at most 18 points.
    static ui::Size sizeWithSize(const std::string& text, double fontSize);
    // Back to the look of a new card.
    void reset();

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> gameName;
    std::shared_ptr<ui::Label> nickName;
    std::shared_ptr<ButtonImageLeft> peoButton;
    std::shared_ptr<QuibraLabel> isliveLabel;

private:
    double w_, h_;
};

// A single table row that carries all the cards of one MainPageModel. cards keeps the
// MainClickView instances, and onTapCellBlock receives the MainPageCellModel of a card.
class GameTableViewCell : public ui::TableViewCell {
public:
    GameTableViewCell();
    void loadDataWithModel(const std::shared_ptr<MainPageModel>& section);
    std::shared_ptr<MainPageModel> mainPageModel;
    std::function<void(const std::shared_ptr<MainPageCellModel>&)> onTapCellBlock;
    std::vector<std::shared_ptr<MainClickView>> cards;
};

class GameTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static std::shared_ptr<GameTableView> make(const ui::Rect& frame);
    explicit GameTableView(const ui::Rect& frame);

    int numberOfSectionsInTableView(ui::TableView& t) override;
    // Always one row per section, so the row index of every IndexPath here is 0 and one
    // GameTableViewCell carries a whole section.
    int numberOfRowsInSection(ui::TableView& t, int section) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    ui::View::Ptr viewForHeaderInSection(ui::TableView& t, int section) override;
    // The section header's height on this screen.
    static double headerHeight();
    static double rowHeight();

    std::vector<std::shared_ptr<MainPageModel>> data;
    // The arguments match QBHomeRecommandViewDelegate::goMoreGameListWithGid, so the block can
    // pass gid and gname straight through.
    std::function<void(const std::string& gid, const std::string& gname)> allBlock;
    // Takes a BaseModel just as goLiveRoom does, so a tapped room can be handed on unchanged.
    std::function<void(const std::shared_ptr<BaseModel>&)> liveRoomBlock;

private:
    void allAction(int section);
};

class QBHomeRecommandViewDelegate {
public:
    virtual ~QBHomeRecommandViewDelegate() = default;
    virtual void goLiveRoom(const std::shared_ptr<BaseModel>& entry) = 0;
    virtual void goMoreGameListWithGid(const std::string& gid, const std::string& gname) = 0;
};

// Holds the carousel, the hot-live block and the game table in one view. It is the delegate of
// both the carousel and the hot-live block, and it answers to its own delegate.
class QBHomeRecommandView : public ui::View, public kits::BannerCarouselDelegate, public QBHomeHotLiveViewDelegate {
public:
    // A factory with this name that returns a shared_ptr, so the view is owned by one from the
    // start.
    static std::shared_ptr<QBHomeRecommandView> initWithFrame(const ui::Rect& frame);
    explicit QBHomeRecommandView(const ui::Rect& frame);

    void loadData();
    void getNewHomeHotRecommendData();
    void loadHomeRecGamesData();

    // The index arrives as a long, in the type the carousel delegate uses.
    void didSelectItemAtIndex(kits::BannerCarousel& carousel, long index) override;
    void hotliveViewDidSelectedWithItem(const std::shared_ptr<QBModelHomeRecommend>& entry) override;

    std::shared_ptr<GameTableView> gameTableView;
    std::shared_ptr<ui::View> adView;
    std::shared_ptr<kits::BannerCarousel> scrollView;
    std::shared_ptr<QBHomeHotLiveView> hotView;
    std::vector<std::shared_ptr<ModelBanner>> bannerArr;
    std::vector<std::string> bannerImages;
    std::vector<std::string> bannerTitles;
    std::vector<std::shared_ptr<QBModelHomeRecommend>> hotliveArray;
    ui::Weak<QBHomeRecommandViewDelegate> delegate;

private:
    void drawingUI();
    void prepareData();
};
