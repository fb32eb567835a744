#include "platform/ui/TableView.h"

#include "platform/base/Log.h"

#include <algorithm>

namespace ui {

// --- header/footer view

TableViewHeaderFooterView::TableViewHeaderFooterView(const std::string& reuseIdentifier)
    : reuseIdentifier_(reuseIdentifier) {
    contentView_ = std::make_shared<View>();
    addSubview(contentView_);
}

Label* TableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setFont(Font::system(14));
        textLabel_->setTextColor(Color(109, 109, 114));
        contentView_->addSubview(textLabel_);
    }
    return textLabel_.get();
}

void TableViewHeaderFooterView::layoutSubviews() {
    contentView_->setFrame(bounds());
    if (textLabel_) textLabel_->setFrame({15, 0, std::max(0.0, width() - 30), height()});
}

// --- table view

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 18),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 18) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color(239, 239, 244));
}

TableView::~TableView() = default;

void TableView::setTableHeaderView(const View::Ptr& v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = v;
    if (v) addSubview(v);
    if (loaded_) { computeGeometry(); layoutVisible(); }
}

void TableView::setTableFooterView(const View::Ptr& v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = v;
    if (v) addSubview(v);
    if (loaded_) { computeGeometry(); layoutVisible(); }
}

void TableView::setBackgroundView(const View::Ptr& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    if (v) {
        insertSubview(v, 0);
        v->setFrame(bounds());
    }
}

void TableView::setEditing(bool e, bool animated) {
    editing_ = e;
    for (auto& [ip, c] : visible_) c->setEditing(e, animated);
}

void TableView::registerCell(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    if (auto cell = pool_.take(identifier)) return cell;
    auto f = factories_.find(identifier);
    if (f != factories_.end()) return f->second(identifier);
    return nullptr;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    auto c = dequeueReusableCellWithIdentifier(identifier);
    return c ? c : std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

void TableView::registerHeaderFooter(const std::string& identifier, HeaderFooterFactory factory) {
    headerFactories_[identifier] = std::move(factory);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
    if (auto v = headerPool_.take(identifier)) return v;
    auto f = headerFactories_.find(identifier);
    if (f != headerFactories_.end()) return f->second(identifier);
    return nullptr;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    pool_.put(cell->reuseIdentifier(), cell);
}

void TableView::computeGeometry() {
    for (auto& s : sections_) {
        for (auto* v : {s.header.get(), s.footer.get()}) {
            if (!v) continue;
            if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(v->self()))
                headerPool_.put(hf->reuseIdentifier(), hf);
            v->removeFromSuperview();
        }
    }
    sections_.clear();
    ++geometryVersion_;
    auto* ds = dataSource_.get();
    auto* dg = delegate_.get();
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    int n = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < n; ++s) {
        SectionInfo info;
        auto title = ds->titleForHeaderInSection(*this, s);
        info.header = dg ? dg->viewForHeaderInSection(*this, s) : nullptr;
        if (!info.header && title) {
            auto hv = std::make_shared<TableViewHeaderFooterView>();
            hv->textLabel()->setText(*title);
            info.header = hv;
        }
        std::optional<double> hh = dg ? dg->heightForHeaderInSection(*this, s) : std::nullopt;
        info.headerH = hh ? *hh : (info.header || style_ == TableViewStyle::Grouped) ? sectionHeaderHeight_ : 0;
        info.headerY = y;
        y += info.headerH;
        int rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        info.rowY.reserve(size_t(rows));
        info.rowH.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            double h = askRowHeight({s, r});
            info.rowY.push_back(y);
            info.rowH.push_back(h);
            y += h;
        }
        auto ftitle = ds->titleForFooterInSection(*this, s);
        info.footer = dg ? dg->viewForFooterInSection(*this, s) : nullptr;
        if (!info.footer && ftitle) {
            auto fv = std::make_shared<TableViewHeaderFooterView>();
            fv->textLabel()->setText(*ftitle);
            info.footer = fv;
        }
        std::optional<double> fh = dg ? dg->heightForFooterInSection(*this, s) : std::nullopt;
        info.footerH = fh ? *fh : (info.footer || style_ == TableViewStyle::Grouped) ? sectionFooterHeight_ : 0;
        info.footerY = y;
        y += info.footerH;
        sections_.push_back(std::move(info));
    }
    if (tableFooterView_) y += tableFooterView_->frame().height();
    setContentSize({width(), y});
}

