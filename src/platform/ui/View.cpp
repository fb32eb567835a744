/*
 * Implements the view tree: geometry is kept as bounds, center and transform, with the frame
 * derived from them; subviews live in an ordered list of shared pointers whose version counter
 * lets callers notice changes made by callbacks. Layout requests are coalesced into one run-loop
 * pass per root, which lays out, draws and recurses. Animation blocks apply their changes at once,
 * record which frames moved so hit testing ignores them until the animation's end time, and
 * schedule completions on timers. Layer animations are kept in a keyed list that is pruned of
 * finished entries whenever it is read.
 */
#include "platform/ui/View.h"
#include "platform/ui/GestureRecognizer.h"

#include "platform/base/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ui {

// --- frames moving under an animation take no touches until it ends (the animation did not ask to)

namespace {
// While an animation block runs: the run-loop time its changes settle; negative outside one.
double gFrameAnimationEnd = -1;
// Per view, the latest run-loop time a touch-blocking animation of its frame ends; entries are
// dropped when found expired or when the view is destroyed.
std::unordered_map<const View*, double> gFrameAnimationEnds;

// Does nothing outside a touch-blocking animation block; operator[] starts a new entry at 0, so
// max keeps the later of the stored and current end times when a frame changes in several blocks.
void noteFrameAnimation(const View* v) {
    if (gFrameAnimationEnd < 0) return;
    double& end = gFrameAnimationEnds[v];
    end = std::max(end, gFrameAnimationEnd);
}

// Erases an expired entry on lookup so the map does not keep views whose animations are over.
bool frameIsAnimating(const View* v) {
    auto it = gFrameAnimationEnds.find(v);
    if (it == gFrameAnimationEnds.end()) return false;
    if (base::RunLoop::main().now() < it->second) return true;
    gFrameAnimationEnds.erase(it);
    return false;
}
} // namespace

// --- Layer

bool LayerAnimation::isRunning(double now) const {
    // Non-removed and infinitely repeating animations count as running forever; otherwise the end
    // is beginTime + duration × max(1, repeatCount), e.g. begin 10, duration 2, repeatCount 3 runs
    // until 16, and repeatCount 0 or 0.5 counts as one pass, ending at 12.
    if (!removedOnCompletion || std::isinf(repeatCount)) return true;
    return now < beginTime + duration * std::max(1.0, repeatCount);
}

double LayerAnimation::valueAtFraction(double f) const {
    f = std::clamp(f, 0.0, 1.0);
    if (values.empty()) return fromValue + (toValue - fromValue) * f;
    // The single-value case also keeps timeOf from dividing by values.size() - 1 = 0.
    if (values.size() == 1) return values.front();
    auto timeOf = [&](size_t i) {
        // Key times are used only when there is one for each value; otherwise times are spread
        // evenly, e.g. three values sit at 0, 0.5 and 1.
        if (keyTimes.size() == values.size()) return keyTimes[i];
        return double(i) / double(values.size() - 1);
    };
    // Before the first key time the first value holds.
    if (f <= timeOf(0)) return values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        double t0 = timeOf(i - 1), t1 = timeOf(i);
        if (f <= t1) {
            // A key time not after the previous one makes a zero or negative span, so the later
            // value is taken instead of dividing by it.
            if (t1 <= t0) return values[i];
            // Linear in the segment: values {0, 10, 20} at f = 0.75 gives t0 = 0.5, t1 = 1, 10 +
            // 10 × 0.25 / 0.5 = 15.
            return values[i - 1] + (values[i] - values[i - 1]) * (f - t0) / (t1 - t0);
        }
    }
    // Reached when the last key time is below 1 and f is past it.
    return values.back();
}

void Layer::addAnimation(const LayerAnimation& a, const std::string& key) {
    // Adding under an existing key replaces that animation, and beginTime is stamped with the
    // current run-loop time whatever the caller set.
    removeAnimation(key);
    animations.emplace_back(key, a);
    animations.back().second.beginTime = base::RunLoop::main().now();
}

std::vector<std::string> Layer::animationKeys() {
    double now = base::RunLoop::main().now();
    // Finished animations are pruned before listing, so the keys come out in the order added,
    // finished ones excluded.
    std::erase_if(animations, [&](const auto& p) { return !p.second.isRunning(now); });
    std::vector<std::string> out;
    for (auto& [k, a] : animations) out.push_back(k);
    return out;
}

