/*
 * Builds the search screen's views and passes user actions to their delegates. JSearchBar trims
 * the typed text and reports a search on return, and asks to hide the results when the field is
 * cleared or a delete empties it. JHistoryTableView reads the history from JSearchDatabase once,
 * when it is constructed. It moves each searched text to the top and writes the whole list back
 * after every add, delete or clear; its header offers the clear. JResultTableView shows the
 * resultArray the controller gives it as two-column room cards and reports taps by index.
 */
#include "discovery/JSearchViews.h"

#include "app/Buttons.h"
#include "app/QuibraTools.h"
#include "discovery/JSearchDatabase.h"
#include "discovery/RoomListEntries.h"
#include "platform/base/Utf16.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace {

// Strips ASCII white space and full-width spaces from both ends; "  ab " gives "ab". Text made
// only of spaces gives an empty string, which textFieldShouldReturn treats as nothing to search.
std::string trimmed(const std::string& s)
{
    const char* space = " \t\n\r\v\f";
    size_t a = s.find_first_not_of(space);
    if (a == std::string::npos) return {};
    // Full-width spaces count as white space too.
    std::string t = s.substr(a, s.find_last_not_of(space) - a + 1);
    const std::string wide = "\xE3\x80\x80";
    while (t.rfind(wide, 0) == 0) t.erase(0, wide.size());
    while (t.size() >= wide.size() && t.compare(t.size() - wide.size(), wide.size(), wide) == 0) t.resize(t.size() - wide.size());
    // Returns empty when nothing but ASCII white space is left once the full-width spaces are
    // gone, for example a wide space followed by a tab.
    return t.find_first_not_of(space) == std::string::npos ? std::string() : t;
}
} // namespace

// --- JSearchBar

std::shared_ptr<JSearchBar> JSearchBar::make(const ui::Rect& frame)
{
    // Build the bar through make rather than the constructor. The field's delegate must be passed
    // as a shared_ptr, which exists only after make_shared, so a bar built directly would have a
    // field that reports to no one.
    auto bar = std::make_shared<JSearchBar>(frame);
    bar->searchTextField->setDelegate(bar);
    return bar;
}

JSearchBar::JSearchBar(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color(240, 240, 240));
    searchBackView = std::make_shared<ui::View>();
    searchBackView->setBackgroundColor(ui::Color::white());
    searchBackView->layer().cornerRadius = 5;
    searchBackView->setClipsToBounds(true);
    addSubview(searchBackView);

    searchImageView = std::make_shared<ui::ImageView>(ui::Image::named("search"));
    searchImageView->setContentMode(ui::ContentMode::Center);
    searchBackView->addSubview(searchImageView);

    searchTextField = std::make_shared<ui::TextField>();
    searchTextField->setFont(ui::Font::system(14));
    searchTextField->setTextColor(ui::Color::black());
    searchTextField->setBackgroundColor(ui::Color::clear());
    searchTextField->setPlaceholder("搜索主播/赛事");
    searchTextField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    searchTextField->setReturnKeyType(ui::ReturnKeyType::Search);
    searchBackView->addSubview(searchTextField);

    searchExitButton = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    searchExitButton->setTitle("取消");
    searchExitButton->setTitleColor(ui::Color::black());
    searchExitButton->titleLabel()->setFont(ui::Font::system(14));
    // The button lives inside the bar, so capturing the raw bar pointer is enough here. delegate
    // is weak: if the controller is gone, the tap does nothing.
    searchExitButton->addAction([this](ui::Control&) {
        if (auto d = delegate.get()) d->touchExitButton();
    }, ui::ControlEventTouchUpInside);
    addSubview(searchExitButton);
    // Lays out once at construction. make passes an empty frame, so through the max(0, …) guards
    // every size starts at zero until the controller sets a real frame.
    layoutSubviews();
}

void JSearchBar::layoutSubviews()
{
    ui::View::layoutSubviews();
    double w = width(), h = height();
    // Insets the white back by 10 on each side. In the controller's 50-high bar it is 30 tall,
    // which matches the 30×30 icon; the field takes the width left after the icon.
    searchBackView->setFrame(ui::Rect(10, 10, std::max(0.0, w - 20), std::max(0.0, h - 20)));
    searchImageView->setFrame(ui::Rect(0, 0, 30, 30));
    searchTextField->setFrame(ui::Rect(30, 0, std::max(0.0, searchBackView->width() - 30), searchBackView->height()));
    // The cancel button has no size: it is neither seen nor tapped.
    searchExitButton->setFrame(ui::Rect(w - h, 0, 0, 0));
}

