/*
 * Builds the wallet header cell in code from the main screen's size and fills it from the stored
 * session. The constructor lays out the avatar, the name and a 44-point strip with two tagged
 * balance buttons. setBalances has to run after each dequeue to refresh the texts, and both
 * buttons send their taps to one handler that tells them apart by tag.
 */
#include "me/JBTopCell.h"

#include "app/QuibraTools.h"
#include "me/MeStyle.h"
#include "platform/base/Log.h"
#include "platform/ui/Screen.h"
#include "service/UserManager.h"

JBTopCell::JBTopCell(const std::string& reuseIdentifier) : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    auto& screen = ui::Screen::mainScreen();
    // The cell is 30% of the screen height, matching the header row height the top-up table asks
    // for: on an 800-point screen h is 240, the avatar side d is 110 at y 10, the name sits at y
    // 120 and the button strip at y 196.
    double w = screen.width(), h = screen.height() * 0.3;
    setFrame({0, 0, w, h});
    contentView()->setBackgroundColor(ui::Color::white());
    double d = h / 2 - 10;
    avatarView = std::make_shared<ui::ImageView>(ui::Rect{(w - d) / 2, 10, d, d});
    // Half the side as the radius, together with clipping, turns the square image into a circle.
    avatarView->layer().cornerRadius = d / 2;
    avatarView->layer().borderWidth = 1;
    avatarView->layer().borderColor = ui::Color::lightGray();
    avatarView->setClipsToBounds(true);
    contentView()->addSubview(avatarView);
    nickname = std::make_shared<ui::Label>(ui::Rect{0, h / 2, w, 24});
    nickname->setFont(ui::Font::system(17));
    nickname->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(nickname);
    JBView = std::make_shared<ui::View>(ui::Rect{0, h - 44, w, 44});
    contentView()->addSubview(JBView);
    // Captures by reference, so it can only be used while the constructor runs.
    auto hairline = [&](ui::Rect r) {
        auto line = std::make_shared<ui::View>(r);
        line->setBackgroundColor(ui::Color::lightGray());
        JBView->addSubview(line);
    };
    hairline({0, 0, w, 0.5});
    buttonJB = std::make_shared<ui::Button>(ui::Rect{0, 0.5, w / 2, 43.5});
    buttonJB->setTag(100);
    buttonJP = std::make_shared<ui::Button>(ui::Rect{w / 2, 0.5, w / 2, 43.5});
    buttonJP->setTag(101);
    for (auto& b : {buttonJB, buttonJP}) {
        b->addTarget(this, &JBTopCell::onClickbuttonJBOrJP, ui::ControlEventTouchUpInside);
        JBView->addSubview(b);
    }
    hairline({w / 2, 8, 0.5, 28});
}

std::shared_ptr<JBTopCell> JBTopCell::jbTopCellWithTableView(ui::TableView& t)
{
    // A dequeued cell of another class casts to null and falls through to a fresh cell, whose
    // default identifier lets the table reuse it next time.
    if (auto cell = std::dynamic_pointer_cast<JBTopCell>(t.dequeueReusableCellWithIdentifier("JBTopCell"))) return cell;
    return std::make_shared<JBTopCell>();
}

std::shared_ptr<JBChargeTopCell> JBChargeTopCell::jbChargeTopCellWithTableView(ui::TableView& t)
{
    if (auto cell = std::dynamic_pointer_cast<JBChargeTopCell>(t.dequeueReusableCellWithIdentifier("JBChargeTopCell")))
        return cell;
    return std::make_shared<JBChargeTopCell>();
}

void JBTopCell::setBalances()
{
    std::string avatar = UserManager::getAvatarUrl();
    // An empty avatar path passes an empty URL, which leaves the placeholder image.
    avatarView->setImageWithUrl(avatar.empty() ? "" : QuibraTools::imageURLWithPath(avatar),
                                ui::Image::named("zeririro_user_logo"));
    nickname->setText(UserManager::getUserName());
    me::addAttributedTitle("晶币 : " + UserManager::getMoney_one(), *buttonJB);
    me::addAttributedTitle("晶豆 : " + UserManager::getMoney_two(), *buttonJP);
}

void JBTopCell::onClickbuttonJBOrJP(ui::Control& button)
{
    // Tag 100 logs the coin label; any other tag, including 101, logs the bean label.
    base::log(button.tag() == 100 ? "晶币" : "晶豆");
}
