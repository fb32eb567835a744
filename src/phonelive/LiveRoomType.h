#pragma once
// The go-live room-type row: a portrait and a landscape button that report taps to the set-up screen.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

class LiveRoomTypeDelegate {
public:
    virtual ~LiveRoomTypeDelegate() = default;
    virtual void LiveRoomTypeDidSelectButton(ui::Button& button) = 0;
};

class LiveRoomType : public ui::View {
public:
    explicit LiveRoomType(const ui::Rect& frame);

    void onClickButtonLiveRoomType(ui::Control& sender);
    void layoutSubviews() override;

    std::shared_ptr<ui::Button> btnShow;  // portrait, tag 0
    std::shared_ptr<ui::Button> btnOut;   // landscape, tag 1
    ui::Weak<LiveRoomTypeDelegate> delegate;

private:
    std::shared_ptr<ui::ImageView> icon_;
    std::shared_ptr<ui::Label> label_;
};