void Layer::removeAnimation(const std::string& key) {
    std::erase_if(animations, [&](const auto& p) { return p.first == key; });
}

const LayerAnimation* Layer::animation(const std::string& key) {
    double now = base::RunLoop::main().now();
    // The returned pointer points into the animations vector and is invalidated by the next add,
    // remove or prune.
    std::erase_if(animations, [&](const auto& p) { return !p.second.isRunning(now); });
    for (auto& [k, a] : animations)
        if (k == key) return &a;
    return nullptr;
}

// --- View

View::View() = default;

View::View(const Rect& frame) {
    // The bounds origin starts at zero and the transform is the identity, so the frame reads back
    // as given.
    bounds_ = {0, 0, frame.size.width, frame.size.height};
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
}

View::~View() {
    // Drops the animation entry so a later view at the same address does not inherit it; subviews
    // may outlive this view through other owners, so their back pointers are cleared.
    gFrameAnimationEnds.erase(this);
    for (auto& s : subviews_) s->superview_ = nullptr;
    for (auto& g : gestures_) g->attachTo(nullptr);
}

Rect View::transformedFrame() const {
    Rect local{-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height};
    // The bounds box is centred on the origin, transformed, then moved to the center, so the
    // transform pivots about the view's middle.
    return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& f) {
    // Counts every call, even unchanged ones; an animation is noted only when the standardized
    // frame differs from the current one.
    ++frameSets_;
    if (gFrameAnimationEnd >= 0 && !(f.standardized() == frame())) noteFrameAnimation(this);
    Size old = bounds_.size;
    Point oldCenter = center_;
    Rect s = f.standardized();
    center_ = {s.midX(), s.midY()};
    if (identity_) bounds_.size = s.size;
    else {
        // Keep the transformed box the requested size.
        Rect unit = transform_.apply(Rect{0, 0, bounds_.size.width, bounds_.size.height});
        // Scales the untransformed bounds so the transformed box matches the request, e.g. a 2×
        // scale with bounds 50×50 gives a 100×100 box; asking for 200×100 gives sx = 2, sy = 1 and
        // bounds 100×50. An empty box keeps factor 1 to avoid dividing by zero.
        double sx = unit.width() > 0 ? s.width() / unit.width() : 1, sy = unit.height() > 0 ? s.height() / unit.height() : 1;
        bounds_.size = {bounds_.size.width * sx, bounds_.size.height * sy};
    }
    if (!(oldCenter == center_) || !(old == bounds_.size)) noteFrameChange();
    // Subviews are autoresized against the old size before layout is requested, so their margins
    // are measured in the old geometry.
    if (!(old == bounds_.size)) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& b) {
    ++frameSets_;
    Size old = bounds_.size;
    bounds_ = b;
    // Only a size change notifies the superview or relayouts; moving the bounds origin alone does
    // neither and is not noted as an animated frame change.
    if (!(old == bounds_.size)) noteFrameChange();
    if (!(old == bounds_.size)) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setCenter(Point c) {
    ++frameSets_;
    if (!(c == center_)) {
        // noteFrameAnimation returns at once outside an animation block, so a plain center change
        // only counts as a frame change.
        noteFrameAnimation(this);
        noteFrameChange();
    }
    center_ = c;
}

void View::setTransform(const AffineTransform& t) {
    ++frameSets_;
    // A transform change is counted but neither resizes subviews, requests layout nor blocks
    // touches under an animation.
    if (!(t == transform_)) noteFrameChange();
    transform_ = t;
    identity_ = t.isIdentity();
}

void View::setOrigin(Point p) {
    Rect f = frame();
    // Goes through setFrame so animation noting, change counting and autoresizing apply; the size
    // is kept.
    setFrame({p, f.size});
}

void View::setSize(Size s) {
    Rect f = frame();
    setFrame({f.origin, s});
}

void View::setHidden(bool h) { hidden_ = h; }
// Clamped to 0..1; values at or below 0.01 make the view invisible to isVisibleInTree and hitTest.
void View::setAlpha(double a) { alpha_ = std::clamp(a, 0.0, 1.0); }
void View::setBackgroundColor(const Color& c) { backgroundColor_ = c; }

const Color& View::tintColor() const {
    // Searches from this view up through its ancestors for the nearest explicitly set tint,
    // falling back to one fixed default.
    static const Color kDefaultTint{0, 122, 255, 1};
    for (const View* v = this; v; v = v->superview_)
        if (v->hasTint_) return v->tintColor_;
    return kDefaultTint;
}

bool View::isVisibleInTree() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_ || v->alpha_ <= 0.01) return false;
    return true;
}

