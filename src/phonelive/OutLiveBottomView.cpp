/*
 * Lays out the viewer room's three 44-point bar buttons, chat on the left and free beans and gift
 * near the right edge. A tap is handed to the delegate only while the chat-connected flag in user
 * defaults holds 1. Otherwise a hint is shown on the key window and the tap goes no further.
 */
#include "phonelive/OutLiveBottomView.h"

#include "app/ContentManager.h"
#include "chat/SocketChatModel.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

OutLiveBottomView::OutLiveBottomView(const ui::Rect& frame) : ui::View(frame) {
    double w = frame.width();
    auto make = [this](int tag, double x, const char* image, const char* selected) {
        auto button = std::make_shared<ui::Button>(ui::Rect{x, 0, 44, 44});
        button->setTag(tag);
        button->setImage(ui::Image::named(image));
        button->setImage(ui::Image::named(selected), ui::ControlStateSelected);
        button->addTarget(this, &OutLiveBottomView::onClickButtonBottomView, ui::ControlEventTouchUpInside);
        addSubview(button);
        return button;
    };
    btnMsg = make(kTagMessage, 10, "outlive_msg", "outlive_msgSel");
    // For w = 375, the gift button sits at 267 and the bean button at 213.
    btnGift = make(kTagGift, w - 108, "outlive_giftButton", "outlive_giftButtonSel");
    btnBean = make(kTagBean, w - 162, "outlive_beanButton", "outlive_beanButtonSel");
}

bool OutLiveBottomView::chatConnected() {
    base::Value flag = base::UserDefaults::standard().objectForKey(kDmIsConnectedKey);
    // A missing value counts as not connected, and so does any value other than 1.
    return !flag.is_null() && base::intValue(flag) == 1;
}

void OutLiveBottomView::onClickButtonBottomView(ui::Control& sender) {
    if (!chatConnected()) {
        ContentManager::showHint(std::string("弹幕正在连接中"), ui::Application::shared().keyWindow());
        return;
    }
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (auto* d = delegate.get(); d && button) d->outLiveBottomView(*this, *button);
}
