/*
 * Lays out a data source's items in lines on a scroll view and keeps cells only for items inside
 * the bounds. computeGeometry asks the data source for counts and the delegate for sizes, insets
 * and spacing, falling back to the layout's defaults. It stores a frame per item and header and
 * footer rects per section. layoutVisible then compares the items that intersect the bounds with
 * visible_, returning departing cells to a reuse pool and asking the data source for new ones.
 * Selection lives in selected_, apart from cells, and is applied to each cell as it appears.
 */
#include "platform/ui/CollectionView.h"

#include "platform/base/Log.h"

#include <algorithm>

namespace ui {

const char* const CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
const char* const CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

// --- cell

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
    contentView_ = std::make_shared<View>(bounds());
    // The flexible mask keeps it sized with the cell, and layoutSubviews also resets its frame to
    // the bounds.
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(const View::Ptr& v) { backgrounds_.setBackground(*this, v); }

void CollectionViewCell::setSelectedBackgroundView(const View::Ptr& v) {
    // The current selected or highlighted flag is passed so that a selected background set while
    // selected shows at once.
    backgrounds_.setSelectedBackground(*this, v, selected_ || highlighted_);
}

void CollectionViewCell::setSelected(bool s) {
    selected_ = s;
    // Both flags feed one show call, so the selected background stays up while either is set.
    backgrounds_.show(selected_ || highlighted_);
}

void CollectionViewCell::setHighlighted(bool h) {
    highlighted_ = h;
    backgrounds_.show(selected_ || highlighted_);
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
    backgrounds_.layout(bounds());
}

void CollectionViewCell::describeDetails(std::string& out) const {
    if (!reuseIdentifier().empty()) out += " reuse=" + reuseIdentifier();
    if (selected_) out += " selected";
}

// --- collection view

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    if (layout_->scrollDirection == CollectionViewScrollDirection::Vertical) setAlwaysBounceVertical(true);
    else setAlwaysBounceHorizontal(true);
    setBackgroundColor(Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setLayout(std::shared_ptr<CollectionViewFlowLayout> l) {
    if (!l) return;
    layout_ = std::move(l);
    // Before the first load nothing is computed; the first layoutSubviews reloads with the new
    // layout.
    if (loaded_) {
        computeGeometry();
        layoutVisible();
    }
}

void CollectionView::setBackgroundView(const View::Ptr& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    if (v) {
        // Inserted at index 0 so it sits behind the cells, which go in at index 1 while it exists.
        insertSubview(v, 0);
        v->setFrame(bounds());
    }
}

void CollectionView::registerCell(const std::string& identifier, CellFactory f) { factories_[identifier] = std::move(f); }

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    // The pool is tried first, then the registered factory; an unregistered identifier is logged
    // and gets a plain cell. The index path is not used.
    if (auto c = pool_.take(identifier)) return c;
    auto f = factories_.find(identifier);
    std::shared_ptr<CollectionViewCell> c;
    if (f != factories_.end()) c = f->second(identifier);
    else {
        base::log("CollectionView: no cell registered as " + identifier);
        c = std::make_shared<CollectionViewCell>();
    }
    // enqueue picks the pool by reuse identifier, so a dequeued cell goes back where it came from.
    if (c) c->setReuseIdentifier(identifier);
    return c;
}

void CollectionView::registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                               SupplementaryFactory f) {
    supplementaryFactories_[kind + "/" + identifier] = std::move(f);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const std::string& kind,
                                                                                         const std::string& identifier,
                                                                                         const IndexPath&) {
    // Pool and factories are keyed by kind and identifier joined by a slash. That joined key
    // becomes the view's reuse identifier, so computeGeometry can pool it again; the factory still
    // receives only the identifier.
    std::string key = kind + "/" + identifier;
    if (auto v = supplementaryPool_.take(key)) return v;
    auto f = supplementaryFactories_.find(key);
    std::shared_ptr<CollectionReusableView> v =
        f != supplementaryFactories_.end() ? f->second(identifier) : std::make_shared<CollectionReusableView>();
    if (v) v->setReuseIdentifier(key);
    return v;
}