double TableView::askRowHeight(const IndexPath& ip) {
    auto* dg = delegate_.get();
    std::optional<double> h = dg ? dg->heightForRowAtIndexPath(*this, ip) : std::nullopt;
    return std::max(0.0, h.value_or(rowHeight_));
}

double TableView::contentHeight() const { return contentSize().height; }

void TableView::placeCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell) {
    // A cell that stays where it is was laid out when placed; what changes in it later marks it, and the
    // next layout pass takes it. Walking every visible cell again on each scroll step would cost a long
    // list more than its new rows.
    bool placed = cell->superview() == this;
    auto& was = cell->placement_;
    if (placed && was.table == this && was.geometry == geometryVersion_ && was.section == ip.section &&
        was.row == ip.row && was.frameSets == cell->frameSets())
        return;  // nothing moved it or its row since it was put there
    const auto& s = sections_[size_t(ip.section)];
    Rect frame{0, s.rowY[size_t(ip.row)], width(), s.rowH[size_t(ip.row)]};
    auto note = [&] { was = {this, geometryVersion_, ip.section, ip.row, cell->frameSets()}; };
    if (placed && cell->frame() == frame) return note();
    // Rows moving up or down as a whole (an insert or a delete above them) keep their layout.
    bool resized = cell->frame().size != frame.size;
    cell->setFrame(frame);
    note();
    if (!placed) {
        // Cells sit below the section headers and the table's own header and footer.
        size_t index = backgroundView_ ? 1 : 0;
        insertSubview(cell, index);
    }
    if (!placed || resized) outside([&] { cell->layoutIfNeeded(); });
}

// Runs `f`, a call into code other than the table's; a pass in which such code changed the table's
// subviews, their frames, the visible cells or the geometry is not settled.
template <class F> void TableView::outside(F&& f) {
    const unsigned subviews = subviewsVersion(), frames = subviewFrameChanges(), visible = visibleVersion_,
                   geometry = geometryVersion_;
    f();
    if (subviews != subviewsVersion() || frames != subviewFrameChanges() || visible != visibleVersion_ ||
        geometry != geometryVersion_)
        passSettles_ = false;
}

