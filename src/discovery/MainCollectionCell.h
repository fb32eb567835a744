#pragma once
// The room card of the home game pages and the game list screen: cover with streamer name, viewer count and
// off-air veil, the room title beneath, and for subscriptions a cover-sized button that cancels one.
#include "platform/base/Value.h"
#include "platform/ui/CollectionView.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}
class ButtonImageLeft;
class NewRoomListModel;
class NewRecentlyWatchModel;
class NewSubscribeListModel;

class MainCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "mainCollectionCell";
    // The card of a two-column grid on this screen: w = (W - 15) / 2, h = 0.6 w + 20.
    static ui::Size itemSize();
    // Registers the cell with cards built at the item size.
    static void registerIn(ui::CollectionView& grid);

    explicit MainCollectionCell(const ui::Rect& frame);

    void setRoomInfoModel(const NewRoomListModel& entry);
    void setRecentlyRoomInfoModel(const NewRecentlyWatchModel& entry);
    void setSubscribeRoomInfoModel(const NewSubscribeListModel& entry);
    void setButtonClickIsHidden(bool hidden) { buttonClickIsHidden_ = hidden; }
    void setButtonClickIndex(std::function<void(int)> block) { buttonClickIndex_ = std::move(block); }
    // Made on first use.
    std::shared_ptr<ui::Button> cancleButton();

    std::shared_ptr<ui::View> thumbView;
    std::shared_ptr<ui::ImageView> thumb;
    std::shared_ptr<ui::Label> labStatus;
    std::shared_ptr<ui::Label> labnickname;
    std::shared_ptr<ButtonImageLeft> btnnums;
    std::shared_ptr<ui::Label> labChannel;

protected:
    // Fills what the entry has: the cover only from a text, the other parts from any value.
    void apply(const base::Value& cover, const base::Value& count, const base::Value& name, const base::Value& title,
               const base::Value& isLive);
private:
    void onCancel();

protected:
    double w_, h_;

private:
    std::shared_ptr<ui::Button> cancleButton_;
    bool buttonClickIsHidden_ = true;
    std::function<void(int)> buttonClickIndex_;
};
