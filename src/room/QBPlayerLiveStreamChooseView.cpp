/*
 * Builds one table row per CDN line in liveModel->streamList, each with a "线路N" label and one
 * bordered button per quality the line offers. When a row is built, its button is highlighted if
 * it matches the line and quality stored in PlayManager. The line falls back to the model's
 * cdn_key when none is stored. A tap stores the quality key and the line, moves the highlight and
 * hands the line's URL for that key to the delegate. Cell tags carry the row index for
 * lineOfButton. selectedButton is weak and follows the one highlighted button across rows.
 */
#include "room/QBPlayerLiveStreamChooseView.h"

#include "app/QuibraTools.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "room/PlayManager.h"

#include <algorithm>
#include <limits>

namespace {

const ui::Color kGrey = ui::Color::rgb(151, 151, 151);
constexpr int kCellTagBase = 100;

// The inverse of streamDic; a title it does not know gives an empty key, which is still stored by
// onClickStreamButton.
std::string keyForTitle(const std::string& title)
{
    if (title == "标清") return "BD";
    if (title == "高清") return "SD";
    if (title == "超清") return "HD";
    return "";
}

} // namespace

QBPlayerLiveStreamChooseView::QBPlayerLiveStreamChooseView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    // Three buttons with four equal gaps: for width 370, (370 - 210) / 4 = 40, so buttons sit at x
    // 40, 150 and 260.
    widthScale = (frame.size.width - 3 * buttonWidth) / 4;
    // Inset 20 at top and bottom of the panel.
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, 20, frame.size.width, frame.size.height - 40},
                                                ui::TableViewStyle::Grouped);
    tableView->setShowsVerticalScrollIndicator(false);
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    addSubview(tableView);
}

void QBPlayerLiveStreamChooseView::loadingStreamData(const std::shared_ptr<QBModelLive>& model)
{
    if (!model) return;
    liveModel = model;
    // The old cells' buttons go away with the reload; cellForRowAtIndexPath sets the highlight
    // again for the stored choice.
    selectedButton.reset();
    tableView->reloadData();
}

std::vector<std::string> QBPlayerLiveStreamChooseView::rearrangeTheStreamListArray(const base::Value& line) const
{
    std::vector<std::string> titles;
    if (!line.is_object()) return titles;
    for (const char* key : {"BD", "SD", "HD"})
        if (line.contains(key)) titles.push_back(streamDic.at(key));
    return titles;
}

int QBPlayerLiveStreamChooseView::numberOfRowsInSection(ui::TableView&, int)
{
    if (!liveModel) return 0;
    int count = static_cast<int>(base::intValue(base::Value(liveModel->cdn_count)));
    int present = liveModel->streamList.is_array() ? static_cast<int>(liveModel->streamList.size()) : 0;
    // Clamped so cellForRowAtIndexPath can index streamList[r] safely. For example, cdn_count 3
    // with 2 lines sent shows 2 rows, and a negative count shows none.
    return std::max(0, std::min(count, present));
}

std::optional<double> QBPlayerLiveStreamChooseView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return sectionHeight;
}

std::optional<double> QBPlayerLiveStreamChooseView::heightForHeaderInSection(ui::TableView&, int)
{
    // The smallest positive double, so the grouped header takes practically no height.
    return std::numeric_limits<double>::min();
}

void QBPlayerLiveStreamChooseView::markButton(ui::Button& b, bool selected)
{
    ui::Color c = selected ? OMLCustomTools::getColor("#ff351c") : kGrey;
    b.layer().borderColor = c;
    b.setTitleColor(c);
}