void TableView::layoutVisible() {
    if (inLayout_) return;
    inLayout_ = true;
    Rect vis = bounds();
    if (vis.width() != placedWidth_) ++geometryVersion_, placedWidth_ = vis.width();
    // The rows in view: those that end below the top edge and start above the bottom one. Rows follow one
    // another down the section, so they are one run [first, end) of each section's rows.
    auto& want = wanted_;
    want.assign(sections_.size(), {0, 0});
    if (vis.width() > 0 && vis.height() > 0) {
        for (size_t s = 0; s < sections_.size(); ++s) {
            const auto& info = sections_[s];
            const int rows = int(info.rowY.size());
            // Rows before the one holding the top edge end at or above it.
            int r = int(std::upper_bound(info.rowY.begin(), info.rowY.end(), vis.minY()) - info.rowY.begin());
            for (r = r > 0 ? r - 1 : 0; r < rows && info.rowY[size_t(r)] < vis.maxY(); ++r)
                if (info.rowY[size_t(r)] + info.rowH[size_t(r)] > vis.minY()) break;
            int end = r;
            while (end < rows && info.rowY[size_t(end)] < vis.maxY()) ++end;
            want[s] = {r, end};
        }
    }
    auto wanted = [&](const IndexPath& ip) {
        return size_t(ip.section) < want.size() && ip.row >= want[size_t(ip.section)].first &&
               ip.row < want[size_t(ip.section)].second;
    };
    // Settled: since the last pass, which left a cell on every row in view, each where it put it, nothing
    // changed the rows, the cells or where they are. The cells on screen then are one run of rows (rows
    // in view are one run down the table), of which only the ends change.
    bool settled = settled_.valid && settled_.geometry == geometryVersion_ && settled_.visible == visibleVersion_ &&
                   settled_.subviews == subviewsVersion() && settled_.frames == subviewFrameChanges();
    passSettles_ = true;
    bool complete = true;  // every row in view got a cell
    auto drop = [&](decltype(visible_)::iterator it) {
        auto cell = it->second;
        IndexPath ip = it->first;
        // The entry is kept for the next row that comes into view: scrolling then allocates nothing for it.
        auto entry = visible_.extract(it);
        entry.mapped().reset();
        spareEntry_ = std::move(entry);
        ++visibleVersion_;
        enqueue(cell);
        if (auto dg = delegate_.get()) outside([&] { dg->didEndDisplayingCell(*this, *cell, ip); });
    };
    if (settled) {
        while (!visible_.empty() && !wanted(visible_.begin()->first)) drop(visible_.begin());
        while (!visible_.empty() && !wanted(std::prev(visible_.end())->first)) drop(std::prev(visible_.end()));
        settled = passSettles_;
    }
    if (!settled) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (wanted(it->first)) { ++it; continue; }
            drop(it++);
        }
    }
    // Rows between the first and the last cell of a settled table keep their cells as they are.
    std::optional<IndexPath> keptFrom, keptTo;
    if (settled && !visible_.empty()) keptFrom = visible_.begin()->first, keptTo = std::prev(visible_.end())->first;
    auto* ds = dataSource_.get();
    // The cells left are all wanted; `next` is the first one not yet placed. A cell's own layout or the
    // data source may change the visible cells: the walk then finds its place again.
    auto next = visible_.begin();
    unsigned version = visibleVersion_;
    bool stop = false;  // a row needs a cell and there is no data source
    for (size_t s = 0; !stop && s < want.size(); ++s) {
        for (int r = want[s].first; r < want[s].second; ++r) {
            const IndexPath ip{int(s), r};
            if (version != visibleVersion_) {
                next = visible_.lower_bound(ip), version = visibleVersion_;
                keptFrom.reset();
            }
            if (keptFrom && !(ip < *keptFrom) && !(*keptTo < ip)) {
                if (keptTo->section != int(s)) break;  // the rest of this section is kept
                r = keptTo->row;
                next = visible_.upper_bound(*keptTo);
                continue;
            }
            if (next != visible_.end() && next->first == ip) {
                auto& cell = next->second;
                ++next;
                placeCell(ip, cell);
                continue;
            }
            if ((stop = !ds)) break;
            std::shared_ptr<TableViewCell> cell;
            outside([&] { cell = ds->cellForRowAtIndexPath(*this, ip); });
            if (!cell) {
                base::log("TableView: no cell for row " + ip.describe());
                complete = false;
                continue;
            }
            if (version != visibleVersion_) next = visible_.lower_bound(ip);
            if (next != visible_.end() && next->first == ip) {
                next->second = cell;
                ++next;
            } else if (spareEntry_) {
                spareEntry_.key() = ip;
                spareEntry_.mapped() = cell;
                visible_.insert(next, std::move(spareEntry_));
            } else {
                visible_.emplace_hint(next, ip, cell);
            }
            version = ++visibleVersion_;
            outside([&] {
                cell->setSelected(selected_.count(ip) != 0);
                cell->setEditing(editing_);
            });
            placeCell(ip, cell);
            if (auto dg = delegate_.get()) outside([&] { dg->willDisplayCell(*this, *cell, ip); });
        }
    }
    placeSupplementaryViews();
    settled_ = {passSettles_ && complete && !stop, geometryVersion_, visibleVersion_, subviewsVersion(),
                subviewFrameChanges()};
    inLayout_ = false;
}

void TableView::placeSupplementaryViews() {
    for (size_t s = 0; s < sections_.size(); ++s) {
        auto& info = sections_[s];
        if (info.header) {
            info.header->setFrame({0, info.headerY, width(), info.headerH});
            if (info.header->superview() != this) addSubview(info.header);
            else bringSubviewToFront(info.header.get());
        }
        if (info.footer) {
            info.footer->setFrame({0, info.footerY, width(), info.footerH});
            if (info.footer->superview() != this) addSubview(info.footer);
            else bringSubviewToFront(info.footer.get());
        }
    }
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, width(), f.height()});
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        double y = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                     : sections_.back().footerY + sections_.back().footerH;
        tableFooterView_->setFrame({0, y, width(), f.height()});
    }
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void TableView::reloadData() {
    if (inLayout_) return;
    ++reloadCount_;
    loaded_ = true;
    // Last row first: the pool hands cells back in row order, so a row asked again gets the cell that
    // showed it, and a data source can leave a cell that already shows its row as it is.
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) enqueue(it->second);
    visible_.clear();
    ++visibleVersion_;
    selected_.clear();
    computeGeometry();
    layoutVisible();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    if (!loaded_) return reloadData();
    computeGeometry();
    for (auto& ip : rows) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
        ++visibleVersion_;
    }
    // Rows that no longer exist drop out; the rest are asked again.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (isValid(it->first)) { ++it; continue; }
        enqueue(it->second);
        it = visible_.erase(it);
        ++visibleVersion_;
    }
    layoutVisible();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation a) {
    std::vector<IndexPath> rows;
    for (auto& [ip, c] : visible_)
        if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) rows.push_back(ip);
    reloadRowsAtIndexPaths(rows, a);
}

