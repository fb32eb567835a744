#pragma once
// A missions row: icon, name and one image button whose action the screen sets.
#include "platform/ui/TableViewCell.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
}
class QBModelMission;

class MissionCell : public ui::TableViewCell {
public:
    explicit MissionCell(const std::string& reuseIdentifier = "Cell");
    static std::shared_ptr<MissionCell> settingCellWithTableView(ui::TableView& tableView);

    // Fills the row as the sign-in row / as a task row.
    void setSignUpTypeWithModel(const std::shared_ptr<QBModelMission>& model);
    void setMissionModel(const std::shared_ptr<QBModelMission>& model);
    void onClickButton();

    std::function<void()> clickAction;
    std::shared_ptr<QBModelMission> model() const { return model_; }
    std::shared_ptr<ui::ImageView> iconView() const { return icon_; }
    std::shared_ptr<ui::Label> nameLabel() const { return name_; }
    std::shared_ptr<ui::Button> button() const { return button_; }

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    void fill(const std::shared_ptr<QBModelMission>& model);

    std::shared_ptr<QBModelMission> model_;
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<ui::Button> button_;
};