bool JSearchBar::textFieldShouldReturn(ui::TextField& f)
{
    // The keyboard goes away on every return, even when nothing is searched.
    f.resignFirstResponder();
    // Text that is only white space is ignored. A text with spaces is searched and stored
    // untrimmed, because the check uses the trimmed copy but the delegate gets f.text().
    if (trimmed(f.text()).empty()) return true;
    if (auto d = delegate.get()) d->searchDataWithInputString(f.text());
    return true;
}

bool JSearchBar::textFieldShouldClear(ui::TextField& f)
{
    // Clearing the field hides the result grid so the history shows again; the clear itself always
    // goes through.
    f.resignFirstResponder();
    if (auto d = delegate.get()) d->hideSearchResultTableView();
    return true;
}

// Hides the results when a change with an empty replacement hits a field that holds one UTF-16
// unit, such as deleting the only letter in "a"; the change itself is always allowed.
bool JSearchBar::shouldChangeCharactersInRange(ui::TextField& f, base::Range, const std::string& replacement)
{
    // One UTF-16 unit is at most three bytes: a long text is not walked on every change.
    if (f.text().size() <= 3 && base::utf16Length(f.text()) == 1 && replacement.empty())
        if (auto d = delegate.get()) d->hideSearchResultTableView();
    return true;
}

// --- JHistoryHeadView

JHistoryHeadView::JHistoryHeadView(const ui::Rect& frame, bool empty) : ui::View(frame)
{
    // Everything is placed once from the frame passed in; nothing here lays it out again if the
    // size changes, so the table builds a new header each time.
    double w = frame.size.width, h = frame.size.height;
    setBackgroundColor(ui::Color(250, 250, 250));
    // Two 0.3-point lines, one at y 0 and one at the bottom edge; in the 44-high header the second
    // sits at 43.7.
    for (double y : {0.0, h - 0.3}) {
        auto line = std::make_shared<ui::View>(ui::Rect(0, y, w, 0.3));
        line->setBackgroundColor(ui::Color(208, 207, 211));
        addSubview(line);
    }
    // The mark leaves 15 points above and below, so in a 44-point header it is 14 tall.
    auto mark = std::make_shared<ui::View>(ui::Rect(10, 15, 2, h - 30));
    mark->setBackgroundColor(ui::Color::red());
    mark->layer().cornerRadius = 1;
    addSubview(mark);
    auto label = std::make_shared<ui::Label>(ui::Rect(20, 0, 80, h));
    label->setText("搜索历史");
    label->setFont(ui::Font::system(15));
    label->setTextColor(ui::Color::darkGray());
    addSubview(label);
    auto clear = std::make_shared<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 70, 10, 60, h - 20));
    clear->setTitle("清空记录");
    clear->setTitleColor(ui::Color::red());
    clear->titleLabel()->setFont(ui::Font::system(11));
    clear->layer().cornerRadius = 10;
    clear->layer().borderWidth = 1;
    clear->layer().borderColor = ui::Color::red();
    // The tap goes to clearAllhistoryDatas on the delegate; the history table sets itself as that
    // delegate each time it builds a header.
    clear->addAction([this](ui::Control&) {
        if (auto d = delegate.get()) d->clearAllhistoryDatas();
    }, ui::ControlEventTouchUpInside);
    addSubview(clear);
    // Covers the whole header in opaque white, so when empty is true it hides the title and the
    // clear button beneath it. When there are records it stays at alpha 0.
    noRecordLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, w, h));
    noRecordLabel->setText("无任何历史记录");
    noRecordLabel->setFont(ui::Font::system(15));
    noRecordLabel->setTextColor(ui::Color::lightGray());
    noRecordLabel->setTextAlignment(ui::TextAlignment::Center);
    noRecordLabel->setBackgroundColor(ui::Color::white());
    noRecordLabel->setAlpha(empty ? 1 : 0);
    addSubview(noRecordLabel);
}

// --- JHistoryTableCell