// Cells on screen keep their rows through inserts and deletes: only the rows that come into view are asked
// for, so appending to a long list costs one cell, not a reload.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    if (updateDepth_ > 0) return;
    if (!loaded_) return reloadData();
    // Rows in order as given (one new row, most often) are taken as they are.
    std::vector<IndexPath> sorted;
    if (!std::is_sorted(rows.begin(), rows.end())) {
        sorted = rows;
        std::sort(sorted.begin(), sorted.end());
    }
    const std::vector<IndexPath>& added = sorted.empty() ? rows : sorted;
    if (appendGeometry(added)) {
        if (!startsBelowView(added.front())) layoutVisible();
        else placeSupplementaryViews();
        return;
    }
    auto shifted = [&](IndexPath ip) {
        for (const auto& a : added)
            if (a.section == ip.section && a.row <= ip.row) ++ip.row;
        return ip;
    };
    moveRows(shifted, 0, added.empty() ? std::nullopt : std::optional<IndexPath>(added.front()));
}

// Rows added at the end of the last section (a list that grows at its end, like a chat) extend the
// geometry: nothing above them moves, so only their heights are asked for.
bool TableView::appendGeometry(const std::vector<IndexPath>& added) {
    auto* ds = dataSource_.get();
    if (!ds || added.empty() || sections_.empty()) return false;
    if (ds->numberOfSectionsInTableView(*this) != int(sections_.size())) return false;
    int last = int(sections_.size()) - 1;
    for (int s = 0; s < last; ++s)
        if (ds->numberOfRowsInSection(*this, s) != int(sections_[size_t(s)].rowY.size())) return false;
    auto& info = sections_.back();
    int had = int(info.rowY.size());
    if (ds->numberOfRowsInSection(*this, last) != had + int(added.size())) return false;
    for (size_t k = 0; k < added.size(); ++k)
        if (added[k] != IndexPath{last, had + int(k)}) return false;
    double y = info.footerY;  // where the rows end
    for (int r = had; r < had + int(added.size()); ++r) {
        double h = askRowHeight({last, r});
        info.rowY.push_back(y);
        info.rowH.push_back(h);
        y += h;
    }
    double grown = y - info.footerY;
    info.footerY = y;
    setContentSize({width(), contentSize().height + grown});
    return true;
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation) {
    removeRows(rows, false);
}

void TableView::deleteRowsKeepingVisibleRows(const std::vector<IndexPath>& rows) { removeRows(rows, true); }

void TableView::removeRows(const std::vector<IndexPath>& rows, bool keepVisibleRows) {
    if (updateDepth_ > 0) return;
    if (!loaded_) return reloadData();
    std::vector<IndexPath> gone(rows);
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    auto isGone = [&](const IndexPath& ip) { return std::binary_search(gone.begin(), gone.end(), ip); };
    double above = 0;
    if (keepVisibleRows)
        for (const auto& ip : gone) {
            Rect r = rectForRowAtIndexPath(ip);
            if (isValid(ip) && r.maxY() <= contentOffset().y) above += r.height();
        }
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!isGone(it->first)) { ++it; continue; }
        auto cell = it->second;
        IndexPath ip = it->first;
        it = visible_.erase(it);
        ++visibleVersion_;
        enqueue(cell);
        if (auto dg = delegate_.get()) dg->didEndDisplayingCell(*this, *cell, ip);
    }
    for (const auto& ip : gone) selected_.erase(ip);
    moveRows(
        [&](IndexPath ip) {
            // The section's deleted rows above this one.
            auto from = std::lower_bound(gone.begin(), gone.end(), IndexPath{ip.section, 0});
            ip.row -= int(std::lower_bound(from, gone.end(), ip) - from);
            return ip;
        },
        -above, gone.empty() ? std::nullopt : std::optional<IndexPath>(gone.front()));
}

