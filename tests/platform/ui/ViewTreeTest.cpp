// The view tree: geometry, order, membership callbacks, layout, hit tests, conversions, animations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// The main run loop is reset on a virtual clock, since layout passes and animation completions are
// scheduled on it.
class ViewTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
    }
    void TearDown() override { base::RunLoop::main().reset(); }
};

// Concatenates subview tags back to front, so "312" means tag 3 is at the back.
std::string order(const View& v) {
    std::string s;
    for (auto& c : v.subviews()) s += std::to_string(c->tag());
    return s;
}

View::Ptr tagged(int tag, Rect f = {}) {
    auto v = View::make(f);
    v->setTag(tag);
    return v;
}

} // namespace

TEST_F(ViewTreeTest, FrameBoundsCenterAndTransform) {
    auto v = View::make(Rect{10, 20, 100, 50});
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
    // The centre is the frame's middle in the parent: 10 + 50 and 20 + 25.
    EXPECT_EQ(v->center(), (Point{60, 45}));
    v->setCenter({0, 0});
    // Moving the centre keeps the size, so the origin goes to -50, -25.
    EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));

    v->setTransform(AffineTransform::makeScale(2, 2));
    // The transform scales about the centre, so the frame doubles to 200 by 100 around (0, 0).
    EXPECT_EQ(v->frame(), (Rect{-100, -50, 200, 100}));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));  // bounds do not follow the transform

    v->setTransform(AffineTransform::makeRotation(M_PI / 2));
    Rect f = v->frame();
    // A quarter turn swaps the frame's width and height.
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);

    v->setTransform(AffineTransform::makeTranslation(5, 7));
    // A translation moves the frame by 5, 7 from -50, -25 without resizing it.
    EXPECT_EQ(v->frame(), (Rect{-45, -18, 100, 50}));
    v->setTransform(AffineTransform::identity());
    EXPECT_EQ(v->frame(), (Rect{-50, -25, 100, 50}));
}

TEST_F(ViewTreeTest, ColoursFromHexAndComponents) {
    // The leading hash is optional and the digits may be upper or lower case.
    EXPECT_EQ(Color::fromHex("#ff351c"), Color(255, 53, 28));
    EXPECT_EQ(Color::fromHex("FF351C"), Color(255, 53, 28));
    // fromHex yields nothing for four digits or for non-hex characters.
    EXPECT_FALSE(Color::fromHex("#ff35"));
    EXPECT_FALSE(Color::fromHex("#gg0000"));
    // hex() returns the given fallback when the string does not parse.
    EXPECT_EQ(Color::hex("nonsense", Color::red()), Color::red());
    // hexString writes six lower-case digits after a hash.
    EXPECT_EQ(Color(51, 51, 51).hexString(), "#333333");
    EXPECT_TRUE(Color().isClear());
}

TEST_F(ViewTreeTest, SubviewOrderOperations) {
    auto root = View::make();
    auto a = tagged(1), b = tagged(2), c = tagged(3), d = tagged(4);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    // Inserting at index 0 puts c at the back, behind a and b.
    EXPECT_EQ(order(*root), "312");
    root->insertSubviewAbove(d, c.get());
    EXPECT_EQ(order(*root), "3412");
    root->bringSubviewToFront(c.get());
    EXPECT_EQ(order(*root), "4123");
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(order(*root), "2413");
    // a is first taken from its place, leaving "243", then put just below d.
    root->insertSubviewBelow(a, d.get());  // moves an existing subview
    EXPECT_EQ(order(*root), "2143");
    // Adding a view that is already a subview moves it to the front instead of adding it twice.
    root->addSubview(a);  // re-adding brings to front
    EXPECT_EQ(order(*root), "2431");
    b->removeFromSuperview();
    EXPECT_EQ(order(*root), "431");
    EXPECT_EQ(b->superview(), nullptr);

    // A view moved to another parent leaves the first.
    auto other = View::make();
    // Adding a to another parent takes it out of root first.
    other->addSubview(a);
    EXPECT_EQ(order(*root), "43");
    EXPECT_EQ(a->superview(), other.get());

    // No cycles: adding an ancestor or itself is ignored.
    a->addSubview(other);
    a->addSubview(a);
    EXPECT_TRUE(a->subviews().empty());
}

