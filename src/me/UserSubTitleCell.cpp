/*
 * Builds a one-row cell of three equal shortcut buttons from kShortcuts, picking big or small
 * images by screen height. Every tap is forwarded to the weak delegate, which tells the buttons
 * apart by tag.
 */
#include "me/UserSubTitleCell.h"

#include "platform/ui/Screen.h"

namespace {
struct Shortcut {
    const char* title;
    const char* big;
    const char* small;
};
// Order matters: entry i becomes the button tagged 100 + i.
const Shortcut kShortcuts[3] = {{"我的订阅", "user_love_big", "user_love_small"},
                                {"观看记录", "user_rec_big", "user_rec_small"},
                                {"我要充值", "User_CZ_big", "User_CZ_small"}};
bool bigImages() { return ui::Screen::mainScreen().height() >= 600; }
} // namespace

double UserSubTitleCell::rowHeight() { return bigImages() ? 72 : 60; }

UserSubTitleCell::UserSubTitleCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "UserSubTitleCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    double w = ui::Screen::mainScreen().width(), h = rowHeight(), bw = w / 3;
    setFrame({0, 0, w, h});
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<JButton>(ui::Rect{i * bw, 0, bw, h});
        b->setTag(100 + i);
        b->setTitle(kShortcuts[i].title);
        b->setTitleColor(ui::Color::darkGray());
        b->setImage(ui::Image::named(bigImages() ? kShortcuts[i].big : kShortcuts[i].small));
        b->addTarget(this, &UserSubTitleCell::onClickButton, ui::ControlEventTouchUpInside);
        contentView()->addSubview(b);
        buttons.push_back(b);
        // The first button gets no divider; each of the others gets one at its left edge, 15
        // points in from top and bottom. On a 375-wide screen bw is 125, so the dividers sit at x
        // 125 and 250.
        if (i == 0) continue;
        auto line = std::make_shared<ui::View>(ui::Rect{i * bw, 15, 0.8, h - 30});
        line->setBackgroundColor(ui::Color(208, 207, 211));
        contentView()->addSubview(line);
    }
}

std::shared_ptr<UserSubTitleCell> UserSubTitleCell::userSubTitleCellWithTableView(ui::TableView& t)
{
    // The identifier matches the constructor's reuse identifier, so recycled cells come back here.
    if (auto cell = std::dynamic_pointer_cast<UserSubTitleCell>(t.dequeueReusableCellWithIdentifier("UserSubTitleCell")))
        return cell;
    return std::make_shared<UserSubTitleCell>();
}

void UserSubTitleCell::onClickButton(ui::Control& button)
{
    if (auto d = delegate.get()) d->userSubTitleCellDidSelected(*this, static_cast<ui::Button&>(button));
}
