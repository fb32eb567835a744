#pragma once
// The streamer pill over a phone live: round avatar, name, viewer count and a subscribe button. A tap on
// the pill asks for the detail card, the button asks to subscribe; the owner does both.
#include "app/Buttons.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class OutLiveUserView;
class QBModelOutPlayLive;

class OutLiveUserViewDelegate {
public:
    virtual ~OutLiveUserViewDelegate() = default;
    virtual void showUserDtailView() {}
    virtual void outLiveUserView(OutLiveUserView& view, ui::Button& subscribe) {}
};

class OutLiveUserView : public ui::View {
public:
    explicit OutLiveUserView(const ui::Rect& frame);

    void addTapGesture();
    // Fills the parts whose fields the record carries.
    void getOutLiveUserViewWithInfoModel(const QBModelOutPlayLive& info);
    void showUserDtail();
    void onClickButtonUserView(ui::Control& sender);

    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> username;
    std::shared_ptr<ButtonImageLeft> roomNums;
    std::shared_ptr<ui::Button> subScribeBtn;
    ui::Weak<OutLiveUserViewDelegate> delegate;
};

// Colours of the phone-live views.
namespace outlive {
inline constexpr ui::Color kAccentRed = ui::Color::rgb(255, 55, 27);
inline constexpr ui::Color kSubscribedGreen = ui::Color::rgb(21, 152, 57);
// A record's relative image path as an address (http and https only).
std::string imageAddress(const std::string& path);
} // namespace outlive
