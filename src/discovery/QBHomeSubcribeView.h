/*
 * Declares the grid for one game and its delegate. Create it with initWithFrame, since the
 * constructor alone never runs setUp and so builds no grid.
 */
#pragma once
// A home tab after the first: one game's rooms in a two-column grid, page by page.
#include "discovery/PagedList.h"
#include "platform/base/Value.h"
#include "platform/ui/CollectionView.h"

#include <memory>
#include <string>
#include <vector>

class BaseModel;
class NewRoomListModel;

class QBHomeSubcribeViewDelegate {
public:
    virtual ~QBHomeSubcribeViewDelegate() = default;
    virtual void goLiveRoom(const std::shared_ptr<BaseModel>& entry) = 0;
};

class QBHomeSubcribeView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    // title is not used, and urlString becomes gid_.
    static std::shared_ptr<QBHomeSubcribeView> initWithFrame(const ui::Rect& frame, const std::string& title,
                                                             const std::string& urlString);
    // Builds only an empty white view, and no grid exists until setUp runs.
    QBHomeSubcribeView(const ui::Rect& frame, std::string gid);

    void loadGameListDataWithGid(const std::string& gid);

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    // Returns a mutable reference, so edits made through it show in the grid on its next
    // reloadData.
    std::vector<std::shared_ptr<NewRoomListModel>>& listArray() { return listArray_; }
    int currentPage() const { return paging_.currentPage; }
    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
    const std::string& gid() const { return gid_; }
    // Receives goLiveRoom with the tapped room's entry.
    ui::Weak<QBHomeSubcribeViewDelegate> delegate;

private:
    void setUp();
    // Sends one page request for gid_, and every reply is checked against this ticket before it is
    // used.
    void request(PagedList::Ticket ticket);

    std::string gid_;
    std::vector<std::shared_ptr<NewRoomListModel>> listArray_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    // Owns page numbering and the tickets that request uses, and replies are applied only if it
    // accepts their ticket.
    PagedList paging_;
};
