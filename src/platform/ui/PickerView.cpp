/*
 * Keeps one selected row per component, asking the data source for the counts on every call and
 * clamping selections to them. Selecting by code is silent, while pickRow also tells the delegate
 * the row actually kept.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

namespace ui {

PickerView::PickerView() : View(Rect{0, 0, 320, 216}) {}
PickerView::PickerView(const Rect& frame) : View(frame) {}

int PickerView::numberOfComponents() const {
    auto* d = dataSource_.get();
    // The data source takes a non-const picker, hence the const_cast. A negative count reads as 0,
    // and no data source means no components.
    return d ? std::max(0, d->numberOfComponentsInPickerView(const_cast<PickerView&>(*this))) : 0;
}

int PickerView::numberOfRowsInComponent(int c) const {
    auto* d = dataSource_.get();
    if (!d || c < 0 || c >= numberOfComponents()) return 0;
    return std::max(0, d->numberOfRowsInComponent(const_cast<PickerView&>(*this), c));
}

void PickerView::reloadAllComponents() {
    int n = numberOfComponents();
    // Resizing keeps the existing selections and starts new components at row 0, and
    // reloadComponent then clamps each one to its current row count.
    selected_.resize(size_t(n), 0);
    for (int c = 0; c < n; ++c) reloadComponent(c);
}

void PickerView::reloadComponent(int c) {
    if (c < 0 || c >= numberOfComponents()) return;
    if (selected_.size() <= size_t(c)) selected_.resize(size_t(c) + 1, 0);
    int rows = numberOfRowsInComponent(c);
    // A component with no rows holds 0; with 5 rows, a stored selection of 7 becomes 4.
    selected_[size_t(c)] = rows == 0 ? 0 : std::clamp(selected_[size_t(c)], 0, rows - 1);
}

void PickerView::selectRow(int row, int c, bool) {
    if (c < 0 || c >= numberOfComponents()) return;
    if (selected_.size() <= size_t(c)) selected_.resize(size_t(c) + 1, 0);
    int rows = numberOfRowsInComponent(c);
    selected_[size_t(c)] = rows == 0 ? 0 : std::clamp(row, 0, rows - 1);
}

int PickerView::selectedRowInComponent(int c) const {
    // Before any reload the vector may be short: a component the data source knows reads 0, and
    // one outside it reads -1.
    if (c < 0 || size_t(c) >= selected_.size()) return c >= 0 && c < numberOfComponents() ? 0 : -1;
    return selected_[size_t(c)];
}

std::string PickerView::titleForRow(int row, int c) const {
    auto* d = delegate_.get();
    if (!d) return {};
    return d->titleForRow(const_cast<PickerView&>(*this), row, c).value_or("");
}

void PickerView::pickRow(int row, int c) {
    int rows = numberOfRowsInComponent(c);
    if (rows == 0) return;
    selectRow(row, c);
    // Reports the clamped row, not the requested one: picking row 9 of 5 rows reports 4.
    if (auto* d = delegate_.get()) d->didSelectRow(*this, selected_[size_t(c)], c);
}

void PickerView::describeDetails(std::string& out) const {
    for (size_t c = 0; c < selected_.size(); ++c) out += " [" + std::to_string(c) + "]=" + std::to_string(selected_[c]);
}

} // namespace ui
