/*
 * Builds the room's title bar. On the left are back, a divider and the title; in portrait a share
 * button sits on the right. In landscape a container on the right holds report, line change,
 * subscribe and settings, separated by dividers. Each getter creates its view on first call, adds
 * it to its parent and caches it. Every button is tagged with its kind and sends its taps to one
 * handler, which passes the button and this view to the delegate. layoutSubviews places everything
 * and switches between the portrait and landscape sets.
 */
#include "legacyroom/PlayLiveTitleView.h"

#include "legacyroom/NewLiveinfoModel.h"
#include "platform/base/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace {
// True when the main screen is 736 points high, which picks the larger font sizes.
bool screenIs736() { return ui::Screen::mainScreen().height() == 736; }
}

PlayLiveTitleView::PlayLiveTitleView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::black().withAlpha(0.7));
}

PlayLiveTitleView::~PlayLiveTitleView() { base::log("-[PlayLiveTitleView dealloc]"); }

// With an empty image name the button has no image; the subscribe button uses a title instead. The
// button is added to `in`, but taps always reach this view.
std::shared_ptr<ui::Button> PlayLiveTitleView::makeButton(int tag, const std::string& image, ui::View* in) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    if (!image.empty()) b->setImage(ui::Image::named(image));
    b->setTag(tag);
    b->addTarget(this, &PlayLiveTitleView::onClickVerTitleButtonType, ui::ControlEventTouchUpInside);
    in->addSubview(b);
    return b;
}

// Dividers are 1-point-wide grey labels.
std::shared_ptr<ui::Label> PlayLiveTitleView::makeLine(ui::View* in) {
    auto l = ui::View::make<ui::Label>();
    l->setBackgroundColor(ui::Color::rgb(71, 71, 71));
    in->addSubview(l);
    return l;
}

// Each getter builds its view only once, so repeated layout passes reuse the same views.
std::shared_ptr<ui::Button> PlayLiveTitleView::btnBack() {
    if (!btnBack_) btnBack_ = makeButton(Back, "live_back_icon", this);
    return btnBack_;
}
std::shared_ptr<ui::Label> PlayLiveTitleView::labTitle() {
    if (!labTitle_) {
        labTitle_ = ui::View::make<ui::Label>();
        labTitle_->setTextColor(ui::Color::white());
        labTitle_->setFont(ui::Font::system(screenIs736() ? 15 : 14));
        addSubview(labTitle_);
    }
    return labTitle_;
}
std::shared_ptr<ui::Label> PlayLiveTitleView::labLine() {
    if (!labLine_) labLine_ = makeLine(this);
    return labLine_;
}
std::shared_ptr<ui::Button> PlayLiveTitleView::btnShare() {
    if (!btnShare_) btnShare_ = makeButton(Share, "fenxiang", this);
    return btnShare_;
}
// A clear container for the four landscape buttons, hidden in portrait.
std::shared_ptr<ui::View> PlayLiveTitleView::titleTopView() {
    if (!titleTopView_) {
        titleTopView_ = ui::View::make();
        titleTopView_->setBackgroundColor(ui::Color::clear());
        addSubview(titleTopView_);
    }
    return titleTopView_;
}
std::shared_ptr<ui::Button> PlayLiveTitleView::btnReport() {
    // Calling titleTopView() here creates the container first if needed, so the button always has
    // a parent.
    if (!btnReport_) btnReport_ = makeButton(Report, "jubao", titleTopView().get());
    return btnReport_;
}
// Starts with the title "高清" and a down-arrow image, with its font chosen by screen height.
std::shared_ptr<ButtonImgRight> PlayLiveTitleView::btnChangeLine() {
    if (!btnChangeLine_) {
        btnChangeLine_ = std::make_shared<ButtonImgRight>();
        btnChangeLine_->setTitle("高清");
        btnChangeLine_->setImage(ui::Image::named("play_arrow_down"));
        btnChangeLine_->titleLabel()->setFont(ui::Font::system(screenIs736() ? 15 : 13));
        btnChangeLine_->setTag(ChangeLine);
        btnChangeLine_->addTarget(this, &PlayLiveTitleView::onClickVerTitleButtonType, ui::ControlEventTouchUpInside);
        titleTopView()->addSubview(btnChangeLine_);
    }
    return btnChangeLine_;
}
std::shared_ptr<ui::Button> PlayLiveTitleView::btnSubscribe() {
    if (!btnSubscribe_) {
        btnSubscribe_ = makeButton(Subscribe, "", titleTopView().get());
        btnSubscribe_->setTitle("未订阅");
        btnSubscribe_->titleLabel()->setFont(ui::Font::system(screenIs736() ? 15 : 13));
    }
    return btnSubscribe_;
}
std::shared_ptr<ui::Button> PlayLiveTitleView::btnSetting() {
    if (!btnSetting_) btnSetting_ = makeButton(Setting, "settings_third", titleTopView().get());
    return btnSetting_;
}

