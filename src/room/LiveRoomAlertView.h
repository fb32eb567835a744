#pragma once
// The login prompt any view of a room raises for a signed-out viewer: "登录后才能%@" with 取消 and 确定.
// 确定 posts kPlayerViewLoginNotification, on which the room on screen presents its login screen.
#include <memory>
#include <string>

namespace ui {
class AlertView;
class View;
}

extern const char* const kPlayerViewLoginNotification;

class LiveRoomAlertView {
public:
    LiveRoomAlertView() = delete;

    // Shows the prompt with the action word ("发言", "送礼物", "送仙豆"); the view stands as the alert's
    // delegate, so a prompt whose view is gone by the time a button is pressed posts nothing.
    static std::shared_ptr<ui::AlertView> verifyLoginMessageWithContent(ui::View& view, const std::string& content);
    // The prompt's button: every button but the cancel one (index 0) posts the login notification.
    static void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex);
};
