#pragma once
// The first page of the earlier half-screen tabs: the streamer's avatar and name, the game, the free-bean
// total, the viewer count, the room introduction and a subscribe button.
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class NewLiveinfoModel;

class DetailView : public ui::View, public ui::AlertViewDelegate {
public:
    static constexpr ui::Color kValueRed = ui::Color::rgb(255, 55, 27);

    explicit DetailView(const ui::Rect& frame);

    void getDetailViewWithInfoModel(const std::shared_ptr<NewLiveinfoModel>& model);
    void setLiveInfoModel(const std::shared_ptr<NewLiveinfoModel>& model);
    // Light grey as a whole, red from after the first occurrence of the word to the end.
    static void setTextAttribute(const std::shared_ptr<ui::Label>& label, const std::string& word);
    // The subscribe button's action and the tabs' banner hook: does nothing.
    void subscrible() {}
    void showAlertWithNoLogin();
    void alertView(ui::AlertView& alert, long buttonIndex) override;

    std::shared_ptr<NewLiveinfoModel> liveInfo;
    std::shared_ptr<ui::ImageView> userIcon;
    std::shared_ptr<ui::Label> name;
    std::shared_ptr<ui::Label> roomName;
    std::shared_ptr<ui::Label> haveBeans;
    std::shared_ptr<ui::Label> peoples;
    std::shared_ptr<ui::ImageView> lineImage;
    std::shared_ptr<ui::TextView> roomDetail;
    std::shared_ptr<ui::Button> dyButton;

private:
    void initViews();
};