void CollectionView::enqueue(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    // Selection and highlight are cleared before pooling so a reused cell starts plain;
    // layoutVisible sets selection again from selected_.
    cell->setSelected(false);
    cell->setHighlighted(false);
    pool_.put(cell->reuseIdentifier(), cell);
}

void CollectionView::computeGeometry() {
    // Header and footer views go back to their pool first, because each section asks the data
    // source for them again below.
    for (auto& s : sections_) {
        for (auto* v : {&s.headerView, &s.footerView}) {
            if (!*v) continue;
            (*v)->removeFromSuperview();
            supplementaryPool_.put((*v)->reuseIdentifier(), *v);
        }
    }
    sections_.clear();
    // Recorded so layoutSubviews can tell when a size change needs the flow run again.
    laidOutWidth_ = width();
    laidOutHeight_ = height();
    auto* ds = dataSource_.get();
    auto* dg = delegate_.get();
    const auto& L = *layout_;
    bool vertical = L.scrollDirection == CollectionViewScrollDirection::Vertical;
    // Running offset along the scroll direction: down the view when vertical, across it when
    // horizontal.
    double cross = 0;
    int n = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
    for (int s = 0; s < n; ++s) {
        SectionInfo info;
        // Each per-section value comes from the delegate when it gives one, otherwise from the
        // layout.
        EdgeInsets inset = dg ? dg->insetForSectionAtIndex(*this, s).value_or(L.sectionInset) : L.sectionInset;
        double lineSpacing = dg ? dg->minimumLineSpacingForSectionAtIndex(*this, s).value_or(L.minimumLineSpacing)
                                : L.minimumLineSpacing;
        double interitem = dg ? dg->minimumInteritemSpacingForSectionAtIndex(*this, s).value_or(L.minimumInteritemSpacing)
                              : L.minimumInteritemSpacing;
        Size hs = dg ? dg->referenceSizeForHeaderInSection(*this, s).value_or(L.headerReferenceSize) : L.headerReferenceSize;
        Size fs = dg ? dg->referenceSizeForFooterInSection(*this, s).value_or(L.footerReferenceSize) : L.footerReferenceSize;

        double headerThick = vertical ? hs.height : hs.width;
        info.header = vertical ? Rect{0, cross, width(), hs.height} : Rect{cross, 0, hs.width, height()};
        cross += headerThick;
        cross += vertical ? inset.top : inset.left;
        double lineStart = vertical ? inset.left : inset.top;
        // Room along a line: the view's width or height less the section's side insets.
        double extent = vertical ? width() - inset.left - inset.right : height() - inset.top - inset.bottom;

        int count = std::max(0, ds->numberOfItemsInSection(*this, s));
        std::vector<Size> sizes;
        for (int i = 0; i < count; ++i)
            sizes.push_back(dg ? dg->sizeForItemAtIndexPath(*this, {s, i}).value_or(L.itemSize) : L.itemSize);
        info.items.resize(size_t(count));
        auto along = [&](Size z) { return vertical ? z.width : z.height; };
        auto thick = [&](Size z) { return vertical ? z.height : z.width; };
        size_t i = 0;
        bool firstLine = true;
        // Lines are packed greedily. The first item always goes in, even if wider than the line,
        // and more follow while they fit with interitem spacing, allowing 1e-9 of slack. With an
        // extent of 300, items 100 wide and spacing 10, a third item would reach 320, so each line
        // holds two.
        while (i < sizes.size()) {
            size_t j = i;
            double used = 0;
            while (j < sizes.size()) {
                double add = (j == i ? 0 : interitem) + along(sizes[j]);
                if (j > i && used + add > extent + 1e-9) break;
                used += add;
                ++j;
            }
            // Line spacing goes between lines only, not before the first.
            if (!firstLine) cross += lineSpacing;
            firstLine = false;
            double lineThick = 0, total = 0;
            for (size_t k = i; k < j; ++k) lineThick = std::max(lineThick, thick(sizes[k])), total += along(sizes[k]);
            size_t cnt = j - i;
            // Lines of several items are spread to both edges; a lone item is centred.
            double gap = cnt > 1 ? std::max(interitem, (extent - total) / double(cnt - 1)) : 0;
            // Continuing the example, the gap is max(10, (300 - 200) / 1) = 100, putting items at
            // 0 and 200 past the left inset; a lone 100-wide item starts at (300 - 100) / 2 = 100.
            double pos = lineStart + (cnt == 1 ? std::max(0.0, (extent - total) / 2) : 0);
            for (size_t k = i; k < j; ++k) {
                double a = along(sizes[k]), t = thick(sizes[k]);
                double c = cross + (lineThick - t) / 2;
                info.items[k] = vertical ? Rect{pos, c, a, t} : Rect{c, pos, t, a};
                pos += a + gap;
            }
            cross += lineThick;
            i = j;
        }
        cross += vertical ? inset.bottom : inset.right;
        double footerThick = vertical ? fs.height : fs.width;
        info.footer = vertical ? Rect{0, cross, width(), fs.height} : Rect{cross, 0, fs.width, height()};
        cross += footerThick;
        // Supplementary views are requested only for a header or footer of non-zero size, using
        // row 0 of the section.
        if (headerThick > 0)
            info.headerView = ds->viewForSupplementaryElementOfKind(*this, CollectionElementKindSectionHeader, {s, 0});
        if (footerThick > 0)
            info.footerView = ds->viewForSupplementaryElementOfKind(*this, CollectionElementKindSectionFooter, {s, 0});
        sections_.push_back(std::move(info));
    }
    // The content size spans the view across and all sections along the scroll direction.
    setContentSize(vertical ? Size{width(), cross} : Size{cross, height()});
}

