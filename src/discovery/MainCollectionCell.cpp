/*
 * Builds and fills the room card. The top part is a rounded, clipped cover area holding the image
 * with a bottom shadow, the streamer name, the viewer count and an off-air veil; the room title
 * sits in the 20 pt strip beneath it. The three setters take the same five parts from different
 * entry types and pass them to apply. The subscription setter also shows the cancel button, and it
 * overrides the card when the entry has neither cid nor gid.
 */
#include "discovery/MainCollectionCell.h"

#include "app/Buttons.h"
#include "app/QuibraTools.h"
#include "discovery/RoomListEntries.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
const char* kPlaceholder = "quibra_default_Heng";
}

ui::Size MainCollectionCell::itemSize()
{
    // With a 375 pt wide screen, w = (375 - 15) / 2 = 180 and h = 180 × 0.6 + 20 = 128, the last
    // 20 pt being the title strip.
    double w = (ui::Screen::mainScreen().width() - 15) / 2;
    return {w, w * 0.6 + 20};
}

void MainCollectionCell::registerIn(ui::CollectionView& grid)
{
    // The factory ignores the identifier it is given, so every cell it makes has the item size.
    grid.registerCell(kReuseIdentifier, [](const std::string&) {
        ui::Size s = itemSize();
        return std::make_shared<MainCollectionCell>(ui::Rect(0, 0, s.width, s.height));
    });
}

MainCollectionCell::MainCollectionCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), w_(frame.size.width), h_(frame.size.height)
{
    // Only a screen exactly 736 pt tall gets the larger veil and title fonts.
    bool tall = ui::Screen::mainScreen().height() == 736;
    thumbView = std::make_shared<ui::View>(ui::Rect(0, 0, w_, h_ - 20));
    thumbView->setBackgroundColor(ui::Color::clear());
    thumbView->layer().cornerRadius = 8;
    thumbView->setClipsToBounds(true);
    contentView()->addSubview(thumbView);

    thumb = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w_, h_ - 20));
    thumb->setImage(ui::Image::named(kPlaceholder));
    thumb->addSubview(std::make_shared<ui::ImageView>(ui::Image::named("home_shadow")));
    // The shadow's frame is in the cover's coordinates: y = h - 50 with height 30 ends at h - 20,
    // the cover's bottom edge.
    thumb->subviews().back()->setFrame(ui::Rect(0, h_ - 50, w_, 30));
    thumbView->addSubview(thumb);

    labStatus = std::make_shared<ui::Label>(ui::Rect(0, 0, w_, h_ - 20));
    labStatus->setText("主播正在休息～");
    labStatus->setTextColor(ui::Color::white());
    labStatus->setTextAlignment(ui::TextAlignment::Center);
    labStatus->setBackgroundColor(ui::Color(0, 0, 0, 0.3));
    labStatus->setFont(ui::Font::system(tall ? 17 : 15));
    thumbView->addSubview(labStatus);

    labnickname = std::make_shared<ui::Label>(ui::Rect(5, h_ - 40, 2 * w_ / 3, 20));
    labnickname->setTextColor(ui::Color::white());
    labnickname->setFont(ui::Font::system(11));
    thumbView->addSubview(labnickname);

    btnnums = std::make_shared<ButtonImageLeft>(ui::Rect(w_ - 101, h_ - 40, 100, 20));
    btnnums->setImage(ui::Image::named("button_num"));
    btnnums->titleLabel()->setFont(ui::Font::system(11));
    btnnums->setTitle("0");
    thumbView->addSubview(btnnums);

    labChannel = std::make_shared<ui::Label>(ui::Rect(0, h_ - 20, w_, 20));
    labChannel->setBackgroundColor(ui::Color::clear());
    labChannel->setFont(ui::Font::system(tall ? 13 : 12));
    contentView()->addSubview(labChannel);
}

void MainCollectionCell::apply(const base::Value& cover, const base::Value& count, const base::Value& name,
                               const base::Value& title, const base::Value& isLive)
{
    // A cover that is not text leaves the image the cell already shows.
    if (cover.is_string())
        kits::ImageCache::setImageWithURL(*thumb, pictureURL(cover.get<std::string>()),
                                          ui::Image::named(kPlaceholder));
    if (!count.is_null()) {
        btnnums->setTitle(base::describe(count));
        // Re-anchors the count button on the right with a 1 pt margin at its current width; with
        // w_ = 180 and width 60, its x is 119.
        double bw = btnnums->width();
        btnnums->setFrame(ui::Rect(w_ - bw - 1, h_ - 40, bw, 20));
    }
    if (!name.is_null()) labnickname->setText(base::describe(name));
    if (!title.is_null()) labChannel->setText(base::describe(title));
    // The veil hides only when the flag is present and reads as 1; a null flag or any other number
    // shows it.
    labStatus->setHidden(!isLive.is_null() && base::intValue(isLive) == 1);
}

void MainCollectionCell::setRoomInfoModel(const NewRoomListModel& e) { apply(e.img, e.views, e.username, e.channel, e.is_live); }

void MainCollectionCell::setRecentlyRoomInfoModel(const NewRecentlyWatchModel& e)
{
    apply(e.img, e.views, e.username, e.channel, e.is_live);
}

void MainCollectionCell::setSubscribeRoomInfoModel(const NewSubscribeListModel& e)
{
    apply(e.image, e.views, e.nickname, e.channel, e.is_live);
    auto button = cancleButton();
    // The button takes the cell's tag, which onCancel later hands to the callback.
    button->setHidden(buttonClickIsHidden_);
    button->setTag(tag());
    // With neither cid nor gid, the values apply just set are replaced by fixed placeholder texts,
    // a zero count and a visible veil.
    if (e.cid.is_null() && e.gid.is_null()) {
        thumb->setImage(ui::Image::named(kPlaceholder));
        btnnums->setTitle("0");
        double bw = btnnums->width();
        btnnums->setFrame(ui::Rect(w_ - bw - 1, h_ - 40, bw, 20));
        labnickname->setText("Zeririro");
        labChannel->setText("Zeririro_Channel");
        labStatus->setHidden(false);
    }
}

std::shared_ptr<ui::Button> MainCollectionCell::cancleButton()
{
    if (cancleButton_) return cancleButton_;
    // Made once and sized to the cover area, so it lies over the cover inside contentView.
    cancleButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, w_, h_ - 20));
    cancleButton_->setImage(ui::Image::named("subscribe_un_buttom"));
    cancleButton_->setContentMode(ui::ContentMode::ScaleAspectFit);
    cancleButton_->addTarget(this, &MainCollectionCell::onCancel, ui::ControlEventTouchUpInside);
    contentView()->addSubview(cancleButton_);
    return cancleButton_;
}

void MainCollectionCell::onCancel()
{
    // Does nothing when no callback was set.
    if (buttonClickIndex_ && cancleButton_) buttonClickIndex_(cancleButton_->tag());
}
