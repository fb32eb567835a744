#pragma once
// The bottom bar of the phone-live viewer room: chat, gift and free-bean buttons, all refused with a
// notice until the room's chat has logged in.
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <memory>

class OutLiveBottomView;

class OutLiveBottomViewDelegate {
public:
    virtual ~OutLiveBottomViewDelegate() = default;
    // Button tags: 0 chat, 1 gift, 2 free beans.
    virtual void outLiveBottomView(OutLiveBottomView& bar, ui::Button& button) {}
};

class OutLiveBottomView : public ui::View {
public:
    static constexpr int kTagMessage = 0, kTagGift = 1, kTagBean = 2;

    explicit OutLiveBottomView(const ui::Rect& frame);

    void onClickButtonBottomView(ui::Control& sender);
    // The room's chat has logged in (`dmIsConnected` holds 1).
    static bool chatConnected();

    std::shared_ptr<ui::Button> btnMsg;
    std::shared_ptr<ui::Button> btnGift;
    std::shared_ptr<ui::Button> btnBean;
    ui::Weak<OutLiveBottomViewDelegate> delegate;
};