View::Ptr View::superviewPtr() const {
    if (!superview_) return nullptr;
    // Empty when the superview is not owned by a shared_ptr, since weak_from_this then has nothing
    // to lock.
    return std::static_pointer_cast<View>(superview_->weak_from_this().lock());
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // Null unless the root of the tree is a Window.
    return const_cast<View*>(v)->asWindow();
}

bool View::isDescendantOf(const View* view) const {
    // A view counts as its own descendant, which attach relies on to reject adding a view to
    // itself or an ancestor.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool will) {
    if (will) willMoveToWindow(newWindow);
    else {
        // On leaving every window a first responder resigns before didMoveToWindow runs.
        if (!newWindow && isFirstResponder()) resignFirstResponder();
        didMoveToWindow();
    }
    // Walks a copy because window callbacks may add or remove subviews; each descendant gets the
    // same old and new windows.
    auto copy = subviews_;
    for (auto& s : copy) s->notifyWindowChange(oldWindow, newWindow, will);
}

void View::attach(const Ptr& view, size_t index) {
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    // Reordering within the same parent fires no callbacks; the index is shifted for the removed
    // slot, e.g. [A,B,C] with A moved to index 2 gives from = 0, index 1 and [B,A,C].
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        size_t from = it - subviews_.begin();
        subviews_.erase(it);
        if (index > from) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + index, view);
        ++subviewsVersion_;
        return;
    }
    // Holds the view so removing it from its old parent cannot destroy it mid-move.
    Ptr keep = view;
    Window* oldWindow = view->window();
    Window* newWindow = window();
    // Callback order: willMoveToSuperview, window will-notices, the old parent's
    // willRemoveSubview, the list change, didMoveToSuperview, window did-notices, didAddSubview,
    // then a layout request.
    view->willMoveToSuperview(this);
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, true);
    if (View* old = view->superview_) {
        old->willRemoveSubview(view.get());
        std::erase(old->subviews_, view);
        ++old->subviewsVersion_;
    }
    // An index past the end appends, placing the view frontmost.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + index, view);
    ++subviewsVersion_;
    view->superview_ = this;
    view->didMoveToSuperview();
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow, false);
    didAddSubview(view.get());
    view->setNeedsLayout();
}

void View::addSubview(const Ptr& view) { attach(view, subviews_.size()); }

void View::insertSubview(const Ptr& view, size_t index) { attach(view, index); }

void View::insertSubviewAbove(const Ptr& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const Ptr& p) { return p.get() == sibling; });
    // An unknown sibling appends the view on top; insertSubviewBelow instead puts it at the
    // bottom.
    attach(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const Ptr& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const Ptr& p) { return p.get() == sibling; });
    attach(view, it == subviews_.end() ? 0 : size_t(it - subviews_.begin()));
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const Ptr& p) { return p.get() == view; });
    // A view that is not a direct subview is ignored; reordering fires no callbacks.
    if (it == subviews_.end()) return;
    Ptr p = *it;
    subviews_.erase(it);
    subviews_.push_back(p);
    ++subviewsVersion_;
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const Ptr& p) { return p.get() == view; });
    if (it == subviews_.end()) return;
    Ptr p = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), p);
    ++subviewsVersion_;
}

void View::exchangeSubview(size_t a, size_t b) {
    // Out-of-range indices leave the list unchanged and the version untouched.
    if (a < subviews_.size() && b < subviews_.size()) {
        std::swap(subviews_[a], subviews_[b]);
        ++subviewsVersion_;
    }
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (!parent) return;
    // The parent may hold the last reference; stay alive through the callbacks.
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [&](const Ptr& p) { return p.get() == this; });
    // A superview that does not list this view leaves it attached and fires no callbacks.
    if (it == parent->subviews_.end()) return;
    Ptr keep = *it;
    const unsigned version = parent->subviewsVersion_;
    Window* oldWindow = window();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, true);
    // Found once: the notices above may have changed the list, and then it is searched again.
    if (parent->subviewsVersion_ == version) parent->subviews_.erase(it);
    else std::erase(parent->subviews_, keep);
    ++parent->subviewsVersion_;
    superview_ = nullptr;
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
}

