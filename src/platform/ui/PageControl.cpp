/*
 * Keeps the page count and current page in range. With hidesForSinglePage, the control hides at
 * zero or one page, and a tap inside its bounds steps one page and sends value-changed.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    // For zero pages the upper bound is max(0, -1) = 0, so current stays 0 rather than -1.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    updateHidden();
}

void PageControl::setCurrentPage(int p) { current_ = std::clamp(p, 0, std::max(0, pages_ - 1)); }

void PageControl::setHidesForSinglePage(bool h) {
    hidesForSinglePage_ = h;
    updateHidden();
}

void PageControl::updateHidden() {
    if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    if (!isEnabled() || touches.empty() || pages_ == 0) return;
    Point p = touches.front().locationIn(this);
    if (!bounds().contains(p)) return;
    // On the last of 3 pages, index 2, a right-half tap clamps 3 back to 2 and sends nothing.
    int next = std::clamp(current_ + (p.x < width() / 2 ? -1 : 1), 0, pages_ - 1);
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::describeDetails(std::string& out) const {
    out += " page=" + std::to_string(current_) + "/" + std::to_string(pages_);
}

} // namespace ui