// One handler serves every button, so the delegate tells them apart by tag.
void PlayLiveTitleView::onClickVerTitleButtonType(ui::Control& button) {
    if (auto d = delegate.get()) d->PlayLiveTitleView_didSelectedButton(*this, static_cast<ui::Button&>(button));
}

void PlayLiveTitleView::layoutSubviews() {
    // Worked for W = 667: b = 293.5, so the container starts at 373.5 and is 293.5 wide. Each of
    // its four buttons is q ≈ 73.4 wide, placed one after another with a 1-point divider between
    // each pair.
    double W = width();
    btnBack()->setFrame({0, 0, 44, 44});
    labLine()->setFrame({btnBack()->frame().maxX(), 14, 1, 16});
    btnShare()->setFrame({W - 44, 0, 44, 44});
    double b = W / 2 - 40;
    titleTopView()->setFrame({b + 80, 0, b, 44});
    double q = b / 4;
    btnReport()->setFrame({0, 0, q, 44});
    // The three container dividers have no getters, so they are created here, once, on the first
    // layout pass.
    if (!labLine1_) labLine1_ = makeLine(titleTopView().get());
    labLine1_->setFrame({btnReport()->frame().maxX(), 14, 1, 16});
    btnChangeLine()->setFrame({labLine1_->frame().maxX(), 0, q, 44});
    if (!labLine2_) labLine2_ = makeLine(titleTopView().get());
    labLine2_->setFrame({btnChangeLine()->frame().maxX(), 14, 1, 16});
    btnSubscribe()->setFrame({labLine2_->frame().maxX(), 0, q, 44});
    if (!labLine3_) labLine3_ = makeLine(titleTopView().get());
    labLine3_->setFrame({btnSubscribe()->frame().maxX(), 14, 1, 16});
    btnSetting()->setFrame({labLine3_->frame().maxX(), 0, q, 44});

    // The title starts 10 past the divider: 44 + 1 + 10 = 55. Portrait shows share and gives the
    // title W - 88. Landscape hides share, shows the container, gives the title W/2 - 44 and calls
    // loadRoomInfo on every landscape pass. Other orientations leave the visibility and title
    // frame as they were.
    int o = ui::Application::shared().statusBarOrientation();
    double titleX = labLine()->frame().maxX() + 10;
    if (o == ui::InterfaceOrientationPortrait || o == ui::InterfaceOrientationPortraitUpsideDown) {
        btnShare()->setHidden(false);
        titleTopView()->setHidden(true);
        labTitle()->setFrame({titleX, 0, W - 88, 44});
    } else if (ui::isLandscape(o)) {
        btnShare()->setHidden(true);
        titleTopView()->setHidden(false);
        loadRoomInfo();
        labTitle()->setFrame({titleX, 0, W / 2 - 44, 44});
    }
}