TEST_F(ViewTreeTest, ViewWithTagSearchesDepthFirst) {
    auto root = tagged(0);
    auto a = tagged(1), deep = tagged(7), b = tagged(7);
    root->addSubview(a);
    a->addSubview(deep);
    root->addSubview(b);
    // Both deep and b carry tag 7; deep wins because the search goes down a's subtree before
    // moving on to b.
    EXPECT_EQ(root->viewWithTag(7), deep.get());
    // The receiver itself is checked before its subviews.
    EXPECT_EQ(root->viewWithTag(0), root.get());
    EXPECT_EQ(root->viewWithTag(99), nullptr);
}

TEST_F(ViewTreeTest, RemovingTheLastReferenceDuringRemovalIsSafe) {
    auto root = View::make();
    root->addSubview(View::make());
    // Only a raw pointer is kept, because the parent's list holds the only shared reference.
    View* child = root->subviews().front().get();
    // Removal releases that last reference, so the view must stay alive until removal finishes.
    child->removeFromSuperview();  // the parent held the only reference
    EXPECT_TRUE(root->subviews().empty());
    // A parent dying clears its children's back pointers.
    auto kept = View::make();
    {
        auto parent = View::make();
        parent->addSubview(kept);
    }
    // kept outlives its parent, and the parent's destruction leaves kept with no superview.
    EXPECT_EQ(kept->superview(), nullptr);
}

namespace {
// Logs each membership callback; didMoveToWindow reads window(), so the log also shows the window
// is already set when it runs.
struct Membership : View {
    std::vector<std::string>* log;
    explicit Membership(std::vector<std::string>* l) : log(l) {}
    void willMoveToSuperview(View* s) override { log->push_back(s ? "willSuper" : "willSuper(null)"); }
    void didMoveToSuperview() override { log->push_back("didSuper"); }
    void willMoveToWindow(Window* w) override { log->push_back(w ? "willWindow" : "willWindow(null)"); }
    void didMoveToWindow() override { log->push_back(window() ? "didWindow" : "didWindow(null)"); }
};
} // namespace

TEST_F(ViewTreeTest, WindowMembershipCallbacksReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    auto container = View::make();
    auto child = std::make_shared<Membership>(&log);
    container->addSubview(child);
    // The container has no window, so only the superview callbacks fire.
    EXPECT_EQ((std::vector<std::string>{"willSuper", "didSuper"}), log);
    log.clear();

    window->addSubview(container);
    // The child's own superview does not change, so only the window callbacks reach it, two levels
    // below the window.
    EXPECT_EQ((std::vector<std::string>{"willWindow", "didWindow"}), log);
    EXPECT_EQ(child->window(), window.get());
    log.clear();

    container->removeFromSuperview();
    // Removing the container takes the child out of the window too, with a null window both passed
    // and seen.
    EXPECT_EQ((std::vector<std::string>{"willWindow(null)", "didWindow(null)"}), log);
    EXPECT_EQ(child->window(), nullptr);
}

namespace {
// Counts how many layout passes reach it.
struct CountingLayout : View {
    int passes = 0;
    using View::View;
    void layoutSubviews() override { ++passes; }
};
} // namespace

TEST_F(ViewTreeTest, LayoutPassRunsOncePerMarkOnTheRunLoop) {
    auto root = View::make(Rect{0, 0, 100, 100});
    auto v = std::make_shared<CountingLayout>(Rect{0, 0, 10, 10});
    root->addSubview(v);
    v->setNeedsLayout();
    v->setNeedsLayout();
    // Two marks before the run loop drains yield one pass.
    base::RunLoop::main().drain();
    EXPECT_EQ(v->passes, 1);
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 1);  // nothing marked
    v->setFrame({0, 0, 20, 10});  // a size change marks
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 2);
    v->setFrame({5, 5, 20, 10});  // a move does not
    v->layoutIfNeeded();
    EXPECT_EQ(v->passes, 2);
}