void CollectionView::layoutVisible() {
    // A nested call made while this pass runs returns at once, so visible_ is changed by one pass
    // at a time.
    if (inLayout_) return;
    inLayout_ = true;
    Rect vis = bounds();
    std::set<IndexPath> want;
    // A bounds of zero size wants no items, so every visible cell is pooled.
    if (vis.width() > 0 && vis.height() > 0)
        for (size_t s = 0; s < sections_.size(); ++s)
            for (size_t i = 0; i < sections_[s].items.size(); ++i)
                if (sections_[s].items[i].intersects(vis)) want.insert({int(s), int(i)});
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (want.count(it->first)) { ++it; continue; }
        enqueue(it->second);
        it = visible_.erase(it);
    }
    auto* ds = dataSource_.get();
    for (const auto& ip : want) {
        std::shared_ptr<CollectionViewCell> cell;
        auto it = visible_.find(ip);
        if (it != visible_.end()) cell = it->second;
        else {
            // Without a data source no new cells are made.
            if (!ds) break;
            cell = ds->cellForItemAtIndexPath(*this, ip);
            if (!cell) {
                base::log("CollectionView: no cell for item " + ip.describe());
                // A null cell is logged and not recorded, so the next pass asks for it again.
                continue;
            }
            visible_[ip] = cell;
            cell->setSelected(selected_.count(ip) != 0);
        }
        // Every wanted cell gets its frame on each pass, since the geometry may have been
        // recomputed.
        cell->setFrame(sections_[size_t(ip.section)].items[size_t(ip.row)]);
        if (cell->superview() != this) {
            // willDisplayCell fires only when the cell is newly added, not on every pass.
            insertSubview(cell, backgroundView_ ? 1 : 0);
            if (auto dg = delegate_.get()) dg->willDisplayCell(*this, *cell, ip);
        }
        cell->layoutIfNeeded();
    }
    // Header and footer views are placed for every section, whether or not they intersect the
    // bounds.
    for (auto& info : sections_) {
        if (info.headerView) {
            info.headerView->setFrame(info.header);
            if (info.headerView->superview() != this) addSubview(info.headerView);
        }
        if (info.footerView) {
            info.footerView->setFrame(info.footer);
            if (info.footerView->superview() != this) addSubview(info.footerView);
        }
    }
    if (backgroundView_) backgroundView_->setFrame(bounds());
    inLayout_ = false;
}

