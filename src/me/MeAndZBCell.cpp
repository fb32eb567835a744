/*
 * Builds and fills one row of the streamer list: a nickname label at the left, a fan badge
 * centred, and a red-tinted switch at the right edge. getMeAnchor sizes the name label to its text
 * and sets the badge and the switch from a ModelMeAndZB.
 */
#include "me/MeAndZBCell.h"

#include "app/QuibraTools.h"
#include "me/MeStyle.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

#include <cstdlib>

// The 64-point row scales with screen height; on a 568-point screen it is 64 * 568 / 736 ≈ 49.4.
double MeAndZBCell::rowHeight() { return ui::Screen::mainScreen().height() * 64 / 736; }

MeAndZBCell::MeAndZBCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "MeAndZBCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    double w = ui::Screen::mainScreen().width(), h = rowHeight();
    setFrame({0, 0, w, h});
    name = std::make_shared<ui::Label>(ui::Rect{10, 0, 100, h});
    name->setFont(ui::Font::system(15));
    name->setTextColor(ui::Color::darkGray());
    contentView()->addSubview(name);
    fanLevel = FanLevelView::initWithFrame({(w - 62) / 2, (h - 20) / 2, 62, 20});
    fanLevel->labFan->setText("粉丝");
    contentView()->addSubview(fanLevel);
    switchFan = std::make_shared<ui::Switch>(ui::Rect{w - 10 - 60, (h - 34) / 2, 60, 34});
    switchFan->setOnTintColor(me::kAccentRed);
    contentView()->addSubview(switchFan);
}

std::shared_ptr<MeAndZBCell> MeAndZBCell::meAndZBCellWithTableView(ui::TableView& t)
{
    // A dequeued cell of another type casts to null, so a new cell is made instead.
    if (auto cell = std::dynamic_pointer_cast<MeAndZBCell>(t.dequeueReusableCellWithIdentifier("MeAndZBCell"))) return cell;
    return std::make_shared<MeAndZBCell>();
}

void MeAndZBCell::getMeAnchor(const ModelMeAndZB& model)
{
    name->setText(model.anchorNickName);
    double w = ui::TextMetrics::width(model.anchorNickName, ui::Font::system(15)) + 10;
    name->setFrame({10, 0, w, rowHeight()});
    // atoll gives 0 for text that is not a number, and level 0 is shown with the level-1 badge
    // image.
    long long lv = std::atoll(model.lv.c_str());
    fanLevel->imgFan->setImage(ui::Image::named(QuibraTools::getFansLevelImage(lv == 0 ? 1 : lv)));
    fanLevel->labFan->setText(model.note);
    // Only an is_sel of exactly 1 turns the switch on.
    switchFan->setOn(std::atoll(model.is_sel.c_str()) == 1);
}