namespace {
// Logs its layout by tag and runs `during` in it.
struct HookedLayout : View {
    // Must be set before layout, since layoutSubviews writes to it without a check.
    std::vector<int>* log = nullptr;
    std::function<void()> during;
    using View::View;
    void layoutSubviews() override {
        log->push_back(tag());
        if (during) during();
    }
};
} // namespace

TEST_F(ViewTreeTest, LayoutWalksTheSubviewsAsTheyWereAndSkipsTheOnesThatLeft) {
    std::vector<int> log;
    auto parent = View::make(Rect{0, 0, 100, 100});
    std::vector<std::shared_ptr<HookedLayout>> kids;
    for (int tag = 1; tag <= 4; ++tag) {
        auto kid = std::make_shared<HookedLayout>(Rect{0, 0, 10, 10});
        kid->setTag(tag);
        kid->log = &log;
        parent->addSubview(kid);
        kids.push_back(kid);
    }
    // A weak pointer shows whether the second child is destroyed once removed.
    std::weak_ptr<View> second = kids[1];
    auto added = std::make_shared<HookedLayout>(Rect{0, 0, 10, 10});
    added->setTag(5);
    added->log = &log;
    // The first one's layout drops the second (its last owner is the parent), brings the fourth to the
    // front and adds a fifth.
    kids[0]->during = [&] {
        parent->subviews()[1]->removeFromSuperview();
        parent->sendSubviewToBack(kids[3].get());
        parent->addSubview(added);
    };
    // After this the parent's list is the second child's only owner, so removing it destroys it.
    kids.erase(kids.begin() + 1);
    // The pass walks the subviews as they were when it began, skipping the one removed during it
    // and keeping that order after the reorder.
    parent->layoutIfNeeded();
    EXPECT_TRUE(second.expired());
    EXPECT_EQ((std::vector<int>{1, 3, 4}), log);  // the fifth waits for the next pass
    log.clear();
    parent->layoutIfNeeded();
    // On the next pass only the added view is laid out.
    EXPECT_EQ((std::vector<int>{5}), log);
}

TEST_F(ViewTreeTest, AutoresizingMasksShareTheChange) {
    struct Case {
        unsigned mask;
        Rect expected;
    } cases[] = {
        {AutoresizingNone, {10, 10, 80, 30}},
        {AutoresizingFlexibleWidth, {10, 10, 180, 30}},
        {AutoresizingFlexibleLeftMargin, {110, 10, 80, 30}},
        {AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, {10, 10, 180, 80}},
        {AutoresizingFlexibleTopMargin, {10, 60, 80, 30}},
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, {60, 10, 80, 30}},
    };
    // With both margins flexible the growth is split evenly: left margin 10 + 50 = 60.
    for (const auto& c : cases) {
        auto parent = View::make(Rect{0, 0, 100, 50});
        auto child = View::make(Rect{10, 10, 80, 30});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The parent grows by 100 in width and 50 in height; each mask decides which parts of the
        // child take that growth.
        parent->setFrame({0, 0, 200, 100});
        EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask << " got " << toString(child->frame());
    }
}

