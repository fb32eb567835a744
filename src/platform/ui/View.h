#pragma once
// The view tree: frames, properties, subview order, layout, hit testing, coordinate conversion, window
// membership, gesture recognizers and animations.
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class GestureRecognizer;
class Window;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right,
    TopLeft, TopRight, BottomLeft, BottomRight,
};

// Animation options that matter here (the rest are accepted and ignored).
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

// A layer animation added by key (rotations, pulses): recorded so tests can see it; repeating ones last
// until removed, others are dropped when their duration has passed.
struct LayerAnimation {
    std::string keyPath;
    double duration = 0;
    double repeatCount = 0;  // infinite: HUGE_VAL
    double fromValue = 0, toValue = 0;
    std::vector<Point> path;  // key-frame positions, when the animation follows a path
    // Key-frame values and their times (fractions 0..1 of the duration), for key-frame animations of a
    // scalar key path ("transform.scale"). Without key times the values are spread evenly.
    std::vector<double> values;
    std::vector<double> keyTimes;
    bool cumulative = false;
    std::string fillMode = "removed";  // "forwards" keeps the last value after the end
    std::string timingFunction = "default";
    bool removedOnCompletion = true;
    double beginTime = 0;  // run-loop time it was added (set by addAnimation)
    // Whether it still runs at run-loop time `now`.
    bool isRunning(double now) const;
    // The key-frame value at a fraction 0..1 of the duration, interpolated linearly between key times
    // (from..to when there are no key-frame values).
    double valueAtFraction(double fraction) const;
};

// The view's layer: the drawing properties views expose through it.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    bool masksToBounds = false;
    Color shadowColor = Color::black();
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    double zPosition = 0;
    std::vector<std::pair<std::string, LayerAnimation>> animations;

    void addAnimation(const LayerAnimation& a, const std::string& key);
    void removeAnimation(const std::string& key);
    void removeAllAnimations() { animations.clear(); }
    // The running animation under `key` (finished ones that are removed on completion are dropped).
    const LayerAnimation* animation(const std::string& key);
    std::vector<std::string> animationKeys();
};

class View : public Responder {
public:
    using Ptr = std::shared_ptr<View>;

    View();
    explicit View(const Rect& frame);
    ~View() override;

    // make<T>(args...) = std::make_shared<T>(args...).
    template <class T = View, class... A>
    static std::shared_ptr<T> make(A&&... args) { return std::make_shared<T>(std::forward<A>(args)...); }
    Ptr self() { return std::static_pointer_cast<View>(shared_from_this()); }