void View::removeAllSubviews() {
    // Iterates a copy because each removal erases from subviews_.
    auto copy = subviews_;
    for (auto& s : copy) s->removeFromSuperview();
}

View* View::viewWithTag(int tag) {
    // Depth-first with self first; tag 0 is the default, so asking for 0 returns this view when it
    // has no tag.
    if (tag_ == tag) return this;
    for (auto& s : subviews_)
        if (View* v = s->viewWithTag(tag)) return v;
    return nullptr;
}

// --- layout

void View::scheduleLayoutPass() {
    // One pass per root: the flag on the root coalesces requests, a root not owned by a shared_ptr
    // gets none, and the post holds it only weakly.
    View* root = this;
    while (root->superview_) root = root->superview_;
    if (root->layoutScheduled_) return;
    auto weak = root->weak_from_this();
    if (weak.expired()) return;
    root->layoutScheduled_ = true;
    base::RunLoop::main().post([weak] {
        if (auto r = std::static_pointer_cast<View>(weak.lock())) {
            // The flag is cleared before laying out so a layout that marks views again schedules a
            // fresh pass.
            r->layoutScheduled_ = false;
            r->layoutIfNeeded();
        }
    });
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    // Null when this view is not shared-owned; otherwise it keeps the view alive while layout
    // callbacks run.
    Ptr keep = std::static_pointer_cast<View>(weak_from_this().lock());
    layoutTree();
}

void View::layoutTree() {
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // A view is drawn after its own layout and before its subviews are laid out.
    displayIfNeeded();
    const size_t n = subviews_.size();
    if (n == 0) return;
    // The subviews as they were, walked in that order; once a layout has changed the list, only those
    // still here are walked. Raw pointers: a view still in the list is alive, and no count is touched.
    View* inlined[8];
    std::unique_ptr<View*[]> spilled;
    View** walk = inlined;
    // Up to eight subviews use the stack array; more spill to a heap array freed on return.
    if (n > std::size(inlined)) spilled.reset(walk = new View*[n]);
    for (size_t i = 0; i < n; ++i) walk[i] = subviews_[i].get();
    const unsigned version = subviewsVersion_;
    for (size_t i = 0; i < n; ++i) {
        View* s = walk[i];
        auto at = subviews_.begin() + long(i);
        // Only after a change to the list is each view searched for; until then its old index is
        // still valid.
        if (subviewsVersion_ != version) {
            at = std::find_if(subviews_.begin(), subviews_.end(), [s](const Ptr& p) { return p.get() == s; });
            if (at == subviews_.end()) continue;
        }
        // Held while its layout runs: the layout may take it out of this view.
        Ptr keep = *at;
        s->layoutTree();
    }
}

void View::displayIfNeeded() {
    if (drawnDisplay_ != displayCount_) {
        drawnDisplay_ = displayCount_;
        ++drawnCount_;
        drawRect(bounds_);
    }
}

void View::sizeToFit() {
    // Keeps the origin rather than the center.
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame({f.origin, s});
}

static void distribute(double delta, bool flexA, bool flexB, bool flexC, double& a, double& b, double& c) {
    // Adds delta to the flexible parts in proportion to their sizes, e.g. 30 over flexible left 10
    // and width 20 gives +10 and +20; when they total zero it splits evenly, 15 each.
    int n = int(flexA) + int(flexB) + int(flexC);
    if (n == 0 || delta == 0) return;
    double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
    auto share = [&](bool f, double v) {
        if (!f) return 0.0;
        return total > 0 ? delta * v / total : delta / n;
    };
    double da = share(flexA, a), db = share(flexB, b), dc = share(flexC, c);
    a += da, b += db, c += dc;
}