TEST_F(ViewTreeTest, HitTestSkipsHiddenTransparentAndNonInteractiveViews) {
    auto root = View::make(Rect{0, 0, 300, 300});
    auto back = tagged(1, {0, 0, 100, 100});
    auto front = tagged(2, {50, 50, 100, 100});
    root->addSubview(back);
    root->addSubview(front);
    EXPECT_EQ(root->hitTest({75, 75}), front.get());  // the front one wins where they overlap
    EXPECT_EQ(root->hitTest({25, 25}), back.get());
    // A point inside root but on no subview hits root itself.
    EXPECT_EQ(root->hitTest({250, 250}), root.get());
    // A point outside root hits nothing.
    EXPECT_EQ(root->hitTest({-1, 5}), nullptr);

    front->setHidden(true);
    EXPECT_EQ(root->hitTest({75, 75}), back.get());
    front->setHidden(false);
    front->setAlpha(0);
    // Alpha 0 makes a view untouchable just as hidden does.
    EXPECT_EQ(root->hitTest({75, 75}), back.get());
    front->setAlpha(1);
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({75, 75}), back.get());

    // A subview outside its parent's bounds is not hit there.
    auto outside = tagged(3, {120, 0, 10, 10});
    back->addSubview(outside);
    EXPECT_EQ(root->hitTest({125, 5}), root.get());
    // Labels do not take touches by default.
    auto label = std::make_shared<Label>(Rect{200, 200, 50, 20});
    root->addSubview(label);
    EXPECT_EQ(root->hitTest({210, 210}), root.get());
}

