#pragma once
// A streamer row: nickname, the fan badge, and the switch that wears that streamer's medal.
#include "me/ModelMeAndZB.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "roompanels/FanLevelView.h"

class MeAndZBCell : public ui::TableViewCell {
public:
    MeAndZBCell();
    static std::shared_ptr<MeAndZBCell> meAndZBCellWithTableView(ui::TableView& t);
    static double rowHeight();
    void getMeAnchor(const ModelMeAndZB& model);

    std::shared_ptr<ui::Label> name;
    std::shared_ptr<FanLevelView> fanLevel;
    std::shared_ptr<ui::Switch> switchFan;
};
