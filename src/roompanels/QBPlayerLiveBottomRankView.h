#pragma once
// Page "排行榜" of the room's lower half: the room's top ten fans, weekly or of all time.
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

class ModelFanCharts;
class QBModelLive;

class QBPlayerLiveBottomRankView : public ui::View,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    explicit QBPlayerLiveBottomRankView(const ui::Rect& frame = {});
    static std::shared_ptr<QBPlayerLiveBottomRankView> initWithFrame(const ui::Rect& frame) {
        return std::make_shared<QBPlayerLiveBottomRankView>(frame);
    }
    ~QBPlayerLiveBottomRankView() override;

    // A new room: the total list is selected again and requested; nothing for null.
    void loadRankViewDataWithModel(const std::shared_ptr<QBModelLive>& model);
    void loadTotalRankData();
    void loadWeekRankData();
    void onClickSegmentControl(ui::Control& sender);

    std::vector<std::shared_ptr<ModelFanCharts>> totalArray;
    std::vector<std::shared_ptr<ModelFanCharts>> weekArray;
    std::shared_ptr<ui::SegmentedControl> segmentControl;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<QBModelLive> liveModel;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& t, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& t, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

private:
    // Replies for another room, or for an earlier request of the same list, are dropped.
    unsigned long long totalRequest_ = 0, weekRequest_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
