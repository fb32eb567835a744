#pragma once
// A scroll view: content size, offset (its bounds origin) and insets, dragging by its own pan recognizer,
// paging, and the delegate's scroll calls. Moves settle at once; "animated" moves report their end on the
// run loop.
#include "platform/ui/View.h"
#include <memory>

namespace ui {

class ScrollView;
class PanGestureRecognizer;
class GestureRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& s) {}
    virtual void scrollViewWillBeginDragging(ScrollView& s) {}
    // `target` may be changed to move where the scroll settles.
    virtual void scrollViewWillEndDragging(ScrollView& s, Point velocity, Point* target) {}
    virtual void scrollViewDidEndDragging(ScrollView& s, bool decelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& s) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& s) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& s) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView& s) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& s) {}
    virtual View* viewForZoomingInScrollView(ScrollView& s) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView& s) {}
};

// A part of a scroll view that follows the user's drags on it, whatever delegate the scroll view has (a
// pull-to-refresh header): a direct subview that also derives from this.
class ScrollDragFollower {
public:
    virtual ~ScrollDragFollower() = default;
    // The content moved under the finger.
    virtual void scrollViewDidDrag(ScrollView& s) {}
    // The finger lifted, before the content settles.
    virtual void scrollViewDidEndDragging(ScrollView& s) {}
};

class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size s);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point p);
    // Animated moves set the offset at once and report didEndScrollingAnimation after the animation time.
    void setContentOffset(Point p, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets e) { contentInset_ = e; }
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets e) { indicatorInsets_ = e; }
    // The offsets the content can rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    void scrollRectToVisible(const Rect& r, bool animated);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool e);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool e) { pagingEnabled_ = e; }
    bool bounces() const { return bounces_; }
    void setBounces(bool b) { bounces_ = b; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool s) { showsVertical_ = s; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool s) { showsHorizontal_ = s; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool s) { scrollsToTop_ = s; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool d) { delaysContentTouches_ = d; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool c) { canCancelContentTouches_ = c; }
    double minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(double z) { minZoom_ = z; }
    double maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(double z) { maxZoom_ = z; }
    double zoomScale() const { return zoom_; }
    void setZoomScale(double z);

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return false; }
    bool isTracking() const { return dragging_; }

    // The delegate. Table and collection views answer their own delegate here.
    void setDelegate(Weak<ScrollViewDelegate> d) { scrollDelegate_ = d; }
    virtual ScrollViewDelegate* scrollDelegate() const { return scrollDelegate_.get(); }

    PanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }
    // The status bar tap.
    void scrollToTop();

    void setBounds(const Rect& b) override;
    // Our own pan starts only along an axis that can scroll, so an outer scroll view gets the others.
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;
    void describeDetails(std::string& out) const override;

protected:
    // Called after every offset change (table and collection views lay out their cells here).
    virtual void didChangeContentOffset() {}

private:
    void handlePan(GestureRecognizer& g);
    void tellDragFollowers(void (ScrollDragFollower::*call)(ScrollView&));
    Point clampOffset(Point p) const;
    Point pageTarget(Point current, Point velocity) const;
    void setOffsetInternal(Point p);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    Size contentSize_;
    EdgeInsets contentInset_, indicatorInsets_;
    bool scrollEnabled_ = true, pagingEnabled_ = false, bounces_ = true;
    bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true, showsHorizontal_ = true, scrollsToTop_ = true;
    bool delaysContentTouches_ = true, canCancelContentTouches_ = true;
    bool dragging_ = false;
    double minZoom_ = 1, maxZoom_ = 1, zoom_ = 1;
    Point dragStart_;
    Weak<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
};

} // namespace ui
