/*
 * Shows a login prompt tied to a view and turns a press on any button other than cancel into a
 * login notification.
 */
#include "room/LiveRoomAlertView.h"

#include "platform/base/Format.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"

const char* const kPlayerViewLoginNotification = "kPlayerViewLoginNotification";

std::shared_ptr<ui::AlertView> LiveRoomAlertView::verifyLoginMessageWithContent(ui::View& view,
                                                                                const std::string& content) {
    auto alert = ui::AlertView::make(base::format("登录后才能%@", content), "", nullptr, "取消", {"确定"});
    // The view is the delegate: held weakly, as the alert holds any delegate.
    alert->setHandler([alive = view.lifeToken()](ui::AlertView& a, long index) {
        // The view's life token is captured instead of the view, so a press after the view is gone
        // does nothing.
        if (alive.expired()) return;
        alertViewClickedButtonAtIndex(a, index);
    });
    alert->show();
    return alert;
}

void LiveRoomAlertView::alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // The cancel button posts nothing; every other index posts the notification.
    if (buttonIndex == alertView.cancelButtonIndex()) return;
    base::NotificationCenter::defaultCenter().post(kPlayerViewLoginNotification);
}
