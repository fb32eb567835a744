#pragma once
// A settings row drawn by its item's kind: 3 arrow, 4 comment switch, 5 detail text, 6 sign-out label,
// 7 state button; any other kind only title and icon.
#include "app/KeltoSettingItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

class KeltoSettingCell : public ui::TableViewCell {
public:
    KeltoSettingCell();
    static std::shared_ptr<KeltoSettingCell> settingCellWithTableView(ui::TableView& t);

    void setItem(const std::shared_ptr<KeltoSettingItem>& item);
    const std::shared_ptr<KeltoSettingItem>& item() const { return item_; }
    void clearTheCacheText();
    // The state button's image for a state text; states 4 (and 2 neither signed nor a task) disable it.
    ui::Image getButtonImage(const std::string& state);
    void setButtonState(long state);
    void clickAction();
    void switchAction(ui::Control& control);

    std::shared_ptr<ui::Switch> switchView;
    std::shared_ptr<ui::Label> detailLabel;
    std::shared_ptr<ui::Label> signOutLabel;
    std::shared_ptr<ui::Button> stateButton;

private:
    std::shared_ptr<KeltoSettingItem> item_;
};
