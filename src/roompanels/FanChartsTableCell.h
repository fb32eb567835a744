#pragma once
// A ranked row of a fan ranking; shared by the room screens.
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class FanLevelView;
class ModelFanCharts;

class FanChartsTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FanChartsTableCell";
    FanChartsTableCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                       const std::string& reuseIdentifier = kReuseIdentifier);

    // A reused cell of the table, or a new one.
    static std::shared_ptr<FanChartsTableCell> fanChartsTableCellWithTableView(ui::TableView& tableView);
    // Applies only the fields the fan has; the rest keeps what the reused cell showed.
    void getFanChartsTableCellWithModelFan(const ModelFanCharts& fan);

    std::shared_ptr<ui::ImageView> imgCharts;
    std::shared_ptr<FanLevelView> fanLevel;
    std::shared_ptr<ui::Label> labname;
    std::shared_ptr<ui::ImageView> imgExp;
};
