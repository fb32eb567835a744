#pragma once
// The portrait control layer over the video: a dark top bar (back, room title, share), a full-screen
// button and the viewer-count badge. Back and full screen go to the delegate; share opens the share
// sheet here.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "room/QBModelLive.h"

#include <memory>
#include <string>

class QBPlayerLiveHalfScreenView;

class QBPlayerLiveHalfScreenViewDelegate {
public:
    virtual ~QBPlayerLiveHalfScreenViewDelegate() = default;
    virtual void halfScreenViewDidSelectBackButton(QBPlayerLiveHalfScreenView& view, ui::Button& button) {}
    virtual void halfScreenViewDidSelectFullScreenButton(QBPlayerLiveHalfScreenView& view, ui::Button& button) {}
};

class QBPlayerLiveHalfScreenView : public ui::View {
public:
    explicit QBPlayerLiveHalfScreenView(const ui::Rect& frame);
    ~QBPlayerLiveHalfScreenView() override;

    void loadingPlayerLiveHalfScreenWithData(const std::shared_ptr<QBModelLive>& model);
    void refreshView();
    void showHalfScreenView();
    void hideHalfScreenView();

    // The room's live page: QUIBRA_WEB_BASE (default the public site) + "/live/" + cid.
    static std::string livePageUrl(const std::string& cid);
    // The text shared: the title followed by the live page; empty without a model or a title.
    std::string shareText() const;

    std::shared_ptr<ui::View> halfScreenTopView;
    std::shared_ptr<ui::Button> backButton;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::Button> fullScreenButton;
    std::shared_ptr<ui::View> peopleView;
    std::shared_ptr<ui::ImageView> peopleCountImage;
    std::shared_ptr<ui::Label> peopleLabel;
    std::shared_ptr<QBModelLive> liveModel;
    ui::Weak<QBPlayerLiveHalfScreenViewDelegate> delegate;

private:
    void onBack();
    void onFullScreen();
    void onShare();
    double titleFontSize_ = 14, countFontSize_ = 12;
    double barWidth_ = 0, barHeight_ = 0;
};