std::shared_ptr<JHistoryTableCell> JHistoryTableCell::jHistoryTableCellWithTableView(ui::TableView& table)
{
    // Reuses a queued cell with this identifier when there is one. The constructor registers the
    // same identifier, so the cast succeeds; otherwise a new cell is made.
    auto cell = std::dynamic_pointer_cast<JHistoryTableCell>(table.dequeueReusableCellWithIdentifier("JHistoryTableCell"));
    return cell ? cell : std::make_shared<JHistoryTableCell>();
}

JHistoryTableCell::JHistoryTableCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "JHistoryTableCell")
{
    title = std::make_shared<ui::Label>();
    title->setFont(ui::Font::system(15));
    title->setTextColor(ui::Color::black());
    title->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(title);
    buttonDelete = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    buttonDelete->setImage(ui::Image::named("remove"));
    buttonDelete->setBackgroundColor(ui::Color::clear());
    contentView()->addSubview(buttonDelete);
}

void JHistoryTableCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    double w = width(), h = height();
    // The title runs from x 20 to the left edge of the delete button, an h-by-h square set 10 from
    // the right. On a 40-high, 375-wide row the title spans 20–325 and the button 325–365.
    title->setFrame(ui::Rect(20, 0, std::max(0.0, w - h - 30), h));
    buttonDelete->setFrame(ui::Rect(w - h - 10, 0, h, h));
}

// --- JHistoryTableView

std::shared_ptr<JHistoryTableView> JHistoryTableView::make(const ui::Rect& frame)
{
    // Both links need the table as a shared_ptr, hence make. The table is its own data source and
    // delegate, and reloadData draws the history read in the constructor.
    auto table = std::make_shared<JHistoryTableView>(frame);
    table->setDataSource(table);
    table->setDelegate(table);
    table->reloadData();
    return table;
}

JHistoryTableView::JHistoryTableView(const ui::Rect& frame) : ui::TableView(frame)
{
    setBackgroundColor(ui::Color::white());
    setShowsVerticalScrollIndicator(false);
    setTableFooterView(std::make_shared<ui::View>());
    setSeparatorInset({});
    setRowHeight(40);
    // Reads the file once. If that read did not get through, history_.unread stays set, the
    // database refuses every later write of this list, and the file stays as it is.
    history_ = JSearchDatabase::share().readAllHistoryRecords();
}

void JHistoryTableView::addOneHistoryRecordWithString(const std::string& text)
{
    // One pass over the table for the move, however long the history grew.
    auto it = std::remove(history_.records.begin(), history_.records.end(), text);
    // Removes every copy of the text, then puts it first: searching "b" in [a, b, c] gives [b, a,
    // c], and a new text simply goes on top, so a searched text is listed once.
    history_.records.erase(it, history_.records.end());
    history_.records.insert(history_.records.begin(), text);
    reloadData();
    // The screen is updated before the write. The result of the write is not checked here, and the
    // list in memory stays changed either way.
    JSearchDatabase::share().insertOneHistoryWithRecord(history_);
}

void JHistoryTableView::deleteOneHistoryRecordWithIndex(long index)
{
    if (index < 0 || index >= static_cast<long>(history_.records.size())) return;
    history_.records.erase(history_.records.begin() + index);
    // The row leaves with a left animation. The reloadData that follows also rebuilds the header,
    // so the no-record cover appears once the last row is gone.
    deleteRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(index), 0)}, ui::TableViewRowAnimation::Left);
    JSearchDatabase::share().insertOneHistoryWithRecord(history_);
    reloadData();
}

void JHistoryTableView::clearAllhistoryDatas()
{
    // When there is nothing to clear, nothing is written and the file is left alone.
    if (history_.records.empty()) return;
    history_.records.clear();
    JSearchDatabase::share().insertOneHistoryWithRecord(history_);
    reloadData();
}

int JHistoryTableView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(history_.records.size()); }

