/*
 * Lays out a ranked fan row once from the main screen's size: a rank image, a fan level badge, the
 * name and a trend icon at the right. Filling it applies only the fields the fan carries.
 */
#include "roompanels/FanChartsTableCell.h"

#include "platform/base/Format.h"
#include "platform/ui/Screen.h"
#include "roompanels/FanLevelView.h"
#include "roompanels/ModelFanCharts.h"

FanChartsTableCell::FanChartsTableCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    const auto& screen = ui::Screen::mainScreen();
    // A 736-high screen gets a wider gap before the name and a larger font.
    bool tall = screen.height() == 736;
    imgCharts = std::make_shared<ui::ImageView>(ui::Rect{20, 12, 22, 20});
    contentView()->addSubview(imgCharts);
    fanLevel = std::make_shared<FanLevelView>(ui::Rect{imgCharts->frame().maxX() + 10, 12, 64, 20});
    contentView()->addSubview(fanLevel);
    // x = 20 + 22 + 10 + 64 + gap: 136 on a tall screen and 126 otherwise. The name's width is
    // then screen width - left - 40, for example 414 - 136 - 40 = 238.
    double left = fanLevel->frame().maxX() + (tall ? 20 : 10);
    labname = std::make_shared<ui::Label>(ui::Rect{left, 0, screen.width() - left - 40, 44});
    labname->setTextAlignment(ui::TextAlignment::Left);
    labname->setTextColor(ui::Color::darkGray());
    labname->setFont(ui::Font::system(tall ? 15 : 14));
    contentView()->addSubview(labname);
    imgExp = std::make_shared<ui::ImageView>(ui::Rect{screen.width() - 40, 12, 20, 20});
    contentView()->addSubview(imgExp);
}

std::shared_ptr<FanChartsTableCell> FanChartsTableCell::fanChartsTableCellWithTableView(ui::TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<FanChartsTableCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    return cell ? cell : std::make_shared<FanChartsTableCell>();
}

void FanChartsTableCell::getFanChartsTableCellWithModelFan(const ModelFanCharts& fan) {
    // A zero place sets no image; place 2 loads "fansLevel_2".
    if (fan.paiming != 0) imgCharts->setImage(ui::Image::named("fansLevel_" + std::to_string(fan.paiming)));
    if (!fan.nickname.empty()) labname->setText(fan.nickname);
    if (fan.fan_lv != 0) {
        fanLevel->imgFan->setImage(ui::Image::named("icon_fense__level" + std::to_string(fan.fan_lv)));
        fanLevel->labFan->setText(fan.fanname);
    }
    // 1, 2 and 3 choose the rise, fall and unchanged icons; any other status keeps the reused
    // cell's icon.
    switch (fan.status) {
    case 1: imgExp->setImage(ui::Image::named("rankup")); break;
    case 2: imgExp->setImage(ui::Image::named("rankDown")); break;
    case 3: imgExp->setImage(ui::Image::named("rankNormal")); break;
    default: break;
    }
}
