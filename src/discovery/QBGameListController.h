#pragma once
// One pushed grid of room cards in one of three modes: a game's rooms, the user's subscriptions (with an
// edit mode whose card buttons cancel a subscription) or the watch history. Watch history wins over
// subscriptions, subscriptions over a game.
#include "app/CustomViewController.h"
#include "discovery/PagedList.h"
#include "platform/base/Value.h"
#include "platform/ui/CollectionView.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class RoomListEntry;

class QBGameListController : public CustomViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
public:
    using ReplyBlock = std::function<void(const base::Value& reply)>;

    QBGameListController();
    ~QBGameListController() override;

    void setGid(const std::string& gid) { gid_ = gid; }
    const std::string& gid() const { return gid_; }
    void setTitleName(const std::string& name) { titleName_ = name; }
    const std::string& titleName() const { return titleName_; }
    void setIsRecentWatch(bool on) { isRecentWatch_ = on; }
    bool isRecentWatch() const { return isRecentWatch_; }
    void setIsSubscribeList(bool on) { isSubscribeList_ = on; }
    bool isSubscribeList() const { return isSubscribeList_; }

    void viewDidLoad() override;
    void prepareData();
    void loadRecentWatchData();
    void loadMySubscribeData();
    void loadGameListData();
    // The subscription list's edit toggle (the bar's right button).
    void cancleSubscribeList();

    // QBGameListController(Manager)
    void getRecentWatchRecordWithCidArr(const std::string& cids, ReplyBlock callback);
    void getGameChannelListDataWithGid(const std::string& gid, int page, ReplyBlock callback);

    int numberOfItemsInSection(ui::CollectionView& c, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c,
                                                                   const ui::IndexPath& ip) override;
    void didSelectItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip) override;

    void pushViewController(const std::shared_ptr<RoomListEntry>& entry);
    void goOutLivePlayerRoomWithScreenType(long long screenType, const std::string& cid);
    void goPlayerRoomWithCid(const std::string& cid);

    std::shared_ptr<ui::CollectionView> collectionView();
    const std::vector<std::shared_ptr<RoomListEntry>>& listArray() const { return listArray_; }
    int currentPage() const { return paging_.currentPage; }
    bool buttonClickIsHidden() const { return buttonClickIsHidden_; }
    bool buttonClickIsDone() const { return buttonClickIsDone_; }

private:
    enum class Mode { Game, Subscriptions, RecentWatch };
    Mode mode() const;
    std::shared_ptr<QBGameListController> self();
    void loadPage(PagedList::Ticket ticket);
    void handlePage(const PagedList::Ticket& ticket, const base::Value& reply, bool good);
    void cancelSubscription(int row);
    void setEditing(bool editing);

    std::string gid_;
    std::string titleName_;
    bool isRecentWatch_ = false;
    bool isSubscribeList_ = false;
    std::vector<std::shared_ptr<RoomListEntry>> listArray_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    PagedList paging_;
    bool buttonClickIsHidden_ = true;
    bool buttonClickIsDone_ = false;
    // Rooms whose cancel request is running: their card's cancel button is off meanwhile.
    std::set<std::string> cancelling_;
};
