#pragma once
// The personal centre's shortcuts: 我的订阅 (tag 100), 观看记录 (101), 我要充值 (102).
#include "app/Buttons.h"
#include "platform/ui/TableView.h"

class UserSubTitleCell;

class UserSubTitleCellDelegate {
public:
    virtual ~UserSubTitleCellDelegate() = default;
    virtual void userSubTitleCellDidSelected(UserSubTitleCell& cell, ui::Button& button) {}
};

class UserSubTitleCell : public ui::TableViewCell {
public:
    UserSubTitleCell();
    static std::shared_ptr<UserSubTitleCell> userSubTitleCellWithTableView(ui::TableView& t);
    // 72 points with the big images (screens at least 600 high), 60 with the small ones.
    static double rowHeight();
    void onClickButton(ui::Control& button);
    std::vector<std::shared_ptr<JButton>> buttons;
    ui::Weak<UserSubTitleCellDelegate> delegate;
};
