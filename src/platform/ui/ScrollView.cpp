/*
 * The content offset is the bounds origin. setOffsetInternal and setBounds both call
 * didChangeContentOffset, and they tell the delegate scrollViewDidScroll only when the origin
 * really moved. The view's own pan recognizer drives drags through handlePan, which informs
 * subviews that follow drags. On release it picks a resting target, a page when paging is on, and
 * the delegate may change that target. Every move settles at once; an animated setContentOffset
 * only defers its end report to a run-loop timer.
 */
#include "platform/ui/ScrollView.h"
#include "platform/ui/GestureRecognizer.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ui {

static constexpr double kScrollAnimation = 0.3;

ScrollView::ScrollView() : ScrollView(Rect{}) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<PanGestureRecognizer>();
    pan_->addTarget(this, &ScrollView::handlePan);
    addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size s) {
    contentSize_ = s;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// This is the furthest resting offset, and it is never below the minimum. Example: content height
// 1000, bottom inset 50 and view height 600 give a maximum y of 450. Content shorter than the view
// gives the minimum, which is minus the top inset.
Point ScrollView::maximumContentOffset() const {
    Point mn = minimumContentOffset();
    return {std::max(mn.x, contentSize_.width + contentInset_.right - width()),
            std::max(mn.y, contentSize_.height + contentInset_.bottom - height())};
}

Point ScrollView::clampOffset(Point p) const {
    Point mn = minimumContentOffset(), mx = maximumContentOffset();
    return {std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y)};
}

// Calls View::setBounds directly and skips this class's override, so each move notifies once. An
// unchanged origin notifies nothing.
void ScrollView::setOffsetInternal(Point p) {
    Rect b = bounds();
    if (b.origin == p) return;
    b.origin = p;
    View::setBounds(b);
    didChangeContentOffset();
    if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setBounds(const Rect& b) {
    Point old = bounds().origin;
    View::setBounds(b);
    if (!(old == b.origin)) {
        didChangeContentOffset();
        if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
    } else {
        didChangeContentOffset();
    }
}

void ScrollView::setContentOffset(Point p) { setOffsetInternal(p); }

void ScrollView::setContentOffset(Point p, bool animated) {
    bool moved = !(p == contentOffset());
    setOffsetInternal(p);
    if (!animated || !moved) return;
    auto alive = lifeToken();
    base::Timer::scheduled(kScrollAnimation, false, [this, alive](base::Timer&) {
        if (alive.expired()) return;
        if (auto d = scrollDelegate()) d->scrollViewDidEndScrollingAnimation(*this);
    });
}

// Moves only as far as needed, far edge first, so a rect taller than the view ends with its top
// showing. Example: offset y 0, height 600 and a rect from y 700 to 800 give y 200.
void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Point o = contentOffset();
    if (r.maxX() > o.x + width()) o.x = r.maxX() - width();
    if (r.minX() < o.x) o.x = r.minX();
    if (r.maxY() > o.y + height()) o.y = r.maxY() - height();
    if (r.minY() < o.y) o.y = r.minY();
    setContentOffset(clampOffset(o), animated);
}

void ScrollView::setScrollEnabled(bool e) {
    scrollEnabled_ = e;
    pan_->setEnabled(e);
}

void ScrollView::setZoomScale(double z) {
    zoom_ = std::clamp(z, minZoom_, maxZoom_);
    if (auto d = scrollDelegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::scrollToTop() {
    if (!scrollsToTop_) return;
    auto d = scrollDelegate();
    if (d && !d->scrollViewShouldScrollToTop(*this)) return;
    setContentOffset({contentOffset().x, minimumContentOffset().y});
    if (d) d->scrollViewDidScrollToTop(*this);
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right > width();
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom > height();
}

// Snaps each axis to a multiple of the view size: positive velocity rounds up, negative rounds
// down, and zero rounds to nearest. The 1e-9 keeps an offset that already sits on a boundary
// there. Example: width 320, x 400 and velocity 0.5 give page 2, x 640, before clamping.
Point ScrollView::pageTarget(Point cur, Point velocity) const {
    auto snap = [](double offset, double start, double page, double v) {
        if (page <= 0) return offset;
        double rel = (offset) / page;
        double idx = v > 0 ? std::ceil(rel - 1e-9) : v < 0 ? std::floor(rel + 1e-9) : std::round(rel);
        return idx * page;
    };
    return clampOffset({snap(cur.x, dragStart_.x, width(), velocity.x), snap(cur.y, dragStart_.y, height(), velocity.y)});
}

// Each report sets the offset to dragStart_ minus the total translation, so an axis that cannot
// scroll keeps its start value. With bounces_ off the offset is clamped during the drag; with it
// on, clamping waits for release.
void ScrollView::handlePan(GestureRecognizer& g) {
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    auto d = scrollDelegate();
    switch (pan.state()) {
    case GestureState::Began:
        dragging_ = true;
        dragStart_ = contentOffset();
        if (d) d->scrollViewWillBeginDragging(*this);
        // Began also moves the content, just as a Changed report would.
        [[fallthrough]];
    case GestureState::Changed: {
        Point t = pan.translationInView(this);
        Point o = dragStart_;
        if (canScrollHorizontally()) o.x -= t.x;
        if (canScrollVertically()) o.y -= t.y;
        if (!bounces_) o = clampOffset(o);
        setOffsetInternal(o);
        tellDragFollowers(&ScrollDragFollower::scrollViewDidDrag);
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        dragging_ = false;
        tellDragFollowers(&ScrollDragFollower::scrollViewDidEndDragging);
        Point velocity = pan.velocityInView(this);
        // The platform reports velocity in points per millisecond here.
        Point v{-velocity.x / 1000, -velocity.y / 1000};
        // Without paging the target is the clamped offset, so a drag past an edge settles back
        // inside. Decelerate only means the target differs from the current offset; the move is
        // immediate and its end is reported at once.
        Point target = pagingEnabled_ ? pageTarget(contentOffset(), v) : clampOffset(contentOffset());
        if (d) d->scrollViewWillEndDragging(*this, v, &target);
        bool decelerate = !(target == contentOffset());
        if (d) d->scrollViewDidEndDragging(*this, decelerate);
        if (decelerate) {
            if (d) d->scrollViewWillBeginDecelerating(*this);
            setOffsetInternal(target);
            if (auto d2 = scrollDelegate()) d2->scrollViewDidEndDecelerating(*this);
        }
        break;
    }
    default:
        break;
    }
}

void ScrollView::tellDragFollowers(void (ScrollDragFollower::*call)(ScrollView&)) {
    const std::vector<Ptr> parts = subviews();  // a follower may change them
    for (const auto& v : parts)
        if (auto* follower = dynamic_cast<ScrollDragFollower*>(v.get())) (follower->*call)(*this);
}

// Only our own pan is filtered. It begins along its dominant axis, and a tie between x and y
// counts as vertical.
bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    if (&g != pan_.get()) return true;
    if (!scrollEnabled_) return false;
    Point t = pan_->translationInView(this);
    return std::fabs(t.x) > std::fabs(t.y) ? canScrollHorizontally() : canScrollVertically();
}

void ScrollView::describeDetails(std::string& out) const {
    out += " contentOffset=" + toString(contentOffset()) + " contentSize=" + toString(contentSize_);
}

} // namespace ui