void View::resizeSubviews(Size old) {
    if (!autoresizesSubviews_) return;
    Size now = bounds_.size;
    for (auto& s : subviews_) {
        unsigned m = s->autoresizingMask_;
        if (m == AutoresizingNone) continue;
        Rect f = s->frame();
        // The right and bottom margins are measured against the old size, so a fixed margin keeps
        // its distance from the old edge as the parent grows.
        double left = f.x(), w = f.width(), right = old.width - f.maxX();
        double top = f.y(), h = f.height(), bottom = old.height - f.maxY();
        distribute(now.width - old.width, m & AutoresizingFlexibleLeftMargin, m & AutoresizingFlexibleWidth,
                   m & AutoresizingFlexibleRightMargin, left, w, right);
        distribute(now.height - old.height, m & AutoresizingFlexibleTopMargin, m & AutoresizingFlexibleHeight,
                   m & AutoresizingFlexibleBottomMargin, top, h, bottom);
        // Widths and heights are floored at 0; each setFrame can autoresize that subview's own
        // children in turn.
        s->setFrame({left, top, std::max(0.0, w), std::max(0.0, h)});
    }
}

// --- hit testing and coordinates

bool View::pointInside(Point p) const { return bounds_.contains(p); }

View* View::hitTest(Point p) {
    // A hidden, disabled or near-transparent view blocks its whole subtree, as does a frame moving
    // under a touch-blocking animation.
    if (hidden_ || !userInteractionEnabled_ || alpha_ <= 0.01) return nullptr;
    if (!pointInside(p) || frameIsAnimating(this)) return nullptr;
    // Frontmost subview (last in the list) is tried first; subviews outside this view's bounds
    // cannot be hit because pointInside is checked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View* s = it->get();
        Point q = s->convertPointFrom(p, this);
        if (View* hit = s->hitTest(q)) return hit;
    }
    return this;
}

static Point toSuper(const View* v, Point p) {
    Rect b = v->bounds();
    // The bounds origin shifts content like a scroll offset, e.g. bounds {0,0,100,50} and center
    // {60,40} map local (0,0) to (-50,-25) and then to (10,15).
    Point local{p.x - b.origin.x - b.size.width / 2, p.y - b.origin.y - b.size.height / 2};
    Point t = v->transform().apply(local);
    return {t.x + v->center().x, t.y + v->center().y};
}

static Point fromSuper(const View* v, Point p) {
    Rect b = v->bounds();
    Point local{p.x - v->center().x, p.y - v->center().y};
    // Skips inverting an identity transform.
    Point t = v->transform().isIdentity() ? local : v->transform().inverted().apply(local);
    return {t.x + b.origin.x + b.size.width / 2, t.y + b.origin.y + b.size.height / 2};
}

static Point toRoot(const View* v, Point p) {
    // Stops below the root, so root coordinates are the root's bounds coordinates, not its frame.
    for (; v && v->superview(); v = v->superview()) p = toSuper(v, p);
    return p;
}

static Point fromRoot(const View* v, Point p) {
    std::vector<const View*> chain;
    for (; v && v->superview(); v = v->superview()) chain.push_back(v);
    // Applies the outermost ancestor first, undoing toSuper in reverse order.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(*it, p);
    return p;
}

Point View::convertPointTo(Point p, const View* view) const {
    Point r = toRoot(this, p);
    return view ? fromRoot(view, r) : r;
}

Point View::convertPointFrom(Point p, const View* view) const {
    Point r = view ? toRoot(view, p) : p;
    return fromRoot(this, r);
}

