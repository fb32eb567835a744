/*
 * Shows one banner at a time: index_ picks the URL loaded into the single image view. Every change
 * of index goes through showCurrent, which loads the picture and forces an immediate layout so the
 * caption and dots follow. A repeating run-loop timer advances the index with wrap-around and is
 * rebuilt whenever the URLs, interval, auto-scroll flag or position change. Taps reach the
 * delegate first, then the click block.
 */
#include "platform/kits/BannerCarousel.h"

#include "platform/base/RunLoop.h"
#include "platform/kits/ImageCache.h"
#include "platform/ui/GestureRecognizer.h"

namespace kits {

namespace {
// Page-dot diameter and the gap between neighbouring dots.
constexpr double kDot = 7, kDotGap = 8;
}

BannerCarousel::BannerCarousel(const ui::Rect& frame, ui::Weak<BannerCarouselDelegate> delegate,
                               const ui::Image& placeholder)
    : ui::View(frame), placeholder_(placeholder), delegate_(delegate) {
    setClipsToBounds(true);
    imageView_ = ui::View::make<ui::ImageView>(bounds());
    imageView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    imageView_->setImage(placeholder);
    addSubview(imageView_);
    titleLabel_ = ui::View::make<ui::Label>();
    addSubview(titleLabel_);
    dots_ = ui::View::make<ui::View>();
    dots_->setBackgroundColor(ui::Color::clear());
    dots_->setUserInteractionEnabled(false);
    addSubview(dots_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(this, &BannerCarousel::selectCurrent);
    addGestureRecognizer(tap);
}

BannerCarousel::~BannerCarousel() {
    if (timer_) timer_->invalidate();
}

void BannerCarousel::setImageURLStringsGroup(std::vector<std::string> urls) {
    urls_ = std::move(urls);
    // A new list always starts over at the first banner, so index_ stays in range however short
    // the list is.
    index_ = 0;
    showCurrent();
    restartTimer();
}

// Titles need not match the URLs in count: banners past the last title show no caption.
void BannerCarousel::setTitlesGroup(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    showCurrent();
}

void BannerCarousel::setAutoScrollTimeInterval(double s) {
    interval_ = s;
    restartTimer();
}

void BannerCarousel::setAutoScroll(bool a) {
    autoScroll_ = a;
    restartTimer();
}

void BannerCarousel::restartTimer() {
    // Cancelling first keeps at most one timer running, and each restart gives a full interval
    // before the next advance.
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (!autoScroll_ || urls_.size() < 2 || interval_ <= 0) return;
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    timer_ = base::Timer::scheduled(interval_, true, [this, weak](base::Timer&) {
        // Ticks do nothing once the view is gone; with 3 banners the index runs 0, 1, 2, 0.
        if (!weak.lock() || urls_.empty()) return;
        index_ = (index_ + 1) % static_cast<long>(urls_.size());
        showCurrent();
    });
}

void BannerCarousel::scrollToIndex(long index) {
    // Empty lists and out-of-range indices are ignored and leave the timer as it was.
    if (urls_.empty() || index < 0 || index >= static_cast<long>(urls_.size())) return;
    index_ = index;
    showCurrent();
    restartTimer();
}

void BannerCarousel::selectCurrent() {
    if (urls_.empty()) return;
    // Keeps the view alive while the delegate and block run, since either may remove it.
    auto keep = shared_from_this();
    if (auto* d = delegate_.get()) d->didSelectItemAtIndex(*this, index_);
    if (clickBlock_) clickBlock_(index_);
}

void BannerCarousel::showCurrent() {
    if (urls_.empty()) {
        imageView_->setImage(placeholder_);
    } else {
        ImageCache::setImageWithURL(*imageView_, urls_[static_cast<size_t>(index_)], placeholder_);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

bool BannerCarousel::pageDotsVisible() const { return !(hidesForSinglePage_ && urls_.size() <= 1) && !urls_.empty(); }

void BannerCarousel::layoutSubviews() {
    imageView_->setFrame(bounds());
    // An index past the last title gives an empty caption, which hides the bar; a shown title gets
    // three leading spaces.
    std::string title = index_ < static_cast<long>(titles_.size()) ? titles_[static_cast<size_t>(index_)] : "";
    titleLabel_->setHidden(title.empty());
    titleLabel_->setText(title.empty() ? "" : "   " + title);
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_);
    titleLabel_->setBackgroundColor(titleBackground_);
    titleLabel_->setFrame(ui::Rect(0, height() - titleHeight_, width(), titleHeight_));

    // Dots are rebuilt on every layout, one per banner, the current one in its own colour.
    dots_->removeAllSubviews();
    dots_->setHidden(!pageDotsVisible());
    double n = static_cast<double>(urls_.size());
    // E.g. 3 banners: 3*7 + 2*8 = 37 wide; right-aligned, the row ends 10 + dotsRight_ from the
    // right edge, otherwise it is centred, and its top sits 17 + dotsBottom_ above the bottom.
    double w = n * kDot + (n > 0 ? (n - 1) * kDotGap : 0);
    double x = dotsAlignment_ == PageDotsAlignment::Right ? width() - w - 10 - dotsRight_ : (width() - w) / 2;
    dots_->setFrame(ui::Rect(x, height() - 10 - kDot - dotsBottom_, w, kDot));
    for (size_t i = 0; i < urls_.size(); ++i) {
        auto dot = ui::View::make<ui::View>(ui::Rect(static_cast<double>(i) * (kDot + kDotGap), 0, kDot, kDot));
        dot->layer().cornerRadius = kDot / 2;
        dot->setBackgroundColor(static_cast<long>(i) == index_ ? dotColorCurrent_ : dotColor_);
        dots_->addSubview(dot);
    }
}

void BannerCarousel::describeDetails(std::string& out) const {
    out += " banners=" + std::to_string(urls_.size()) + " index=" + std::to_string(index_);
}

} // namespace kits
