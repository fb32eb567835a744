#pragma once
// The tab bar of the room's lower half: "详情", "聊天", "排行榜".
#include "platform/base/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class QBPlayerLiveBottomSliderViewDelegate {
public:
    virtual ~QBPlayerLiveBottomSliderViewDelegate() = default;
    virtual void playLiveSliderToolbarDidSelected(ui::Button& button) {}
};

class QBPlayerLiveBottomSliderView : public ui::View {
public:
    explicit QBPlayerLiveBottomSliderView(const ui::Rect& frame = {});

    void initWithSliderToolBar();
    void onClickButton(ui::Control& sender);
    void setDelegate(ui::Weak<QBPlayerLiveBottomSliderViewDelegate> d) { delegate_ = d; }
    // Tab button by tag (100 + index), or null.
    std::shared_ptr<ui::Button> buttonWithTag(int tag) const;

    std::shared_ptr<ui::ImageView> imageView;
    base::Value titleArray;  // {"title", "image", "selectedImage"} per tab
    std::vector<std::shared_ptr<ui::Button>> buttons;

private:
    ui::Weak<QBPlayerLiveBottomSliderViewDelegate> delegate_;
};
