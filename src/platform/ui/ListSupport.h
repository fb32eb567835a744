#pragma once
// Pieces the table and collection views share: reuse pools, the user's selection rules, and the touch that
// highlights a row or item and taps it on release.
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

template <class V>
class ReusePool {
public:
    // A parked view ready for reuse (prepareForReuse called), or null.
    std::shared_ptr<V> take(const std::string& id) {
        auto it = pool_.find(id);
        if (it == pool_.end() || it->second.empty()) return nullptr;
        auto v = it->second.back();
        it->second.pop_back();
        v->prepareForReuse();
        return v;
    }
    // Views without an identifier are not kept.
    void put(const std::string& id, std::shared_ptr<V> v) {
        if (!id.empty() && v) pool_[id].push_back(std::move(v));
    }

private:
    std::map<std::string, std::vector<std::shared_ptr<V>>> pool_;
};

// A user's tap on a row or item: with single selection the others are deselected first; with multiple
// selection a selected one is deselected instead.
template <class Key>
void applyUserSelection(std::set<Key>& selected, const Key& key, bool multiple,
                        const std::function<void(const Key&)>& deselect, const std::function<void(const Key&)>& select) {
    if (multiple && selected.count(key)) {
        deselect(key);
        return;
    }
    if (!multiple)
        for (auto& s : std::set<Key>(selected))
            if (s != key) deselect(s);
    select(key);
}

// Highlights what is under the touch while it is down; releasing on the same one taps it.
template <class Key>
class ListTouch {
public:
    void began(const std::optional<Key>& k, const std::function<void(const Key&, bool)>& highlight) {
        touched_ = k;
        if (k) highlight(*k, true);
    }
    void ended(const std::optional<Key>& now, const std::function<void(const Key&, bool)>& highlight,
               const std::function<void(const Key&)>& tap) {
        if (!touched_) return;
        Key k = *touched_;
        touched_.reset();
        highlight(k, false);
        if (now && *now == k) tap(k);
    }
    void cancelled(const std::function<void(const Key&, bool)>& highlight) {
        if (touched_) highlight(*touched_, false);
        touched_.reset();
    }

private:
    std::optional<Key> touched_;
};

// A cell's background and selected-background views: at the back of the cell, the selected one shown
// while the cell is selected or highlighted.
class CellBackgrounds {
public:
    View* background() const { return background_.get(); }
    View* selectedBackground() const { return selected_.get(); }
    void setBackground(View& cell, const View::Ptr& v) {
        if (background_) background_->removeFromSuperview();
        background_ = v;
        if (v) cell.insertSubview(v, 0);
        cell.setNeedsLayout();
    }
    void setSelectedBackground(View& cell, const View::Ptr& v, bool shown) {
        if (selected_) selected_->removeFromSuperview();
        selected_ = v;
        if (v) {
            cell.insertSubview(v, background_ ? 1 : 0);
            v->setHidden(!shown);
        }
        cell.setNeedsLayout();
    }
    void show(bool selectedOrHighlighted) {
        if (selected_) selected_->setHidden(!selectedOrHighlighted);
    }
    void layout(const Rect& bounds) {
        if (background_) background_->setFrame(bounds);
        if (selected_) selected_->setFrame(bounds);
    }

private:
    View::Ptr background_, selected_;
};

// The cells on screen, by index path.
template <class Key, class Cell>
class VisibleCells : public std::map<Key, std::shared_ptr<Cell>> {
public:
    std::shared_ptr<Cell> at(const Key& k) const {
        auto it = this->find(k);
        return it == this->end() ? nullptr : it->second;
    }
    std::optional<Key> keyOf(const Cell* cell) const {
        for (auto& [k, c] : *this)
            if (c.get() == cell) return k;
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Cell>> cells() const {
        std::vector<std::shared_ptr<Cell>> out;
        for (auto& [k, c] : *this) out.push_back(c);
        return out;
    }
    std::vector<Key> keys() const {
        std::vector<Key> out;
        for (auto& [k, c] : *this) out.push_back(k);
        return out;
    }
};

} // namespace ui
