/*
 * Builds the two-button settings row. The constructor makes two buttons that look alike, with a
 * separator image between them. layoutSubviews splits the screen width into halves. setItem keeps
 * the item and, for type 2, copies its two titles onto the buttons. Each tap calls a closure of
 * whichever item is held at tap time: operation on the left, recentlyOperation on the right.
 */
#include "discovery/SubscribleCell.h"

#include "app/KeltoSettingItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {
// The shared look of both halves: a custom button with dark gray 15-point system text, centred, up
// to two lines.
std::shared_ptr<ui::Button> halfButton()
{
    auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    b->setTitleColor(ui::Color::darkGray());
    b->titleLabel()->setFont(ui::Font::system(15));
    b->titleLabel()->setNumberOfLines(2);
    b->titleLabel()->setTextAlignment(ui::TextAlignment::Center);
    return b;
}
} // namespace

std::shared_ptr<SubscribleCell> SubscribleCell::settingCellWithTableView(ui::TableView& table)
{
    // Reuses a cell queued under "SubscribleCell", the identifier the constructor registers; when
    // nothing comes back, or the cell is of another class, a new one is made.
    auto cell = std::dynamic_pointer_cast<SubscribleCell>(table.dequeueReusableCellWithIdentifier("SubscribleCell"));
    return cell ? cell : std::make_shared<SubscribleCell>();
}

SubscribleCell::SubscribleCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "SubscribleCell")
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    subscribleButton = halfButton();
    subscribleButton->addTarget(this, &SubscribleCell::subscribleAction, ui::ControlEventTouchUpInside);
    contentView()->addSubview(subscribleButton);
    recentlyButton = halfButton();
    recentlyButton->addTarget(this, &SubscribleCell::recentlyAction, ui::ControlEventTouchUpInside);
    contentView()->addSubview(recentlyButton);
    line = std::make_shared<ui::ImageView>(ui::Image::named("QB_LineSep"));
    contentView()->addSubview(line);
    // Laid out once here so the subviews have frames as soon as the cell is constructed.
    layoutSubviews();
}

void SubscribleCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    // W is the screen width and w the cell's. Each button is W/2 wide; the right one ends at the
    // cell's right edge. For a 375-wide screen and cell, the buttons span 0–187.5 and 187.5–375,
    // and the line sits at x 187, 30 tall from y 5.
    double W = ui::Screen::mainScreen().width(), h = height(), w = width();
    subscribleButton->setFrame(ui::Rect(0, 0, W / 2, h));
    recentlyButton->setFrame(ui::Rect(w - W / 2, 0, W / 2, h));
    line->setFrame(ui::Rect((W - 1) / 2, 5, 1, 30));
}

void SubscribleCell::setItem(std::shared_ptr<KeltoSettingItem> item)
{
    item_ = std::move(item);
    // The item is kept even when it is null or not of type 2, so taps still reach its closures;
    // the titles then keep their earlier text.
    if (!item_ || item_->type != 2) return;
    subscribleButton->setTitle(item_->title);
    recentlyButton->setTitle(item_->subTitle);
}

void SubscribleCell::subscribleAction()
{
    if (item_ && item_->operation) item_->operation();
}

void SubscribleCell::recentlyAction()
{
    if (item_ && item_->recentlyOperation) item_->recentlyOperation();
}