void TableView::moveRows(const std::function<IndexPath(IndexPath)>& to, double offsetShift,
                         std::optional<IndexPath> firstChanged) {
    auto moves = [&](const IndexPath& ip) { return to(ip) != ip; };
    if (std::any_of(visible_.begin(), visible_.end(), [&](const auto& v) { return moves(v.first); })) {
        // The cells' entries move to their new rows as they are (no new entries).
        decltype(visible_) moved;
        while (!visible_.empty()) {
            auto entry = visible_.extract(visible_.begin());
            entry.key() = to(entry.key());
            auto at = moved.insert(moved.end(), std::move(entry));
            if (!entry.empty()) at->second = std::move(entry.mapped());  // two rows on one: the later wins
        }
        visible_.swap(moved);
        ++visibleVersion_;
    }
    if (std::any_of(selected_.begin(), selected_.end(), moves)) {
        std::set<IndexPath> selected;
        for (const auto& ip : selected_) selected.insert(to(ip));
        selected_.swap(selected);
    }
    computeGeometry();
    // Rows the data source no longer has drop out.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (isValid(it->first)) { ++it; continue; }
        enqueue(it->second);
        it = visible_.erase(it);
        ++visibleVersion_;
    }
    if (offsetShift != 0) {
        // One layout pass, at the new offset: one at the old offset would send the cells in view to the pool.
        inLayout_ = true;
        setContentOffset({contentOffset().x, contentOffset().y + offsetShift});
        inLayout_ = false;
    } else if (firstChanged && startsBelowView(*firstChanged)) {
        // Everything that changed is below the bottom edge (a list growing at its end): the cells in view
        // neither move nor change, and nothing new comes into view.
        placeSupplementaryViews();
        return;
    }
    layoutVisible();
}

bool TableView::startsBelowView(const IndexPath& ip) const {
    if (ip.section < 0 || size_t(ip.section) >= sections_.size()) return false;
    const auto& s = sections_[size_t(ip.section)];
    double y = size_t(ip.row) < s.rowY.size() ? s.rowY[size_t(ip.row)] : s.footerY;
    return bounds().height() > 0 && y >= bounds().maxY();
}
void TableView::insertSections(const std::vector<int>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::deleteSections(const std::vector<int>&, TableViewRowAnimation) {
    if (updateDepth_ == 0) reloadData();
}
void TableView::beginUpdates() { ++updateDepth_; }
void TableView::endUpdates() {
    if (updateDepth_ > 0 && --updateDepth_ == 0) reloadData();
}

int TableView::numberOfRowsInSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return 0;
    return int(sections_[size_t(section)].rowY.size());
}

bool TableView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && size_t(ip.section) < sections_.size() && ip.row >= 0 &&
           ip.row < numberOfRowsInSection(ip.section);
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) const {
    if (!isValid(ip)) return {};
    const auto& s = sections_[size_t(ip.section)];
    return {0, s.rowY[size_t(ip.row)], width(), s.rowH[size_t(ip.row)]};
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return {};
    const auto& s = sections_[size_t(section)];
    return {0, s.headerY, width(), s.footerY + s.footerH - s.headerY};
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return {};
    return {0, sections_[size_t(section)].headerY, width(), sections_[size_t(section)].headerH};
}

Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return {};
    return {0, sections_[size_t(section)].footerY, width(), sections_[size_t(section)].footerH};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
    for (size_t s = 0; s < sections_.size(); ++s) {
        const auto& info = sections_[s];
        for (size_t r = 0; r < info.rowY.size(); ++r)
            if (p.y >= info.rowY[r] && p.y < info.rowY[r] + info.rowH[r] && p.x >= 0 && p.x < width())
                return IndexPath{int(s), int(r)};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    return visible_.keyOf(cell);
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) const {
    return visible_.at(ip);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    return visible_.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return visible_.keys();
}

View* TableView::headerViewForSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return nullptr;
    return sections_[size_t(section)].header.get();
}

