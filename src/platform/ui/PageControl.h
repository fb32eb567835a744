/*
 * Declares the page-dot control. The page count and current page go through setters that clamp
 * them, the tint colours are plain stored values, and sizeForNumberOfPages derives a width from
 * the page count alone.
 */
#pragma once
// Page dots: a tap on the left or right half moves one page and sends value-changed.
#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool h);
    const Color& pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const Color& c) { tint_ = c; }
    const Color& currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const Color& c) { currentTint_ = c; }
    // Each page adds 16 points, less a 9-point trailing gap: 3 pages give 16*3-9 = 39 wide and 37
    // high, and no pages give zero width.
    Size sizeForNumberOfPages(int n) const { return {n > 0 ? 16.0 * n - 9 : 0, 37}; }

    void touchesEnded(const std::vector<Touch>& touches) override;
    void describeDetails(std::string& out) const override;

private:
    void updateHidden();
    int pages_ = 0, current_ = 0;
    bool hidesForSinglePage_ = false;
    Color tint_ = Color::white().withAlpha(0.2), currentTint_ = Color::white();
};

} // namespace ui