    // --- geometry
    Rect frame() const {
        if (!identity_) return transformedFrame();
        return {-bounds_.size.width / 2 + center_.x, -bounds_.size.height / 2 + center_.y, bounds_.size.width,
                bounds_.size.height};
    }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point c);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t);
    // Shorthands over the frame.
    double x() const { return frame().x(); }
    double y() const { return frame().y(); }
    double width() const { return bounds_.size.width; }
    double height() const { return bounds_.size.height; }
    void setOrigin(Point p);
    void setSize(Size s);
    // How many times the frame, bounds, center or transform were set (changed or not): while it stays the
    // same, so does the frame.
    unsigned frameSets() const { return frameSets_; }
    // How many times a subview's frame changed (moved, resized or transformed) while it was one.
    unsigned subviewFrameChanges() const { return subviewFrameChanges_; }
    // Changes whenever the list of subviews does.
    unsigned subviewsVersion() const { return subviewsVersion_; }

    // --- appearance
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool h);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    const Color& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const Color& c);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool c) { layer_.masksToBounds = c; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    const Color& tintColor() const;
    void setTintColor(const Color& c) { tintColor_ = c; hasTint_ = true; }
    // The view hides itself and its subtree from hit tests when false.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool e) { multipleTouchEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    // A name for tests and dumps.
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(const std::string& s) { accessibilityIdentifier_ = s; }
    // Visible: not hidden, alpha > 0.01, and the same for every superview.
    bool isVisibleInTree() const;

    // --- hierarchy
    // The superview (null at the root, and while a view is still being built by make()).
    View* superview() const { return superview_; }
    Ptr superviewPtr() const;
    const std::vector<Ptr>& subviews() const { return subviews_; }
    // The window the view is in, or null.
    Window* window() const;
    // Only a Window answers itself.
    virtual Window* asWindow() { return nullptr; }

    void addSubview(const Ptr& view);
    void insertSubview(const Ptr& view, size_t index);
    void insertSubviewAbove(const Ptr& view, const View* sibling);
    void insertSubviewBelow(const Ptr& view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubview(size_t a, size_t b);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View* view) const;
    // Depth-first, self first; null when none.
    View* viewWithTag(int tag);
    template <class T> std::shared_ptr<T> viewWithTagAs(int tag) {
        View* v = viewWithTag(tag);
        return v ? std::dynamic_pointer_cast<T>(v->self()) : nullptr;
    }

    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // --- layout
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs layoutSubviews on this view, when marked, then on the subtree.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    virtual Size sizeThatFits(Size size) const { return bounds_.size; }
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void setNeedsDisplay() { ++displayCount_; }
    int displayRequests() const { return displayCount_; }
    // Draws (calls drawRect) when a display was requested since the last one; the tree dump and tests call it.
    void displayIfNeeded();
    virtual void drawRect(const Rect& r) {}
    int drawnCount() const { return drawnCount_; }

    // --- hit testing and coordinates
    virtual View* hitTest(Point p);
    virtual bool pointInside(Point p) const;
    // view null: the window (root) coordinates.
    Point convertPointTo(Point p, const View* view) const;
    Point convertPointFrom(Point p, const View* view) const;
    Rect convertRectTo(const Rect& r, const View* view) const;
    Rect convertRectFrom(const Rect& r, const View* view) const;

    Responder* nextResponder() const override;
    // The controller whose root view this is (set by the controller); it is next in the responder chain.
    void setViewDelegate(Weak<Responder> controller) { viewDelegate_ = controller; }
    Responder* viewDelegate() const { return viewDelegate_.get(); }

    bool endEditing(bool force);

    // --- gestures
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const GestureRecognizer* g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }
    // Whether a gesture recognizer attached here may begin; controls say no to taps on themselves.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer& g) { return true; }

    // --- animations: changes apply at once; the completion runs when delay + duration have passed.
    static void animate(double duration, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});
    static void animateSpring(double duration, double delay, double damping, double velocity, unsigned options,
                              const std::function<void()>& changes,
                              std::function<void(bool finished)> completion = {});
    static void transition(View* view, double duration, unsigned options, const std::function<void()>& changes,
                           std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    static void setAnimationsEnabled(bool e);
    static bool areAnimationsEnabled();
    // Completions not yet run.
    static size_t pendingAnimations();

    // --- text description for dumps: "ClassName frame=... " plus subclass details
    virtual std::string describe() const;
    // Subclasses add their own details ("text=...", "image=...").
    virtual void describeDetails(std::string& out) const {}
    // The tree below this view, one line per view, indented two spaces per level.
    std::string dumpTree() const;

protected:
    // Frame-size changes resize the subviews by their masks.
    void resizeSubviews(Size oldSize);

private:
    void attach(const Ptr& view, size_t index);
    Rect transformedFrame() const;
    // layoutIfNeeded on a view its caller keeps alive.
    void layoutTree();
    void notifyWindowChange(Window* oldWindow, Window* newWindow, bool will);
    void scheduleLayoutPass();

    View* superview_ = nullptr;
    std::vector<Ptr> subviews_;
    unsigned subviewsVersion_ = 0;  // changes whenever subviews_ does
    std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    bool identity_ = true;  // transform_ is the identity
    unsigned frameSets_ = 0;
    unsigned subviewFrameChanges_ = 0;
    void noteFrameChange() {
        if (superview_) ++superview_->subviewFrameChanges_;
    }
    bool hidden_ = false;
    double alpha_ = 1;
    Color backgroundColor_;
    bool opaque_ = true;
    int tag_ = 0;
    Layer layer_;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Color tintColor_;
    bool hasTint_ = false;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool needsLayout_ = true;
    bool layoutScheduled_ = false;
    bool autoresizesSubviews_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    int displayCount_ = 1;
    int drawnDisplay_ = 0;
    int drawnCount_ = 0;
    std::string accessibilityIdentifier_;
    Weak<Responder> viewDelegate_;
};

} // namespace ui
