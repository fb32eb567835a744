/*
 * Builds the streamer card as a white rounded panel centred in its frame, then fills it from a
 * live record. Sizes depend on the main screen's height and, when sideways, on the card's width
 * through metricsFor. Labels are stacked so each one's frame starts at the previous one's bottom.
 * show slides the view to the origin and dismiss slides it down by its own height. The report
 * button layers a report view over the card, and the subscribe button is handed to the delegate.
 */
#include "phonelive/OutLiveUserDetailView.h"

#include "phonelive/OutLiveUserView.h"
#include "phonelive/QBModelOutPlayLive.h"
#include "platform/base/Format.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "roompanels/QBReportView.h"

#include <cstdlib>

namespace {

const ui::Color kDarkGrey = ui::Color::darkGray();

std::shared_ptr<ui::Label> centredLabel(const ui::Rect& frame, double fontSize, const ui::Color& colour,
                                        const std::string& text) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(colour);
    label->setFont(ui::Font::system(fontSize));
    label->setText(text);
    return label;
}

} // namespace

// Picks one of three size sets, and upright always gets the large one. Sideways with a system
// version above 8.0, the card width decides: 650 gives medium, 550 gives small, and exactly 600 or
// 700 and up gives large. At 8.0 or below, the screen height decides instead.
OutLiveUserDetailView::Metrics OutLiveUserDetailView::metricsFor(bool horizontal, double W) {
    const Metrics large{80, 40, 10}, medium{60, 34, 0}, small{60, 32, 0};
    if (!horizontal) return large;
    double version = std::atof(ui::Device::current().systemVersion().c_str());
    if (version > 8.0) {
        if (W > 600 && W < 700) return medium;
        if (W < 600) return small;
        return large;
    }
    double screenHeight = ui::Screen::mainScreen().height();
    if (screenHeight == 736) return large;
    if (screenHeight == 667) return medium;
    return small;
}

OutLiveUserDetailView::OutLiveUserDetailView(const ui::Rect& frame, bool horizontal)
    : ui::View(frame), isHorizontal(horizontal) {
    double W = frame.width(), H = frame.height();
    double screenHeight = ui::Screen::mainScreen().height();
    // The side margin comes from the screen height (20, 50 or 40); sideways it is 29% of the width
    // instead. Example: width 320 on a 568-high screen gives m 20, card width 280 and height
    // 324.8, placed at (H - 324.8) / 2.
    double m = screenHeight == 480 || screenHeight == 568 ? 20 : screenHeight == 736 ? 50 : 40;
    if (isHorizontal) m = 0.29 * W;
    double cw = W - 2 * m, ch = 1.16 * cw;
    Metrics k = metricsFor(isHorizontal, W);

    setBackgroundColor(ui::Color::clear());
    contentView = std::make_shared<ui::View>(ui::Rect{m, (H - ch) / 2, cw, ch});
    contentView->setBackgroundColor(ui::Color::white());
    contentView->layer().cornerRadius = 5;
    contentView->setClipsToBounds(true);
    addSubview(contentView);

    btnReport = std::make_shared<ui::Button>(ui::Rect{0, 0, 60, 40});
    btnReport->setImage(ui::Image::named("outLive_jubao"));
    btnReport->setTitle("举报");
    btnReport->setTitleColor(kDarkGrey);
    btnReport->titleLabel()->setFont(ui::Font::system(12));
    btnReport->setTitleEdgeInsets({0, 3, 0, 0});
    btnReport->addTarget(this, &OutLiveUserDetailView::reportAction, ui::ControlEventTouchUpInside);
    contentView->addSubview(btnReport);

    btnClose = std::make_shared<ui::Button>(ui::Rect{cw - 40, 0, 40, 40});
    btnClose->setImage(ui::Image::named("outlive_close"));
    // The cast selects the dismiss overload that takes the sender, since dismiss is declared
    // twice.
    btnClose->addTarget(this, static_cast<void (OutLiveUserDetailView::*)(ui::Control&)>(&OutLiveUserDetailView::dismiss),
                        ui::ControlEventTouchUpInside);
    contentView->addSubview(btnClose);

    avatar = std::make_shared<ui::ImageView>(ui::Rect{(cw - k.avatar) / 2, 20, k.avatar, k.avatar});
    avatar->layer().cornerRadius = k.avatar / 2;
    avatar->setClipsToBounds(true);
    avatar->setImage(ui::Image::named("zeririro_user_logo"));
    contentView->addSubview(avatar);

    // The channel title may wrap with no line limit, and its top sits the size set's title gap
    // below the avatar.
    labChannel = centredLabel({5, avatar->frame().maxY() + k.titleGap, cw - 10, 40}, screenHeight == 736 ? 16 : 15,
                              kDarkGrey, "");
    labChannel->setNumberOfLines(0);
    contentView->addSubview(labChannel);
    labAnchorName = centredLabel({0, labChannel->frame().maxY(), cw, 30}, 15, kDarkGrey, "主播：");
    contentView->addSubview(labAnchorName);
    labRoomID = centredLabel({0, labAnchorName->frame().maxY(), cw, 30}, 14, kDarkGrey, "房间号：");
    contentView->addSubview(labRoomID);

    // The lower third holds two columns, followers on the left and experience on the right, split
    // by a 1-point line at the card's centre.
    auto separator = std::make_shared<ui::View>(ui::Rect{(cw - 1) / 2, 2 * ch / 3 + 5, 1, 30});
    separator->setBackgroundColor(ui::Color::lightGray());
    contentView->addSubview(separator);
    auto follows = centredLabel({0, 2 * ch / 3, cw / 2, 20}, 15, outlive::kAccentRed, "关注");
    contentView->addSubview(follows);
    labFollows = centredLabel({0, follows->frame().maxY() + 6, cw / 2, 20}, 15, kDarkGrey, "0");
    contentView->addSubview(labFollows);
    auto xn = centredLabel({cw / 2, 2 * ch / 3, cw / 2, 20}, 15, outlive::kAccentRed, "仙能");
    contentView->addSubview(xn);
    labXN = centredLabel({cw / 2, xn->frame().maxY() + 6, cw / 2, 20}, 15, kDarkGrey, "0");
    contentView->addSubview(labXN);

    double D = screenHeight == 736 ? 20 : 10;
    // The button sits D points above the card's bottom edge, with the size set's height.
    btnSubscribe = std::make_shared<ui::Button>(ui::Rect{20, ch - k.buttonHeight - D, cw - 40, k.buttonHeight});
    btnSubscribe->setTitle("订阅");
    btnSubscribe->titleLabel()->setFont(ui::Font::system(14));
    btnSubscribe->setBackgroundColor(outlive::kAccentRed);
    btnSubscribe->layer().cornerRadius = 5;
    btnSubscribe->setClipsToBounds(true);
    btnSubscribe->setShowsTouchWhenHighlighted(true);
    btnSubscribe->addTarget(this, &OutLiveUserDetailView::onClickButtonUserDetailView, ui::ControlEventTouchUpInside);
    contentView->addSubview(btnSubscribe);
}

