/*
 * Declares a banner carousel view that keeps its URLs, captions and styling as plain fields and
 * draws them in layoutSubviews, plus a delegate interface for selection. Style setters only store
 * the value and mark the view for layout, so their effect appears at the next layout pass. The
 * content, interval and auto-scroll setters also rebuild the scroll timer.
 */
#pragma once
// An auto-scrolling banner carousel: one picture per banner (from a URL, with a placeholder),
// optional captions on a bar over the picture's bottom, page dots, and a selection callback.
// Scrolling runs on a run-loop timer in an endless loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace base { class Timer; }

namespace kits {

class BannerCarousel;

class BannerCarouselDelegate {
public:
    virtual ~BannerCarouselDelegate() = default;
    // The default does nothing, so a delegate overrides only what it needs.
    virtual void didSelectItemAtIndex(BannerCarousel&, long index) {}
};

enum class PageDotsAlignment { Center, Right };

class BannerCarousel : public ui::View {
public:
    // The placeholder is shown while the URL list is empty and is handed to the image cache along
    // with each URL.
    BannerCarousel(const ui::Rect& frame, ui::Weak<BannerCarouselDelegate> delegate,
                   const ui::Image& placeholder = {});
    ~BannerCarousel() override;

    void setImageURLStringsGroup(std::vector<std::string> urls);
    const std::vector<std::string>& imageURLStringsGroup() const { return urls_; }
    void setTitlesGroup(std::vector<std::string> titles);
    const std::vector<std::string>& titlesGroup() const { return titles_; }
    void setDelegate(ui::Weak<BannerCarouselDelegate> d) { delegate_ = d; }
    // Called after the delegate on each tap, with the current index.
    void setClickItemOperationBlock(std::function<void(long)> fn) { clickBlock_ = std::move(fn); }

    double autoScrollTimeInterval() const { return interval_; }
    void setAutoScrollTimeInterval(double s);
    bool autoScroll() const { return autoScroll_; }
    void setAutoScroll(bool a);

    // Page dots.
    PageDotsAlignment pageControlAliment() const { return dotsAlignment_; }
    void setPageControlAliment(PageDotsAlignment a) { dotsAlignment_ = a; setNeedsLayout(); }
    void setPageControlRightOffset(double o) { dotsRight_ = o; setNeedsLayout(); }
    void setPageControlBottomOffset(double o) { dotsBottom_ = o; setNeedsLayout(); }
    void setCurrentPageDotColor(const ui::Color& c) { dotColorCurrent_ = c; setNeedsLayout(); }
    void setPageDotColor(const ui::Color& c) { dotColor_ = c; setNeedsLayout(); }
    const ui::Color& currentPageDotColor() const { return dotColorCurrent_; }
    const ui::Color& pageDotColor() const { return dotColor_; }
    // On by default: with a single banner the dots are hidden.
    void setHidesForSinglePage(bool h) { hidesForSinglePage_ = h; setNeedsLayout(); }
    // False with no banners at all, whatever the single-page setting.
    bool pageDotsVisible() const;

    // Caption bar.
    void setTitleLabelHeight(double h) { titleHeight_ = h; setNeedsLayout(); }
    void setTitleLabelTextColor(const ui::Color& c) { titleColor_ = c; setNeedsLayout(); }
    void setTitleLabelTextFont(const ui::Font& f) { titleFont_ = f; setNeedsLayout(); }
    void setTitleLabelBackgroundColor(const ui::Color& c) { titleBackground_ = c; setNeedsLayout(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }

    long currentIndex() const { return index_; }
    // Ignores indices outside the URL list; a valid jump restarts the auto-scroll interval.
    void scrollToIndex(long index);
    // A tap on the banner shown.
    void selectCurrent();

    void layoutSubviews() override;
    void describeDetails(std::string& out) const override;

private:
    void restartTimer();
    void showCurrent();
    std::vector<std::string> urls_, titles_;
    ui::Image placeholder_;
    ui::Weak<BannerCarouselDelegate> delegate_;
    std::function<void(long)> clickBlock_;
    // Period given to the run-loop timer; zero or less turns scrolling off, as do fewer than two
    // banners.
    double interval_ = 2.0;
    bool autoScroll_ = true;
    // 0 for an empty list, otherwise a valid position in urls_.
    long index_ = 0;
    PageDotsAlignment dotsAlignment_ = PageDotsAlignment::Center;
    double dotsRight_ = 0, dotsBottom_ = 0;
    ui::Color dotColorCurrent_ = ui::Color::white(), dotColor_ = ui::Color::lightGray();
    bool hidesForSinglePage_ = true;
    double titleHeight_ = 30;
    ui::Color titleColor_ = ui::Color::white();
    ui::Font titleFont_ = ui::Font::system(14);
    ui::Color titleBackground_ = ui::Color::rgb(0, 0, 0, 0.5);
    // Created once in the constructor; layout only moves and restyles these.
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::View> dots_;
    // Null when auto-scroll is not running; the destructor invalidates it.
    std::shared_ptr<base::Timer> timer_;
};

} // namespace kits