void CollectionView::reloadData() {
    // Ignored during a layout pass; otherwise every cell is pooled and selection is cleared before
    // the geometry is rebuilt.
    if (inLayout_) return;
    ++reloadCount_;
    loaded_ = true;
    for (auto& [ip, c] : visible_) enqueue(c);
    visible_.clear();
    selected_.clear();
    computeGeometry();
    layoutVisible();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& items) {
    // Nothing has been laid out yet, so a full reload does the work.
    if (!loaded_) return reloadData();
    computeGeometry();
    for (auto& ip : items) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        // Pooling the listed cells makes layoutVisible ask the data source for them anew.
        enqueue(it->second);
        visible_.erase(it);
    }
    for (auto it = visible_.begin(); it != visible_.end();) {
        // After recomputing, cells whose index path no longer exists are dropped too; selected_ is
        // left as it is.
        if (isValid(it->first)) { ++it; continue; }
        enqueue(it->second);
        it = visible_.erase(it);
    }
    layoutVisible();
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
    std::vector<IndexPath> items;
    // Only visible items are listed; items outside the bounds are fetched from the data source
    // when they appear.
    for (auto& [ip, c] : visible_)
        if (std::find(sections.begin(), sections.end(), ip.section) != sections.end()) items.push_back(ip);
    reloadItemsAtIndexPaths(items);
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    if (updates) updates();
    // Changes made in updates are shown by a full reload, which also clears selection; completion
    // is handed to View::animate with a 0.3 duration and an empty animation.
    reloadData();
    if (completion) View::animate(0.3, [] {}, std::move(completion));
}

int CollectionView::numberOfItemsInSection(int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return 0;
    return int(sections_[size_t(section)].items.size());
}

bool CollectionView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && size_t(ip.section) < sections_.size() && ip.row >= 0 &&
           ip.row < numberOfItemsInSection(ip.section);
}

Rect CollectionView::frameForItemAtIndexPath(const IndexPath& ip) const {
    return isValid(ip) ? sections_[size_t(ip.section)].items[size_t(ip.row)] : Rect{};
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) const {
    // Returns the first item whose frame contains the point, in section and row order.
    for (size_t s = 0; s < sections_.size(); ++s)
        for (size_t i = 0; i < sections_[s].items.size(); ++i)
            if (sections_[s].items[i].contains(p)) return IndexPath{int(s), int(i)};
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    return visible_.keyOf(cell);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) const {
    return visible_.at(ip);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    return visible_.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return visible_.keys();
}

