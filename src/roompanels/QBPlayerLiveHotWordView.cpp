/*
 * Fills a plain table without separators, over a 70% black background, with the fixed phrase list
 * at one 40-point row per phrase. A tap deselects the row and passes its phrase to the delegate.
 */
#include "roompanels/QBPlayerLiveHotWordView.h"

namespace {
constexpr const char* kCellId = "HotWordTableViewCell";
}

QBPlayerLiveHotWordView::QBPlayerLiveHotWordView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.7));
    // The table takes the view's size at construction, placed at the origin.
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, 0, frame.width(), frame.height()}, ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The view serves as both data source and delegate, and the casts pick the matching base.
    tableView->setDataSource(static_cast<ui::TableViewDataSource*>(this));
    tableView->setDelegate(static_cast<ui::TableViewDelegate*>(this));
    addSubview(tableView);
}

const std::vector<std::string>& QBPlayerLiveHotWordView::hotWordArray() {
    // A function-local static, built on first use and shared by every instance, so every panel
    // shows the same ten rows.
    static const std::vector<std::string> words{
        "66666666", "233333333", "不作就不会死", "不要怂,就是干!", "色青主播,我要报警了!",
        "我要报警了!", "瞬间爆炸", "BMG好评", "演的不错", "然并卵",
    };
    return words;
}

int QBPlayerLiveHotWordView::numberOfRowsInSection(ui::TableView&, int) { return int(hotWordArray().size()); }

std::shared_ptr<ui::TableViewCell> QBPlayerLiveHotWordView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    auto cell = t.dequeueReusableCellWithIdentifier(kCellId);
    // Reused and new cells alike are restyled on every call before the text is set.
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellId);
    cell->setBackgroundColor(ui::Color::clear());
    cell->textLabel()->setTextColor(ui::Color::white());
    cell->textLabel()->setFont(ui::Font::system(14));
    cell->textLabel()->setText(hotWordArray()[size_t(ip.row)]);
    return cell;
}

std::optional<double> QBPlayerLiveHotWordView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return 40; }
std::optional<double> QBPlayerLiveHotWordView::heightForHeaderInSection(ui::TableView&, int) { return 0; }
std::optional<double> QBPlayerLiveHotWordView::heightForFooterInSection(ui::TableView&, int) { return 0; }

void QBPlayerLiveHotWordView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    t.deselectRowAtIndexPath(ip, true);
    // The row is deselected first, and an out-of-range row then sends nothing.
    if (ip.row < 0 || size_t(ip.row) >= hotWordArray().size()) return;
    if (auto* d = delegate_.get()) d->hotWordView(*this, hotWordArray()[size_t(ip.row)]);
}
