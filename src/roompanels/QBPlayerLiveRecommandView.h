#pragma once
// The full-screen side panel of other rooms: the previous room ("上一个房间") and the rooms the service
// recommends for this one ("推荐列表"). A row tap hands the chosen room id to the delegate.
#include "platform/ui/Responder.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class QBModelLive;
class QBPlayerLiveRecommandView;
class QBPlayerLiveViewRecommendModel;

class QBPlayerLiveRecommandViewDelegate {
public:
    virtual ~QBPlayerLiveRecommandViewDelegate() = default;
    virtual void recommendChoose(QBPlayerLiveRecommandView& view, const std::string& cid) {}
};

class QBPlayerLiveRecommandView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit QBPlayerLiveRecommandView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveRecommandView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveRecommandView>(frame);
    }
    ~QBPlayerLiveRecommandView() override;

    // Loads both sections for the room; without a model only a toast.
    void loadingRecommandViewData(const std::shared_ptr<QBModelLive>& model);
    void setRecommendViewDelegate(ui::Weak<QBPlayerLiveRecommandViewDelegate> d) { delegate_ = d; }

    std::vector<std::shared_ptr<QBPlayerLiveViewRecommendModel>> recommendArray;
    std::shared_ptr<QBModelLive> liveModel;
    std::shared_ptr<QBModelLive> lastLiveModel;
    QBPlayerLiveViewRecommendModel* recommendModel = nullptr;
    std::shared_ptr<ui::TableView> tableView;

    int numberOfSectionsInTableView(ui::TableView& t) override;
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    ui::View::Ptr viewForHeaderInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

private:
    bool hasLastRoom() const;
    ui::Weak<QBPlayerLiveRecommandViewDelegate> delegate_;
    // Each loading counts up; replies of an earlier loading are dropped.
    unsigned long long loading_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
