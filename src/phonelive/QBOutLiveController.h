#pragma once
// The go-live set-up screen: room title, room type, frame rate, quality and ingest line; on start it tells
// the service the title (when changed) and the orientation and presents the on-air screen.
#include "app/CustomViewController.h"
#include "app/JTextView.h"
#include "phonelive/JLiveSelectView.h"
#include "phonelive/LiveRoomType.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "service/QBModelUser.h"

#include <memory>
#include <optional>
#include <string>

class QBOutLiveController : public CustomViewController, public LiveRoomTypeDelegate, public JLiveSelectViewDelegate {
public:
    enum ButtonTag { kBack = 10, kStart = 11 };

    QBOutLiveController();
    ~QBOutLiveController() override;

    void getUserModelInfo(const std::shared_ptr<QBModelUser>& user) { userModel = user; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void LiveRoomTypeDidSelectButton(ui::Button& button) override;
    void jLiveSelectView(JLiveSelectView& view, ui::Button& title, ui::Button& detail) override;
    void onClickButtonWithButtonType(ui::Control& sender);

    void setupDefultStreamUrl();
    void showAlert();
    void startLivingWithButton();
    void changeChannelName();
    void updateOutdoorLive();
    void goAliveRoom();

    void monitorReadyAliveKeyboardNotification();
    void removeKeyboardNotification();

    std::shared_ptr<QBModelUser> userModel;
    std::optional<std::string> currentStreamUrl;
    ui::Button* buttonSelectType = nullptr;
    std::shared_ptr<JTextView> textView;
    std::shared_ptr<LiveRoomType> liveRoomType;
    std::shared_ptr<JLiveSelectView> selectView;
    std::shared_ptr<ui::Label> labTip;
    std::shared_ptr<ui::Button> buttonStart;
    std::shared_ptr<ui::Button> buttonBack;
    std::shared_ptr<ui::ImageView> backgroundImage;
    std::shared_ptr<ui::Label> labFrame;

    // The tip text and its red ranges (first 4 characters, 11 from offset 117).
    static const char* const kTip;

private:
    void layoutForm();
    void keyboardWillShow(const base::Notification& note);
    void keyboardWillHide(const base::Notification& note);
    void endEditingTap();
    void failWithoutScreenType();
};

// Registers the go-live set-up screen as AppScreen::GoLive: {"user": the user record's `data` object}, and the
// launch sending of the ends of lives the service has not confirmed (AppHook::LaunchLiveEnds).
void registerPhoneLiveStreamerScreens();
