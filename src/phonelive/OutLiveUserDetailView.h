#pragma once
// The streamer detail card of the phone-live viewer room: a white card with report and close, the avatar,
// room title, streamer, room id, followers, experience and a subscribe button.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>

class OutLiveUserDetailView;
class QBModelOutPlayLive;

class OutLiveUserDetailViewDelegate {
public:
    virtual ~OutLiveUserDetailViewDelegate() = default;
    virtual void outLiveUserDetailView(OutLiveUserDetailView& view, ui::Button& subscribe) {}
};

class OutLiveUserDetailView : public ui::View {
public:
    OutLiveUserDetailView(const ui::Rect& frame, bool isHorizontal);

    void getOutLiveUserDetailViewWithInfoModel(const QBModelOutPlayLive& info);
    void show();
    void dismiss(ui::Control& sender);
    void dismiss();
    void reportAction(ui::Control& sender);
    void onClickButtonUserDetailView(ui::Control& sender);

    // Avatar size, subscribe-button height and title gap for a card this wide.
    struct Metrics {
        double avatar, buttonHeight, titleGap;
    };
    static Metrics metricsFor(bool isHorizontal, double width);

    bool isHorizontal;
    std::shared_ptr<ui::View> contentView;
    std::shared_ptr<ui::Button> btnReport;
    std::shared_ptr<ui::Button> btnClose;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> labChannel;
    std::shared_ptr<ui::Label> labAnchorName;
    std::shared_ptr<ui::Label> labRoomID;
    std::shared_ptr<ui::Label> labFollows;
    std::shared_ptr<ui::Label> labXN;
    std::shared_ptr<ui::Button> btnSubscribe;
    ui::Weak<OutLiveUserDetailViewDelegate> delegate;
};
