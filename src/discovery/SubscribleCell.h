/*
 * The two-button row cell: the left button runs the item's operation and the right its
 * recentlyOperation, with a separator image between them.
 */
#pragma once
// A settings row with two buttons side by side (subscriptions and recently watched).
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
}
class KeltoSettingItem;

class SubscribleCell : public ui::TableViewCell {
public:
    static std::shared_ptr<SubscribleCell> settingCellWithTableView(ui::TableView& table);
    SubscribleCell();

    void setItem(std::shared_ptr<KeltoSettingItem> item);
    std::shared_ptr<KeltoSettingItem> item() const { return item_; }
    void subscribleAction();
    void recentlyAction();
    void layoutSubviews() override;

    std::shared_ptr<ui::Button> subscribleButton;
    std::shared_ptr<ui::Button> recentlyButton;
    std::shared_ptr<ui::ImageView> line;

private:
    // Held whatever its type; both tap actions read it.
    std::shared_ptr<KeltoSettingItem> item_;
};
