/*
 * A placeholder row: a centred light-grey label across the screen's width, 44 high. The factory
 * reuses a dequeued cell of this type or makes one, and every layout pass resets the label's
 * frame.
 */
#include "roompanels/FanChartsNoneCell.h"

#include "platform/ui/Screen.h"

namespace {
// Read from the main screen on each call, so layout follows a width change.
ui::Rect waitFrame() { return {0, 0, ui::Screen::mainScreen().width(), 44}; }
} // namespace

FanChartsNoneCell::FanChartsNoneCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    labWait = std::make_shared<ui::Label>(waitFrame());
    labWait->setText("--虚位以待--");
    labWait->setTextAlignment(ui::TextAlignment::Center);
    labWait->setTextColor(ui::Color::lightGray());
    labWait->setFont(ui::Font::system(14));
    contentView()->addSubview(labWait);
}

std::shared_ptr<FanChartsNoneCell> FanChartsNoneCell::fanChartsNoneCellWithTableView(ui::TableView& tableView) {
    auto cell = std::dynamic_pointer_cast<FanChartsNoneCell>(tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    // A dequeued cell of another class is dropped, and a new one is made.
    return cell ? cell : std::make_shared<FanChartsNoneCell>();
}

void FanChartsNoneCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    labWait->setFrame(waitFrame());
}