Rect View::convertRectTo(const Rect& r, const View* view) const {
    // Converts all four corners and returns the box enclosing them, so under a rotation the result
    // can be larger than the source rectangle.
    Point a = convertPointTo({r.minX(), r.minY()}, view), b = convertPointTo({r.maxX(), r.maxY()}, view);
    Point c = convertPointTo({r.maxX(), r.minY()}, view), d = convertPointTo({r.minX(), r.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFrom(const Rect& r, const View* view) const {
    Point a = convertPointFrom({r.minX(), r.minY()}, view), b = convertPointFrom({r.maxX(), r.maxY()}, view);
    Point c = convertPointFrom({r.maxX(), r.minY()}, view), d = convertPointFrom({r.minX(), r.maxY()}, view);
    double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Responder* View::nextResponder() const {
    // The controller set as view delegate comes before the superview in the responder chain.
    if (Responder* c = viewDelegate_.get()) return c;
    return superview_;
}

bool View::endEditing(bool force) {
    Responder* first = currentFirstResponder();
    auto* v = dynamic_cast<View*>(first);
    // Answers true when no view in this subtree is first responder; forcing clears the first
    // responder without asking it.
    if (!v || !v->isDescendantOf(this)) return true;
    if (force) {
        setFirstResponder(nullptr);
        return true;
    }
    return v->resignFirstResponder();
}

// --- gestures

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g) {
    // Null is ignored, adding to the view it is already on does nothing, and a recognizer on
    // another view is taken from it first.
    if (!g) return;
    if (View* old = g->view()) {
        if (old == this) return;
        old->removeGestureRecognizer(g.get());
    }
    gestures_.push_back(g);
    g->attachTo(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* g) {
    auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& p) { return p.get() == g; });
    if (it == gestures_.end()) return;
    (*it)->attachTo(nullptr);
    gestures_.erase(it);
}

// --- animations

namespace {
bool gAnimationsEnabled = true;
size_t gPendingAnimations = 0;

void scheduleCompletion(double after, std::function<void(bool)> completion) {
    // Only calls with a completion are counted as pending; each completion receives true when its
    // timer fires.
    if (!completion) return;
    ++gPendingAnimations;
    base::Timer::scheduled(std::max(0.0, after), false, [completion = std::move(completion)](base::Timer&) {
        --gPendingAnimations;
        completion(true);
    });
}
} // namespace

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationOptionNone, changes, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    double outer = gFrameAnimationEnd;
    // Touches are blocked only when animations are enabled, the block takes time and interaction
    // was not allowed, e.g. now 5, delay 1, duration 0.3 blocks changed frames until 6.3.
    bool blocksTouches = gAnimationsEnabled && delay + duration > 0 && !(options & AnimationOptionAllowUserInteraction);
    gFrameAnimationEnd = blocksTouches ? base::RunLoop::main().now() + delay + duration : -1;
    if (changes) changes();
    // Restores the enclosing block's end time, so nested blocks do not leak theirs outward.
    gFrameAnimationEnd = outer;
    // A repeating animation never finishes on its own.
    if (options & AnimationOptionRepeat) return;
    // With animations disabled the completion still runs later, from a zero-delay timer, not
    // inside this call.
    scheduleCompletion(gAnimationsEnabled ? delay + duration : 0, std::move(completion));
}

void View::animateSpring(double duration, double delay, double, double, unsigned options,
                         const std::function<void()>& changes, std::function<void(bool)> completion) {
    // Damping and velocity are ignored.
    animate(duration, delay, options, changes, std::move(completion));
}

void View::transition(View*, double duration, unsigned options, const std::function<void()>& changes,
                      std::function<void(bool)> completion) {
    // The view argument is ignored; this is a plain animation without delay.
    animate(duration, 0, options, changes, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    bool was = gAnimationsEnabled;
    gAnimationsEnabled = false;
    double outer = gFrameAnimationEnd;
    // Clears any enclosing end time so frames changed here are not noted as animating; both
    // globals are restored afterwards.
    gFrameAnimationEnd = -1;
    if (changes) changes();
    gFrameAnimationEnd = outer;
    gAnimationsEnabled = was;
}

void View::setAnimationsEnabled(bool e) { gAnimationsEnabled = e; }
bool View::areAnimationsEnabled() { return gAnimationsEnabled; }
size_t View::pendingAnimations() { return gPendingAnimations; }

// --- description

std::string View::describe() const {
    std::string out = className() + " frame=" + toString(frame());
    if (tag_) out += " tag=" + std::to_string(tag_);
    if (!accessibilityIdentifier_.empty()) out += " id=" + accessibilityIdentifier_;
    if (hidden_) out += " hidden";
    // Alpha is printed only below 1.
    if (alpha_ < 1) {
        char buf[24];
        std::snprintf(buf, sizeof buf, " alpha=%g", alpha_);
        out += buf;
    }
    if (!userInteractionEnabled_) out += " noninteractive";
    describeDetails(out);
    return out;
}

static void dumpInto(const View* v, int depth, std::string& out) {
    // Indents two spaces per level and includes hidden views.
    out.append(size_t(depth) * 2, ' ');
    out += v->describe();
    out += '\n';
    for (auto& s : v->subviews()) dumpInto(s.get(), depth + 1, out);
}

std::string View::dumpTree() const {
    std::string out;
    dumpInto(this, 0, out);
    return out;
}

} // namespace ui
