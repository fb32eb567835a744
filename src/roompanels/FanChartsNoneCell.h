/*
 * Declares the placeholder cell. Its constructor and factory share kReuseIdentifier by default, so
 * a cell made here is the same kind the factory dequeues.
 */
#pragma once
// A place of a fan ranking that no fan fills.
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

class FanChartsNoneCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "FanChartsNoneCell";
    FanChartsNoneCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                      const std::string& reuseIdentifier = kReuseIdentifier);

    static std::shared_ptr<FanChartsNoneCell> fanChartsNoneCellWithTableView(ui::TableView& tableView);
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> labWait;
};
