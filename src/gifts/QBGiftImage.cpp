/*
 * Builds one gift tile. A square picture is centred in the top 62% of the frame, with name and
 * price labels below it. A transparent button sits over the picture, and a tap anywhere on the
 * tile goes to onClickButtonGiftImg. getGiftImageData fills the tile from a ModelGiftDetail, and
 * priceText turns three price strings into the price label's text. Selections go to the tile's
 * delegate with the select button.
 */
#include "gifts/QBGiftImage.h"

#include "gifts/ModelGiftData.h"
#include "platform/base/Format.h"
#include "platform/base/Value.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <cstdlib>

QBGiftImage::QBGiftImage(const ui::Rect& frame, bool isHorizontal, bool isOutDoor) : ui::View(frame) {
    double w = frame.size.width, h = frame.size.height;
    // Example with h=120 and w=100: the picture band e=74.4, the square side s=61.4, centred at
    // x=19.3. Each label below gets (120-74.4)/2=22.8.
    double e = 0.62 * h, s = e - 13, x = (w - s) / 2;
    giftImg_ = std::make_shared<ui::ImageView>(ui::Rect{x, 8, s, s});
    // Only a main screen exactly 736 points tall gets radius 10; every other height gets 8.
    giftImg_->layer().cornerRadius = ui::Screen::mainScreen().height() == 736 ? 10 : 8;
    giftImg_->setClipsToBounds(true);
    imgSelectBtn_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect{x, 8, s, s});
    imgSelectBtn_->setBackgroundColor(ui::Color::clear());
    // The weak lifeToken copy lets a late event after the tile is gone do nothing instead of
    // touching freed members.
    imgSelectBtn_->addAction([this, alive = std::weak_ptr<void>(lifeToken())](ui::Control& c) {
        if (!alive.expired()) onClickButtonGiftImg(static_cast<ui::Button&>(c));
    }, ui::ControlEventTouchUpInside);
    giftName_ = std::make_shared<ui::Label>(ui::Rect{0, e, w, (h - e) / 2});
    giftName_->setTextAlignment(ui::TextAlignment::Center);
    giftName_->setFont(ui::Font::system(14));
    giftName_->setAdjustsFontSizeToFitWidth(true);
    giftName_->setTextColor(isOutDoor ? ui::Color::white() : ui::Color::black());
    giftAmount_ = std::make_shared<ui::Label>(ui::Rect{0, giftName_->frame().maxY(), w, (h - e) / 2});
    giftAmount_->setTextAlignment(ui::TextAlignment::Center);
    giftAmount_->setTextColor(ui::Color::red());
    giftAmount_->setFont(ui::Font::system(10));
    giftAmount_->setAdjustsFontSizeToFitWidth(true);
    addSubview(giftImg_);
    addSubview(giftName_);
    addSubview(giftAmount_);
    // Added last so the button lies over the picture and receives the touch.
    addSubview(imgSelectBtn_);
    // The name and price choose the gift too, as a finger on the tile expects.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([this, alive = std::weak_ptr<void>(lifeToken())](ui::GestureRecognizer&) {
        // Passes the select button, so the delegate gets the same button as a direct press and can
        // mark it selected.
        if (!alive.expired()) onClickButtonGiftImg(*imgSelectBtn_);
    });
    addGestureRecognizer(tap);
}

std::shared_ptr<QBGiftImage> QBGiftImage::initWithFrame(const ui::Rect& frame, bool isHorizontal, bool isOutDoor) {
    return std::make_shared<QBGiftImage>(frame, isHorizontal, isOutDoor);
}

std::string QBGiftImage::priceText(const std::string& price1, const std::string& price2, const std::string& price3) {
    // Each text is parsed as a number, and the first rule that matches wins. Example:
    // ("10","0","0") gives price1 with the first word. ("5","3","2") skips the single-price rules
    // and meets the fourth, giving both prices. ("5","0","2") matches none and gives empty.
    double p1 = base::floatValue(base::Value(price1)), p2 = base::floatValue(base::Value(price2)),
           p3 = base::floatValue(base::Value(price3));
    if (p1 > 0 && p2 == 0 && p3 == 0) return price1 + "晶币";
    if (p1 == 0 && p2 > 0 && p3 == 0) return price2 + "晶豆";
    if (p1 == 0 && p2 == 0 && p3 > 0) return price3 + "仙豆";
    if (p1 > 0 && p2 > 0) return price1 + "晶币/" + price2 + "晶豆";
    return {};
}

void QBGiftImage::getGiftImageData(const std::shared_ptr<ModelGiftDetail>& gift) {
    // A null gift keeps the earlier ID, name and price and only sets the placeholder picture.
    if (!gift) {
        giftImg_->setImage(ui::Image::named("quibra_default"));
        return;
    }
    giftID_ = gift->giftID;
    // Without an image flag the picture is left as it was. With one, the placeholder shows until
    // the URL image loads.
    if (gift->hasImg) kits::ImageCache::setImageWithURL(*giftImg_, gift->img, ui::Image::named("quibra_default"));
    if (gift->hasName) {
        giftName_->setText(gift->name);
        // The gift name also becomes the select button's accessibility identifier.
        imgSelectBtn_->setAccessibilityIdentifier(gift->name);
    }
    // Always set, so an empty priceText result clears any earlier price.
    giftAmount_->setText(priceText(gift->price1, gift->price2, gift->price3));
}

void QBGiftImage::onClickButtonGiftImg(ui::Button& button) {
    if (auto d = delegate_.get()) d->QBGiftImageDidSelectedItem(*this, button);
}