std::shared_ptr<ui::TableViewCell> JHistoryTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    auto cell = JHistoryTableCell::jHistoryTableCellWithTableView(t);
    if (ip.row < static_cast<int>(history_.records.size())) cell->title->setText(history_.records[ip.row]);
    // The button's tag carries the row, so the delete handler can find the record from the sender
    // alone.
    cell->buttonDelete->setTag(ip.row);
    // Cells are reused, so the old target comes off first; otherwise one tap would reach the
    // handler once for every time the cell was configured.
    cell->buttonDelete->removeTarget(nullptr);
    cell->buttonDelete->addTarget(this, &JHistoryTableView::onClickButtonDeleteOneHistory, ui::ControlEventTouchUpInside);
    return cell;
}

ui::View::Ptr JHistoryTableView::viewForHeaderInSection(ui::TableView&, int)
{
    // A new header is built on each request, sized to the current width and told whether the list
    // is empty. The table passes itself as the header's delegate, which the header holds weakly.
    auto head = std::make_shared<JHistoryHeadView>(ui::Rect(0, 0, width(), 44), history_.records.empty());
    head->delegate = std::static_pointer_cast<JHistoryTableView>(shared_from_this());
    return head;
}

void JHistoryTableView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip)
{
    t.deselectRowAtIndexPath(ip, true);
    // A tap on an empty list, or past the end of the list, does nothing beyond the deselect.
    if (history_.records.empty() || ip.row >= static_cast<int>(history_.records.size())) return;
    // Copied because the search that follows moves this text to the top of records, which would
    // leave a reference into the vector pointing at another entry.
    std::string text = history_.records[ip.row];
    if (auto d = historyTableDelegate.get()) d->didSelectedHistoryCell(text);
}

void JHistoryTableView::scrollViewWillBeginDragging(ui::ScrollView&)
{
    // Any drag of the history list drops the keyboard through the controller.
    if (auto d = historyTableDelegate.get()) d->resignFirstResponderWithSearchBar();
}

// The tag is the row set the last time cellForRowAtIndexPath configured this cell.
void JHistoryTableView::onClickButtonDeleteOneHistory(ui::Control& sender) { deleteOneHistoryRecordWithIndex(sender.tag()); }

// --- JSearchCollectionCell

void JSearchCollectionCell::setSearchModel(const QBModelSearch& m)
{
    apply(m.image, m.views, m.nickname, m.channel, m.is_live);
}

// --- JResultTableView

std::shared_ptr<JResultTableView> JResultTableView::make(const ui::Rect& frame)
{
    auto grid = std::make_shared<JResultTableView>(frame);
    grid->setDataSource(grid);
    grid->setDelegate(grid);
    return grid;
}

JResultTableView::JResultTableView(const ui::Rect& frame) : ui::CollectionView(frame)
{
    setBackgroundColor(ui::Color::white());
    setShowsVerticalScrollIndicator(false);
    // Two columns with 5-point gaps: 5 at the left, 5 between and 5 at the right make the 15 taken
    // off the screen width. On a 375-point screen each card is 180 wide and 0.6 × 180 + 20 = 128
    // high.
    double w = (ui::Screen::mainScreen().width() - 15) / 2;
    layout().sectionInset = {5, 5, 5, 5};
    layout().minimumInteritemSpacing = 5;
    layout().minimumLineSpacing = 5;
    layout().itemSize = {w, 0.6 * w + 20};
    // The factory builds cells at the same size as itemSize, because w is fixed when the grid is
    // made.
    registerCell(JSearchCollectionCell::kReuseIdentifier, [w](const std::string&) {
        return std::make_shared<JSearchCollectionCell>(ui::Rect(0, 0, w, 0.6 * w + 20));
    });
}

int JResultTableView::numberOfItemsInSection(ui::CollectionView&, int) { return static_cast<int>(resultArray.size()); }

std::shared_ptr<ui::CollectionViewCell> JResultTableView::cellForItemAtIndexPath(ui::CollectionView& c, const ui::IndexPath& ip)
{
    auto cell = std::static_pointer_cast<JSearchCollectionCell>(c.dequeueReusableCell(JSearchCollectionCell::kReuseIdentifier, ip));
    // An item index past resultArray leaves the dequeued cell as it was.
    if (ip.item() < static_cast<int>(resultArray.size())) cell->setSearchModel(*resultArray[ip.item()]);
    return cell;
}

void JResultTableView::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip)
{
    // Only the index is passed up; the controller looks it up in its own resultArray_.
    if (auto d = resultTableViewDelegate.get()) d->didSelectedItemAtIndex(ip.item());
}