TEST_F(ViewTreeTest, ConvertsPointsThroughOffsetsScrollAndTransforms) {
    auto root = View::make(Rect{0, 0, 400, 400});
    auto a = View::make(Rect{100, 50, 200, 200});
    auto b = View::make(Rect{10, 20, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    // A null view means the top of the tree, where b's origin is 100 + 10, 50 + 20.
    EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{110, 70}));
    EXPECT_EQ(b->convertPointFrom({110, 70}, nullptr), (Point{0, 0}));
    // Converting to a adds only b's own offset: 5 + 10 and 5 + 20.
    EXPECT_EQ(b->convertPointTo({5, 5}, a.get()), (Point{15, 25}));
    EXPECT_EQ(root->convertRectFrom(b->bounds(), b.get()), (Rect{110, 70, 50, 50}));

    a->setBounds({0, 30, 200, 200});  // scrolled by 30
    // Scrolling a's bounds by 30 lifts its content: 70 - 30 = 40.
    EXPECT_EQ(b->convertPointTo({0, 0}, nullptr), (Point{110, 40}));

    a->setBounds({0, 0, 200, 200});
    a->setTransform(AffineTransform::makeScale(2, 2));  // about the centre (200, 150)
    Point p = b->convertPointTo({0, 0}, nullptr);
    // a's bounds centre is (100, 100), so b's origin (10, 20) lies -90, -80 from it; doubled and
    // added to (200, 150) that gives (20, -10).
    EXPECT_NEAR(p.x, 200 + 2 * (10 - 100), 1e-9);
    EXPECT_NEAR(p.y, 150 + 2 * (20 - 100), 1e-9);
    // The reverse conversion undoes the scale, landing back on b's origin.
    Point back = b->convertPointFrom(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTreeTest, AnimationsApplyAtOnceAndCompleteAfterDelayPlusDuration) {
    auto v = View::make(Rect{0, 0, 10, 10});
    std::vector<double> finished;
    // animate sets the final values at once and runs the completion on the run loop after the
    // duration.
    View::animate(0.3, [&] { v->setAlpha(0); }, [&](bool f) { finished.push_back(base::RunLoop::main().now()); });
    EXPECT_EQ(v->alpha(), 0);  // the final value at once
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(View::pendingAnimations(), 1u);
    // At 0.29 seconds the 0.3-second animation has not ended; at 0.31 it has.
    base::RunLoop::main().advance(0.29);
    EXPECT_TRUE(finished.empty());
    base::RunLoop::main().advance(0.02);
    EXPECT_EQ(finished.size(), 1u);

    bool done = false;
    // A 0.2-second delay plus a 0.5-second duration ends at 0.7, so 0.6 is too early and 0.71 is
    // enough.
    View::animate(0.2, 0.5, AnimationOptionCurveLinear, [&] { v->setFrame({5, 5, 10, 10}); },
                  [&](bool) { done = true; });
    EXPECT_EQ(v->frame().origin, (Point{5, 5}));
    base::RunLoop::main().advance(0.6);
    EXPECT_FALSE(done);
    base::RunLoop::main().advance(0.11);
    EXPECT_TRUE(done);

    // A repeating animation never completes by itself.
    bool repeated = false;
    View::animate(0.1, 0, AnimationOptionRepeat, [] {}, [&](bool) { repeated = true; });
    base::RunLoop::main().advance(5);
    EXPECT_FALSE(repeated);
    // The first two have finished and the repeating one still runs, yet the pending count is zero,
    // so repeating animations are not counted.
    EXPECT_EQ(View::pendingAnimations(), 0u);
}

TEST_F(ViewTreeTest, ClassNameIsTheDynamicType) {
    struct QBSomethingView : View {};
    View::Ptr v = std::make_shared<QBSomethingView>();
    // The name is searched for rather than matched exactly, since the name of a local type carries
    // more text around it.
    EXPECT_NE(v->className().find("QBSomethingView"), std::string::npos);
    EXPECT_TRUE(v->isKindOf<View>());
    EXPECT_FALSE(v->isKindOf<Label>());
    // A library view gives its qualified name exactly.
    EXPECT_EQ(std::make_shared<Label>()->className(), "ui::Label");
}

TEST_F(ViewTreeTest, DumpShowsTheTreeIndented) {
    auto root = View::make(Rect{0, 0, 100, 100});
    auto label = std::make_shared<Label>(Rect{0, 0, 50, 20});
    label->setText("你好");
    label->setTag(5);
    root->addSubview(label);
    std::string d = root->dumpTree();
    // The root line holds its class name and frame.
    EXPECT_NE(d.find("ui::View frame={{0, 0}, {100, 100}}"), std::string::npos) << d;
    // Each subview line is indented two spaces below its parent and adds tag, interaction state
    // and text.
    EXPECT_NE(d.find("\n  ui::Label frame={{0, 0}, {50, 20}} tag=5 noninteractive text=\"你好\""), std::string::npos) << d;
}

TEST_F(ViewTreeTest, LayerAnimationsEndUnlessTheyRepeatAndDrawingFollowsDisplayRequests) {
    auto v = View::make(Rect{0, 0, 36, 36});
    LayerAnimation path;
    path.keyPath = "position";
    path.duration = 6.5;
    path.path = {{0, 0}, {10, 10}};
    // The keyed animation along the path runs for 6.5 seconds.
    v->layer().addAnimation(path, "positionOnPath");
    LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    spin.duration = 1;
    // An infinite repeat count keeps this animation until it is removed.
    spin.repeatCount = HUGE_VAL;
    v->layer().addAnimation(spin, "rotation");
    // At 6 seconds both remain, listed in the order added.
    base::RunLoop::main().advance(6);
    EXPECT_EQ(v->layer().animationKeys(), (std::vector<std::string>{"positionOnPath", "rotation"}));
    base::RunLoop::main().advance(1);
    // By 7 seconds the 6.5-second animation has ended and its key is gone.
    EXPECT_EQ(v->layer().animation("positionOnPath"), nullptr);
    ASSERT_NE(v->layer().animation("rotation"), nullptr);
    // Removing it by key is what ends the repeating animation.
    v->layer().removeAnimation("rotation");
    EXPECT_TRUE(v->layer().animationKeys().empty());

    struct Drawn : View {
        int draws = 0;
        using View::View;
        void drawRect(const Rect&) override { ++draws; }
    };
    auto d = std::make_shared<Drawn>(Rect{0, 0, 10, 10});
    // The first layoutIfNeeded draws the view; the second has nothing to draw.
    d->layoutIfNeeded();
    d->layoutIfNeeded();
    EXPECT_EQ(d->draws, 1);  // drawn once when first shown
    d->setNeedsDisplay();
    // setNeedsDisplay marks the view, and the next layoutIfNeeded draws it again.
    d->layoutIfNeeded();
    EXPECT_EQ(d->draws, 2);
}
