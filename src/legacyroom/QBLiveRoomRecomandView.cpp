/*
 * Shows a recommended-room side sheet that slides in from the right over a tap backdrop, listing
 * entries from the value array passed at construction. Row and header heights scale with the
 * panel's width against a 736-point reference, and each cell fills its labels and image from one
 * entry's keys. Tapping a row outside section 0 hands that entry to the weakly held delegate.
 * Tapping the backdrop slides the sheet out and removes the whole view.
 */
#include "legacyroom/QBLiveRoomRecomandView.h"

#include "legacyroom/LegacyRoomSupport.h"
#include "platform/base/Format.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <cmath>
#include <cstdlib>

namespace {
const ui::Color kText = ui::Color::rgb(214, 214, 214);

// This is the shared style for the cell's two text rows: left-aligned 14-point text in the light
// grey kText.
std::shared_ptr<ui::Label> rowLabel(ui::Rect frame) {
    auto l = ui::View::make<ui::Label>(frame);
    l->setTextAlignment(ui::TextAlignment::Left);
    l->setTextColor(kText);
    l->setFont(ui::Font::system(14));
    return l;
}

// Returns an empty string for a non-object entry, a missing key or a null value, so cells show
// blank text instead of failing; any other value, numbers included, is turned into text.
std::string textOf(const base::Value& entry, const char* key) {
    if (!entry.is_object() || !entry.contains(key) || entry[key].is_null()) return {};
    return base::describe(entry[key]);
}
} // namespace

QBLiveRoomRecomandCell::QBLiveRoomRecomandCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    // Fixed layout for a 260 by 70 cell: the thumbnail on the left, the channel name at the top
    // right, and the icon and number below the name.
    setFrame({0, 0, 260, 70});
    imgView = ui::View::make<ui::ImageView>(ui::Rect{8, 10, 90, 50});
    nameLabel = rowLabel({110, 10, 150, 20});
    numImgView = ui::View::make<ui::ImageView>(ui::Rect{110, 40, 20, 20});
    numImgView->setImage(ui::Image::named("iconfont-zhanghao01"));
    numLabel = rowLabel({130, 42, 130, 18});
    addSubview(imgView);
    addSubview(nameLabel);
    addSubview(numImgView);
    addSubview(numLabel);
}

QBLiveRoomRecomandView::QBLiveRoomRecomandView(const base::Value& entries) : recomandArray(entries) {
    auto& screen = ui::Screen::mainScreen();
    // Compares the system version as a number: on 8.0 or later the screen width is taken as the
    // landscape length, on earlier versions the screen height.
    bool modern = std::atof(ui::Device::current().systemVersion().c_str()) >= 8.0;
    double S = modern ? screen.width() : screen.height();
    // The sheet is 260 points wide on a 736 reference and scales with S: S = 667 gives
    // floor(173420 / 736) = 235.
    double P = std::floor(S * 260 / 736);
    legacyroom::coverWithTapBackdrop(*this, {0, 0, screen.width(), screen.height()}, [this] { tappedCancel(); });

    // The sheet is placed at x = width(), just off the right edge, and the animation below moves
    // it to width() - P.
    actionSheetView = ui::View::make(ui::Rect{width(), 0, P, height()});
    actionSheetView->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    addSubview(actionSheetView);
    recomTableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, P, height()});
    recomTableView->setDataSource(this);
    recomTableView->setDelegate(this);
    recomTableView->setBackgroundColor(ui::Color::clear());
    recomTableView->setSeparatorInset({});
    recomTableView->setSeparatorColor(ui::Color::rgb(40, 40, 40));
    actionSheetView->addSubview(recomTableView);
    double w = width(), h = height();
    ui::View::animate(0.3, [this, w, h, P] { actionSheetView->setFrame({w - P, 0, P, h}); });
}

int QBLiveRoomRecomandView::numberOfRowsInSection(ui::TableView&, int section) {
    // Section 0 always reports one row; any other section reports one row per entry.
    return section == 0 ? 1 : int(count());
}

std::optional<double> QBLiveRoomRecomandView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // At a width of 736 this gives 70, the cell's design height; the header height below scales
    // the same way, to 35.
    return width() * 70 / 736;
}

std::optional<double> QBLiveRoomRecomandView::heightForHeaderInSection(ui::TableView&, int) {
    return width() * 35 / 736;
}

ui::View::Ptr QBLiveRoomRecomandView::viewForHeaderInSection(ui::TableView&, int section) {
    auto header = ui::View::make();
    header->setBackgroundColor(ui::Color::clear());
    auto label = ui::View::make<ui::Label>(ui::Rect{10, 2.5, 150, 30});
    label->setTextColor(kText);
    label->setBackgroundColor(ui::Color::clear());
    // The headers read "previous room" for section 0 and "recommended rooms" for any other
    // section.
    label->setText(section == 0 ? "上一个房间" : "推荐房间");
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> QBLiveRoomRecomandView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    auto reused = std::dynamic_pointer_cast<QBLiveRoomRecomandCell>(t.dequeueReusableCellWithIdentifier(QBLiveRoomRecomandCell::kReuseIdentifier));
    // If the dequeued cell is of another type, or there is none, a new cell is made. The result is
    // also kept in the cell member, which each call overwrites.
    cell = reused ? reused : std::make_shared<QBLiveRoomRecomandCell>();
    // With no entries, or a row past the end, the cell is returned without being filled.
    if (count() == 0 || size_t(ip.row) >= count()) return cell;
    // The entry is chosen by row alone, so row 0 of section 0 and row 0 of section 1 both show the
    // first entry.
    const auto& entry = recomandArray[size_t(ip.row)];
    cell->nameLabel->setText(textOf(entry, "channel"));
    cell->setBackgroundColor(ui::Color::clear());
    cell->imgView->setImageWithUrl(textOf(entry, "image"), ui::Image::named("live_loading_bg"));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->numLabel->setText(textOf(entry, "id"));
    cell->uid = textOf(entry, "uid");
    cell->gid = textOf(entry, "gid");
    return cell;
}

void QBLiveRoomRecomandView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    // Section 0 never selects. Other rows pass their entry only when the row is in range and the
    // delegate still exists.
    if (ip.section == 0 || count() == 0 || size_t(ip.row) >= count()) return;
    if (auto d = recommandDelegate.get()) d->didSelectItemWithRecommandView(recomandArray[size_t(ip.row)]);
}

void QBLiveRoomRecomandView::tappedCancel() {
    double w = width(), h = height();
    std::weak_ptr<ui::View> weak = self();
    // The sheet slides back to x = w, off the right edge, and the view is then removed if it still
    // exists.
    ui::View::animate(0.3, [this, w, h] { actionSheetView->setFrame({w, 0, 260, h}); },
                      [weak](bool) {
                          if (auto v = weak.lock()) v->removeFromSuperview();
                      });
}
