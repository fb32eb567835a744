/*
 * Builds the personal centre header and switches it between the signed-out and signed-in looks.
 * The constructor sizes everything from e, the side of the avatar. A full-size button sits under
 * the content so a tap anywhere reaches onClickButton, as does a tap on the arrow button.
 * setUnLoginStated and setLoginStated show and hide labels by alpha. The signed-in look reads the
 * name, both balances and the avatar from UserManager and resizes the balance labels to fit their
 * text. Taps are passed on to the weak delegate.
 */
#include "me/PersonInformationCell.h"

#include "app/QuibraTools.h"
#include "me/MeStyle.h"
#include "platform/base/Utf16.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "service/UserManager.h"

namespace {
// Font sizes go up by 2 only when the screen height is exactly 736 points.
bool bigScreen() { return ui::Screen::mainScreen().height() == 736; }
}

PersonInformationCell::PersonInformationCell(const ui::Rect& frame) : ui::View(frame)
{
    // The avatar side follows the screen height: 568 points gives 60, and 736 gives about 86.6.
    double e = ui::Screen::mainScreen().height() * 90 / 568 - 30;
    double w = frame.size.width;
    auto cover = std::make_shared<ui::Button>(ui::Rect{0, 0, w, frame.size.height});
    // The cover is added first, so every later subview sits above it.
    cover->addTarget(this, &PersonInformationCell::onClickButton, ui::ControlEventTouchUpInside);
    addSubview(cover);
    iconImage = std::make_shared<ui::ImageView>(ui::Rect{15, 15, e, e});
    iconImage->layer().cornerRadius = e / 2;
    iconImage->setClipsToBounds(true);
    iconImage->setImage(ui::Image::named("zeririro_user_logo"));
    // Subviews with touches turned off let taps fall through to the cover beneath them.
    iconImage->setUserInteractionEnabled(false);
    addSubview(iconImage);
    double x = 15 + e + 10;
    loginState = std::make_shared<ui::Label>(ui::Rect{x, 15, w - x - e, e});
    loginState->setFont(ui::Font::boldSystem(bigScreen() ? 18 : 16));
    loginState->setTextColor(ui::Color::white());
    loginState->setText("未登录");
    // The name takes the top half of the text area and the balances the bottom half; loginState
    // spans the full height of the same area.
    infoLabel = std::make_shared<ui::Label>(ui::Rect{x, 15, w - x - e, e / 2});
    infoLabel->setFont(ui::Font::boldSystem(bigScreen() ? 20 : 18));
    infoLabel->setTextColor(ui::Color::white());
    infoLabel->setText("ZeririRO");
    jbView = std::make_shared<ui::View>(ui::Rect{x, 15 + e / 2, w - x - e, e / 2});
    labelJB = std::make_shared<ui::Label>(ui::Rect{0, 0, 80, e / 2});
    labelJP = std::make_shared<ui::Label>(ui::Rect{90, 0, 80, e / 2});
    for (auto& l : {labelJB, labelJP}) {
        l->setTextColor(ui::Color::white());
        l->setFont(ui::Font::system(bigScreen() ? 16 : 14));
        jbView->addSubview(l);
    }
    labelJB->setText("晶币: 0");
    labelJP->setText("晶豆: 0");
    for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{loginState, infoLabel, jbView}) {
        v->setUserInteractionEnabled(false);
        addSubview(v);
    }
    btnIndicator = std::make_shared<ui::Button>(ui::Rect{w - e, 15, e, e});
    btnIndicator->setImage(ui::Image::named("User_right"));
    btnIndicator->addTarget(this, &PersonInformationCell::onClickButton, ui::ControlEventTouchUpInside);
    addSubview(btnIndicator);
}

void PersonInformationCell::setUnLoginStated()
{
    loginState->setAlpha(1);
    loginState->setText("未登录");
    infoLabel->setAlpha(0);
    jbView->setAlpha(0);
    iconImage->setImage(ui::Image::named("zeririro_user_logo"));
}

void PersonInformationCell::setLoginStated()
{
    loginState->setAlpha(0);
    infoLabel->setAlpha(1);
    jbView->setAlpha(1);
    infoLabel->setText(UserManager::getUserName());
    labelJB->setText("晶币: " + UserManager::getMoney_one());
    labelJP->setText("晶豆: " + UserManager::getMoney_two());
    ui::Font font = ui::Font::system(bigScreen() ? 16 : 14);
    // Half the avatar height matches the height of jbView.
    double h = iconImage->height() / 2;
    double jbWidth = ui::TextMetrics::width(labelJB->text(), font);
    labelJB->setFrame({0, 0, jbWidth, h});
    // The second balance starts 10 points after the first one's measured width and gets 5 extra
    // points of width.
    labelJP->setFrame({jbWidth + 10, 0, ui::TextMetrics::width(labelJP->text(), font) + 5, h});
    // The image cache downloads off the main thread and sets the picture back on it.
    std::string avatar = UserManager::getAvatarUrl();
    // An empty avatar URL leaves the current picture in place.
    if (!avatar.empty())
        iconImage->setImageWithUrl(QuibraTools::imageURLWithPath(avatar), ui::Image::named("zeririro_user_logo"));
}

void PersonInformationCell::onClickButton(ui::Control& button)
{
    // Nothing happens once the delegate is gone. Both controls wired to this method are buttons.
    if (auto d = delegate.get()) d->PersonInformationCellDidSeletect(*this, static_cast<ui::Button&>(button));
}

void PersonInformationCell::setAttribute(ui::Label& label)
{
    ui::AttributedString text(label.text());
    text.setColor(ui::Color::darkGray());
    // The colon's UTF-16 position matches the attributed string's ranges. For "晶币: 120", the colon
    // is at 2, so positions 3 to 6, " 120", turn red.
    auto colon = base::utf16Find(label.text(), ":");
    if (colon.found()) text.setColor(me::kAccentRed, {colon.location + 1, text.length() - colon.location - 1});
    label.setAttributedText(text);
}
