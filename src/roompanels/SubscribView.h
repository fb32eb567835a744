#pragma once
// The banner announcing that a subscribed streamer went live: it slides in from the left over the video,
// rests, and slides out; a tap runs the action, a left swipe dismisses it.
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

class SubscribleModel;

class SubscribView : public ui::View {
public:
    explicit SubscribView(const ui::Rect& frame = {});
    static std::shared_ptr<SubscribView> initWithFrame(const ui::Rect& frame) { return std::make_shared<SubscribView>(frame); }
    ~SubscribView() override;

    // Fills the banner (null: empty name) and starts its show cycle.
    void getSubscribeViewWithModel(const std::shared_ptr<SubscribleModel>& model);
    void setSubscribleAction(std::function<void()> action) { subscribleAction = std::move(action); }
    void tapAction();
    void swipAction();
    void animationComplete();

    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> messageLabel;
    std::shared_ptr<ui::ImageView> isliveImage;
    std::shared_ptr<ui::Label> isliveTitle;
    std::function<void()> subscribleAction;

private:
    void slideOut();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool leaving_ = false;
};