void OutLiveUserDetailView::getOutLiveUserDetailViewWithInfoModel(const QBModelOutPlayLive& info) {
    // Only fields the record carries are written; an empty one leaves the label's earlier text.
    if (!info.headimg.empty())
        avatar->setImageWithUrl(outlive::imageAddress(info.headimg), ui::Image::named("zeririro_user_logo"));
    if (!info.channel.empty()) labChannel->setText(base::format("%@", info.channel));
    if (!info.username.empty()) {
        ui::AttributedString text(base::format("主播: %@", info.username));
        text.setColor(kDarkGrey);
        // The red span starts after the four UTF-16 units of the prefix and runs for the name's
        // UTF-16 length, so names with characters outside the basic plane are still covered whole.
        text.setColor(outlive::kAccentRed, {4, base::utf16Length(info.username)});
        labAnchorName->setAttributedText(text);
    }
    if (!info.cid.empty()) labRoomID->setText(base::format("房间号 %@", info.cid));
    if (!info.desrc_count.empty()) labFollows->setText(base::format("%@", info.desrc_count));
    if (!info.experience.empty()) labXN->setText(base::format("%@", info.experience));
    // Unlike the labels, the button is always rewritten: any is_desrc other than one resets it to
    // the unsubscribed title and red.
    bool subscribed = !info.is_desrc.empty() && base::intValue(base::Value(info.is_desrc)) == 1;
    btnSubscribe->setTitle(subscribed ? "已订阅" : "订阅");
    btnSubscribe->setBackgroundColor(subscribed ? outlive::kSubscribedGreen : outlive::kAccentRed);
}

void OutLiveUserDetailView::show() {
    auto card = self();
    // The captured pointer keeps the card alive until the animation has run.
    ui::View::animate(0.3, [card] { card->setOrigin({0, 0}); });
}

void OutLiveUserDetailView::dismiss(ui::Control&) { dismiss(); }

void OutLiveUserDetailView::dismiss() {
    auto card = self();
    // After sliding down by its own height, the card is also made fully transparent; it stays in
    // its superview.
    ui::View::animate(0.3, [card] { card->setOrigin({0, card->height()}); }, [card](bool) { card->setAlpha(0); });
}

void OutLiveUserDetailView::reportAction(ui::Control&) {
    // Each tap adds a new report view covering the whole card view, with the same orientation.
    addSubview(QBReportView::initWithFrame(bounds(), isHorizontal));
}

void OutLiveUserDetailView::onClickButtonUserDetailView(ui::Control&) {
    if (auto* d = delegate.get()) d->outLiveUserDetailView(*this, *btnSubscribe);
}