std::shared_ptr<ui::TableViewCell> QBPlayerLiveStreamChooseView::cellForRowAtIndexPath(ui::TableView&,
                                                                                      const ui::IndexPath& ip)
{
    int r = ip.row;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "definitionCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clear());
    // Row + 100, read back by lineOfButton. The label is tagged 10 and the buttons 11, 12 and 13.
    cell->setTag(r + kCellTagBase);
    cell->setFrame({0, 0, width(), sectionHeight});

    auto line = std::make_shared<ui::Label>(ui::Rect{widthScale, heightScale, buttonWidth, buttonHeight});
    line->setTextColor(kGrey);
    line->setFont(ui::Font::system(17));
    line->setTag(10);
    line->setText("线路" + std::to_string(r + 1));
    cell->contentView()->addSubview(line);

    const base::Value& lineMap = liveModel->streamList[size_t(r)];
    std::vector<std::string> titles = rearrangeTheStreamListArray(lineMap);
    // Buttons form the second band: y = 2 * 15 + 30 = 60, below the label, inside the 105-high
    // row.
    double y = 2 * heightScale + buttonHeight;
    std::vector<double> xs;
    // Two buttons split the leftover width into three equal gaps: width 370 gives x 76.7 and
    // 223.3. One button is centred at (370 - 70) / 2 = 150. A line with no known keys gets no
    // buttons.
    if (titles.size() == 3)
        xs = {widthScale, 2 * widthScale + buttonWidth, 3 * widthScale + 2 * buttonWidth};
    else if (titles.size() == 2)
        xs = {(width() - 140) / 3, 2 * (width() - 140) / 3 + 70};
    else if (titles.size() == 1)
        xs = {(width() - 70) / 2};

    base::Value storedLine = PlayManager::getRefreshStreamView();
    // A stored line wins over the model's cdn_key; it is compared as text with the row index.
    bool chosenLine = storedLine.is_null() ? r == liveModel->cdn_key
                                           : base::describe(storedLine) == std::to_string(r);
    std::string storedTitle;
    base::Value storedKey = PlayManager::getLiveStreamType();
    if (storedKey.is_string() && streamDic.count(storedKey.get<std::string>()))
        storedTitle = streamDic.at(storedKey.get<std::string>());

    for (size_t i = 0; i < titles.size(); ++i) {
        auto b = std::make_shared<ui::Button>(ui::ButtonType::Custom,
                                              ui::Rect{xs[i], y, buttonWidth, buttonHeight});
        b->setTag(11 + int(i));
        b->setExclusiveTouch(true);
        b->setTitle(titles[i]);
        b->titleLabel()->setFont(ui::Font::system(15));
        b->layer().borderWidth = 1;
        b->layer().cornerRadius = 5;
        b->setClipsToBounds(true);
        b->setBackgroundColor(ui::Color::clear());
        markButton(*b, false);
        b->addTarget(this, &QBPlayerLiveStreamChooseView::onClickStreamButton, ui::ControlEventTouchUpInside);
        cell->contentView()->addSubview(b);
        // On the chosen line, a lone quality is highlighted whatever type is stored; otherwise
        // only the stored type is.
        if (chosenLine && (titles.size() == 1 || titles[i] == storedTitle)) {
            markButton(*b, true);
            selectedButton = b;
        }
    }
    return cell;
}

int QBPlayerLiveStreamChooseView::lineOfButton(const ui::View& button) const
{
    // Climbs to the nearest enclosing cell; a cell outside this table gives -1, as does no cell at
    // all.
    for (ui::View* v = button.superview(); v; v = v->superview()) {
        if (dynamic_cast<ui::TableViewCell*>(v)) {
            if (!v->isDescendantOf(tableView.get())) return -1;
            return v->tag() - kCellTagBase;
        }
    }
    return -1;
}

void QBPlayerLiveStreamChooseView::onClickStreamButton(ui::Control& sender)
{
    auto* button = dynamic_cast<ui::Button*>(&sender);
    if (!button) return;
    // Locked before anything changes, so the old highlight can be cleared and logged.
    auto previous = selectedButton.lock();
    if (previous) markButton(*previous, false);
    std::string title = button->currentTitle();
    std::string key = keyForTitle(title);
    // The key is stored even when the button's line cannot be found below.
    PlayManager::setLiveStreamType(key);

    int line = lineOfButton(*button);
    // The line must still index the current model's list, which may have been replaced since the
    // cell was built.
    if (line >= 0 && liveModel && liveModel->streamList.is_array() && size_t(line) < liveModel->streamList.size()) {
        base::log("sender.tag =" + std::to_string(button->tag()));
        base::log("cell.tag =" + std::to_string(line + kCellTagBase));
        base::log("这次选择的是：线路" + std::to_string(line + 1) + "和" + title);
        if (previous && lineOfButton(*previous) >= 0)
            base::log("上次选择的是：线路" + std::to_string(lineOfButton(*previous) + 1) + "和" +
                      previous->currentTitle());
        // The line is stored on every tap, so the next opening highlights what is actually playing.
        PlayManager::setRefreshStreamView(std::to_string(line));
        const base::Value& map = liveModel->streamList[size_t(line)];
        // The delegate hears only of a line that has a non-empty string URL under that key.
        if (map.is_object() && map.contains(key) && map[key].is_string() && !map[key].get<std::string>().empty()) {
            if (auto d = streamDelegate.get()) d->streamChoose(*this, map[key].get<std::string>(), title);
        }
    }
    // The tapped button is highlighted whether or not the delegate was told.
    markButton(*button, true);
    selectedButton = std::static_pointer_cast<ui::Button>(button->self());
}