View* CollectionView::supplementaryView(const std::string& kind, int section) const {
    if (section < 0 || size_t(section) >= sections_.size()) return nullptr;
    const auto& s = sections_[size_t(section)];
    // Any kind other than the header kind returns the footer view.
    return kind == CollectionElementKindSectionHeader ? s.headerView.get() : s.footerView.get();
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& ip, CollectionViewScrollPosition pos, bool animated) {
    // A scroll before the first load reloads first, so frames exist.
    if (!loaded_) reloadData();
    if (!isValid(ip)) {
        base::log("CollectionView: scroll to an item that does not exist " + ip.describe());
        return;
    }
    Rect r = frameForItemAtIndexPath(ip);
    Point o = contentOffset();
    // Only one axis of the offset changes. An item at y 500, 100 tall, centred vertically in a
    // view 400 tall gives 550 - 200 = 350 before clamping.
    switch (pos) {
    case CollectionViewScrollPosition::Top: o.y = r.minY(); break;
    case CollectionViewScrollPosition::CenteredVertically: o.y = r.midY() - height() / 2; break;
    case CollectionViewScrollPosition::Bottom: o.y = r.maxY() - height(); break;
    case CollectionViewScrollPosition::Left: o.x = r.minX(); break;
    case CollectionViewScrollPosition::CenteredHorizontally: o.x = r.midX() - width() / 2; break;
    case CollectionViewScrollPosition::Right: o.x = r.maxX() - width(); break;
    case CollectionViewScrollPosition::None: scrollRectToVisible(r, animated); return;
    }
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    o = {std::clamp(o.x, mn.x, mx.x), std::clamp(o.y, mn.y, mx.y)};
    setContentOffset(o, animated);
}

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& ip, bool animated,
                                           CollectionViewScrollPosition pos) {
    if (!ip || !isValid(*ip)) {
        // Iterates over a copy because deselectItemAtIndexPath erases from selected_; an absent or
        // invalid path clears the whole selection.
        for (auto& s : std::set<IndexPath>(selected_)) deselectItemAtIndexPath(s, animated);
        return;
    }
    // Single selection drops every other selected path before adding this one.
    if (!allowsMultipleSelection_)
        for (auto& s : std::set<IndexPath>(selected_))
            if (s != *ip) deselectItemAtIndexPath(s, animated);
    selected_.insert(*ip);
    if (auto c = cellForItemAtIndexPath(*ip)) c->setSelected(true);
    if (pos != CollectionViewScrollPosition::None) scrollToItemAtIndexPath(*ip, pos, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& ip, bool) {
    selected_.erase(ip);
    if (auto c = cellForItemAtIndexPath(ip)) c->setSelected(false);
}

void CollectionView::tapItemAtIndexPath(const IndexPath& ip) {
    if (!isValid(ip) || !allowsSelection_) return;
    auto* dg = delegate_.get();
    if (dg && !dg->shouldSelectItemAtIndexPath(*this, ip)) return;
    // The user-selection rule gets the selection set, the tapped path and the multiple-selection
    // flag. It also gets one callback that deselects and one that selects, each of which tells the
    // delegate.
    applyUserSelection<IndexPath>(
        selected_, ip, allowsMultipleSelection_,
        [this](const IndexPath& s) {
            deselectItemAtIndexPath(s, false);
            if (auto d = delegate_.get()) d->didDeselectItemAtIndexPath(*this, s);
        },
        [this](const IndexPath& s) {
            selected_.insert(s);
            if (auto c = cellForItemAtIndexPath(s)) c->setSelected(true);
            if (auto d = delegate_.get()) d->didSelectItemAtIndexPath(*this, s);
        });
}

void CollectionView::layoutSubviews() {
    if (!loaded_) {
        // The first layout loads the data, and that load lays out the cells itself.
        reloadData();
        return;
    }
    // A new size re-runs the flow; scrolling only moves cells in and out.
    if (width() != laidOutWidth_ || height() != laidOutHeight_) computeGeometry();
    layoutVisible();
}

void CollectionView::didChangeContentOffset() {
    if (loaded_) layoutVisible();
}

void CollectionView::highlightItem(const IndexPath& ip, bool on) {
    if (auto c = cellForItemAtIndexPath(ip)) c->setHighlighted(on);
}

void CollectionView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // Only the first touch counts; the hit index path is empty when the touch misses every item.
    touch_.began(indexPathForItemAtPoint(touches.front().locationIn(this)),
                 [this](const IndexPath& k, bool on) { highlightItem(k, on); });
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    touch_.ended(indexPathForItemAtPoint(touches.front().locationIn(this)),
                 [this](const IndexPath& k, bool on) { highlightItem(k, on); },
                 [this](const IndexPath& k) { tapItemAtIndexPath(k); });
}

void CollectionView::touchesCancelled(const std::vector<Touch>&) {
    touch_.cancelled([this](const IndexPath& k, bool on) { highlightItem(k, on); });
}

void CollectionView::describeDetails(std::string& out) const {
    ScrollView::describeDetails(out);
    int items = 0;
    for (auto& s : sections_) items += int(s.items.size());
    out += " sections=" + std::to_string(sections_.size()) + " items=" + std::to_string(items);
}

} // namespace ui