View* TableView::footerViewForSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return nullptr;
    return sections_[size_t(section)].footer.get();
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated) {
    if (!loaded_) reloadData();
    if (!isValid(ip)) {
        base::log("TableView: scroll to a row that does not exist " + ip.describe());
        return;
    }
    Rect r = rectForRowAtIndexPath(ip);
    Point o = contentOffset();
    switch (pos) {
    case TableViewScrollPosition::Top: o.y = r.minY(); break;
    case TableViewScrollPosition::Middle: o.y = r.midY() - height() / 2; break;
    case TableViewScrollPosition::Bottom: o.y = r.maxY() - height(); break;
    case TableViewScrollPosition::None:
        if (r.minY() < o.y) o.y = r.minY();
        else if (r.maxY() > o.y + height()) o.y = r.maxY() - height();
        break;
    }
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    o.y = std::clamp(o.y, mn.y, mx.y);
    setContentOffset(o, animated);
}

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition pos) {
    if (!ip) {
        for (auto& s : std::set<IndexPath>(selected_)) deselectRowAtIndexPath(s, animated);
        return;
    }
    if (!isValid(*ip)) return;
    if (!allowsMultipleSelection_)
        for (auto& s : std::set<IndexPath>(selected_))
            if (s != *ip) deselectRowAtIndexPath(s, animated);
    selected_.insert(*ip);
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, animated);
    if (pos != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, pos, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    selected_.erase(ip);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

void TableView::tapRowAtIndexPath(const IndexPath& ip) {
    if (!isValid(ip)) return;
    if (!(editing_ ? allowsSelectionDuringEditing_ : allowsSelection_)) return;
    auto* dg = delegate_.get();
    std::optional<IndexPath> target = dg ? dg->willSelectRowAtIndexPath(*this, ip) : ip;
    if (!target || !isValid(*target)) return;
    applyUserSelection<IndexPath>(
        selected_, *target, allowsMultipleSelection_,
        [this](const IndexPath& s) {
            deselectRowAtIndexPath(s, false);
            if (auto d = delegate_.get()) d->didDeselectRowAtIndexPath(*this, s);
        },
        [this](const IndexPath& s) {
            selected_.insert(s);
            if (auto c = cellForRowAtIndexPath(s)) c->setSelected(true, false);
            if (auto d = delegate_.get()) d->didSelectRowAtIndexPath(*this, s);
        });
}

bool TableView::commitDeleteAtIndexPath(const IndexPath& ip) {
    auto* ds = dataSource_.get();
    if (!ds || !isValid(ip) || !ds->canEditRowAtIndexPath(*this, ip)) return false;
    auto* dg = delegate_.get();
    if (dg && dg->editingStyleForRowAtIndexPath(*this, ip) != TableViewCellEditingStyle::Delete) return false;
    ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

void TableView::layoutSubviews() {
    if (!loaded_) {
        reloadData();
        return;
    }
    if (contentSize().width != width()) setContentSize({width(), contentSize().height});
    layoutVisible();
}

void TableView::didChangeContentOffset() {
    if (loaded_) layoutVisible();
}

void TableView::highlightRow(const IndexPath& ip, bool on) {
    if (auto c = cellForRowAtIndexPath(ip)) c->setHighlighted(on);
}

void TableView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    auto ip = indexPathForRowAtPoint(touches.front().locationIn(this));
    auto* dg = delegate_.get();
    if (ip && dg && !dg->shouldHighlightRowAtIndexPath(*this, *ip)) ip.reset();
    touch_.began(ip, [this](const IndexPath& k, bool on) { highlightRow(k, on); });
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touch_.ended(indexPathForRowAtPoint(touches.front().locationIn(this)),
                 [this](const IndexPath& k, bool on) { highlightRow(k, on); },
                 [this](const IndexPath& k) { tapRowAtIndexPath(k); });
}

void TableView::touchesCancelled(const std::vector<Touch>&) {
    touch_.cancelled([this](const IndexPath& k, bool on) { highlightRow(k, on); });
}

void TableView::describeDetails(std::string& out) const {
    ScrollView::describeDetails(out);
    int rows = 0;
    for (auto& s : sections_) rows += int(s.rowY.size());
    out += " sections=" + std::to_string(sections_.size()) + " rows=" + std::to_string(rows);
}

} // namespace ui
