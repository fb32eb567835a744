/*
 * Builds the portrait overlay once, with a placeholder title and count. refreshView then lays out
 * the title and viewer count from the model, sizing each label to its text. Back and full-screen
 * taps reach the delegate only while it still exists. Share builds its text from the model and
 * opens the share sheet from here. Show and hide switch the hidden flag inside a 0.4-second
 * animation.
 */
#include "room/QBPlayerLiveHalfScreenView.h"

#include "app/AppSettings.h"
#include "app/QuibraTools.h"
#include "platform/base/Log.h"
#include "platform/kits/SocialKit.h"
#include "platform/ui/Screen.h"

QBPlayerLiveHalfScreenView::QBPlayerLiveHalfScreenView(const ui::Rect& frame) : ui::View(frame)
{
    // A screen 736 points tall gets fonts one step larger. refreshView measures text with these
    // same sizes, so the measured widths match the drawn text.
    bool big = ui::Screen::mainScreen().height() == 736;
    titleFontSize_ = big ? 15 : 14;
    countFontSize_ = big ? 13 : 12;
    double W = frame.size.width, H = frame.size.height;
    // The original frame size is kept because refreshView lays out from these values, not from the
    // current frame.
    barWidth_ = W;
    barHeight_ = H;

    halfScreenTopView = std::make_shared<ui::View>(ui::Rect{0, 0, W, 44});
    halfScreenTopView->setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    backButton = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, 44, 44});
    backButton->setImage(ui::Image::named("live_back_icon"));
    backButton->addTarget(this, &QBPlayerLiveHalfScreenView::onBack, ui::ControlEventTouchUpInside);
    lineView = std::make_shared<ui::View>(ui::Rect{44, 14, 1, 16});
    lineView->setBackgroundColor(ui::Color(71, 71, 71, 1));
    // The title starts 10 points right of the 1-point divider at x 44, so at x 55.
    titleLabel = std::make_shared<ui::Label>(ui::Rect{lineView->frame().maxX() + 10, 0, 300, 44});
    titleLabel->setText("Zeririro");
    titleLabel->setTextColor(ui::Color::white());
    titleLabel->setFont(ui::Font::system(titleFontSize_));
    shareButton = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{W - 44, 0, 44, 44});
    shareButton->setImage(ui::Image::named("fenxiang"));
    shareButton->addTarget(this, &QBPlayerLiveHalfScreenView::onShare, ui::ControlEventTouchUpInside);
    halfScreenTopView->addSubview(backButton);
    halfScreenTopView->addSubview(lineView);
    halfScreenTopView->addSubview(titleLabel);
    halfScreenTopView->addSubview(shareButton);

    // Placed 12 points from the right and 10 from the bottom: W 375 and H 211 give (333, 171).
    fullScreenButton = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{W - 42, H - 40, 30, 30});
    fullScreenButton->setImage(ui::Image::named("player_fullscreen_icon"));
    fullScreenButton->setContentMode(ui::ContentMode::ScaleAspectFit);
    fullScreenButton->addTarget(this, &QBPlayerLiveHalfScreenView::onFullScreen, ui::ControlEventTouchUpInside);

    peopleView = std::make_shared<ui::View>(ui::Rect{10, H - 35, 60, 18});
    peopleView->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    peopleView->layer().cornerRadius = 2;
    peopleView->setClipsToBounds(true);
    peopleCountImage = std::make_shared<ui::ImageView>(ui::Image::named("button_num"));
    peopleCountImage->setFrame({0, 2, 14, 14});
    peopleLabel = std::make_shared<ui::Label>(ui::Rect{14, 0, 46, 18});
    peopleLabel->setTextColor(ui::Color::white());
    peopleLabel->setFont(ui::Font::system(countFontSize_));
    peopleLabel->setText("100");
    peopleView->addSubview(peopleCountImage);
    peopleView->addSubview(peopleLabel);

    addSubview(halfScreenTopView);
    addSubview(fullScreenButton);
    addSubview(peopleView);
}

QBPlayerLiveHalfScreenView::~QBPlayerLiveHalfScreenView() { base::log("-[QBPlayerLiveHalfScreenView dealloc]"); }

void QBPlayerLiveHalfScreenView::loadingPlayerLiveHalfScreenWithData(const std::shared_ptr<QBModelLive>& model)
{
    if (!model) return;
    liveModel = model;
    refreshView();
}

void QBPlayerLiveHalfScreenView::refreshView()
{
    // Without a model the placeholder title and count stay.
    if (!liveModel) return;
    double lineRight = lineView->frame().maxX();
    std::string title = liveModel->channel;
    titleLabel->setText(title);
    // Width is capped at barWidth minus the divider edge minus 60, which keeps the title clear of
    // the share button. For W 375 the cap is 270.
    ui::Size t = OMLCustomTools::sizeOfStr(title, ui::Font::system(titleFontSize_), {barWidth_ - lineRight - 60, 44});
    titleLabel->setFrame({lineRight + 10, 0, t.width, 44});

    std::string views = liveModel->views;
    peopleLabel->setText(views);
    // The badge is the 14-point icon plus the text width. Text 30 wide gives a badge 44 wide, with
    // the label at x 14.
    double d = OMLCustomTools::sizeOfStr(views, ui::Font::system(countFontSize_), {200, 18}).width;
    peopleView->setFrame({10, barHeight_ - 35, d + 14, 18});
    peopleLabel->setFrame({14, 0, d, 18});
}

void QBPlayerLiveHalfScreenView::showHalfScreenView()
{
    ui::View::animate(0.4, [this] { setHidden(false); });
}

void QBPlayerLiveHalfScreenView::hideHalfScreenView()
{
    ui::View::animate(0.4, [this] { setHidden(true); });
}

void QBPlayerLiveHalfScreenView::onBack()
{
    // The delegate is weak; once it is gone, the tap does nothing.
    if (auto d = delegate.get()) d->halfScreenViewDidSelectBackButton(*this, *backButton);
}

void QBPlayerLiveHalfScreenView::onFullScreen()
{
    if (auto d = delegate.get()) d->halfScreenViewDidSelectFullScreenButton(*this, *fullScreenButton);
}

std::string QBPlayerLiveHalfScreenView::livePageUrl(const std::string& cid)
{
    // The setting, when present, replaces the built-in site address.
    std::string base = AppSettings::get("QUIBRA_WEB_BASE", "http://www.zeririro.com");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/live/" + cid;
}

std::string QBPlayerLiveHalfScreenView::shareText() const
{
    if (!liveModel || liveModel->channel.empty()) return "";
    return liveModel->channel + livePageUrl(liveModel->cid);
}

void QBPlayerLiveHalfScreenView::onShare()
{
    std::string text = shareText();
    // The same text fills both text arguments. The sheet opens even when shareText is empty.
    kits::SocialKit::showShareActionSheet(this, text, text, "ZeririRO", "精彩视频");
}
