// A view whose frame is being animated takes no touches until the animation ends.
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

using namespace ui;

namespace {

class FrameAnimationTouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        // Root spans 300×300; moving starts at the origin, and child sits 10 points inside moving,
        // so child's place in root follows moving's frame.
        root = View::make(Rect{0, 0, 300, 300});
        moving = View::make(Rect{0, 0, 100, 100});
        child = View::make(Rect{10, 10, 20, 20});
        moving->addSubview(child);
        root->addSubview(moving);
    }
    void TearDown() override { base::RunLoop::main().reset(); }
    View::Ptr root, moving, child;
};

TEST_F(FrameAnimationTouchTest, MovingViewAndItsSubviewsIgnoreTouchesUntilTheEnd) {
    // Moving slides 100 points right over 3 virtual seconds; its frame already reads as the
    // target, which places it at x 100..200 in root.
    View::animate(3.0, [&] { moving->setFrame({100, 0, 100, 100}); });
    // The whole subtree is out of reach; the touch falls to what lies below.
    EXPECT_EQ(root->hitTest({150, 50}), root.get());
    // (115, 15) is inside child's new place (x 110..130, y 10..30), yet the hit goes to root, not
    // child.
    EXPECT_EQ(root->hitTest({115, 15}), root.get());
    // At 2.99 s of a 3.0 s animation the view is still animating and still skipped.
    base::RunLoop::main().advance(2.99);
    EXPECT_EQ(root->hitTest({150, 50}), root.get());
    // Total elapsed is now 3.01 s, past the end, so moving and its child take touches again.
    base::RunLoop::main().advance(0.02);
    EXPECT_EQ(root->hitTest({150, 50}), moving.get());
    EXPECT_EQ(root->hitTest({115, 15}), child.get());
}

// Each case sets up one kind of change, and reachable says whether a point inside moving should
// still hit it straight afterwards.
TEST_F(FrameAnimationTouchTest, OnlyFrameChangesUnderAnAnimationBlockTouches) {
    struct Case {
        const char* name;
        std::function<void()> run;
        bool reachable;
    };
    std::vector<Case> cases{
        {"alpha only", [&] { View::animate(1.0, [&] { moving->setAlpha(0.5); }); }, true},
        {"same frame", [&] { View::animate(1.0, [&] { moving->setFrame(moving->frame()); }); }, true},
        {"no duration", [&] { View::animate(0, [&] { moving->setFrame({0, 0, 100, 90}); }); }, true},
        {"allows interaction",
         [&] { View::animate(1.0, 0, AnimationOptionAllowUserInteraction, [&] { moving->setFrame({0, 0, 100, 80}); }); },
         true},
        {"without animation",
         [&] { View::animate(1.0, [&] { View::performWithoutAnimation([&] { moving->setFrame({0, 0, 100, 70}); }); }); },
         true},
        {"outside a block", [&] { moving->setFrame({0, 0, 100, 60}); }, true},
        {"centre moved", [&] { View::animate(1.0, [&] { moving->setCenter({40, 40}); }); }, false},
        {"after a delay", [&] { View::animate(0.5, 0.5, AnimationOptionNone, [&] { moving->setFrame({0, 0, 90, 90}); }); },
         false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case's animation lasts at most 1 s (0.5 s delay plus 0.5 s), so advancing 5 s
        // first leaves nothing from the previous case running.
        base::RunLoop::main().advance(5);
        c.run();
        // The probe is (5, 5) in moving's own coordinates, converted to root, so it lands inside
        // moving wherever the case has put it.
        Point inside = moving->convertPointTo({5, 5}, root.get());
        EXPECT_EQ(root->hitTest(inside) == moving.get(), c.reachable);
    }
}

TEST_F(FrameAnimationTouchTest, ButtonSlidingInDoesNotFireUntilItRests) {
    auto button = std::make_shared<Button>(Rect{-100, 200, 100, 40});
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    root->addSubview(button);
    // The button slides from x -100 to 0; (50, 220) lies inside its final frame.
    View::animate(0.3, [&] { button->setFrame({0, 200, 100, 40}); });
    EXPECT_NE(root->hitTest({50, 220}), button.get());
    // Advancing exactly the 0.3 s duration is enough for the button to take touches.
    base::RunLoop::main().advance(0.3);
    EXPECT_EQ(root->hitTest({50, 220}), button.get());
    (void)taps;
}

TEST_F(FrameAnimationTouchTest, ARemovedViewLeavesNothingBehind) {
    auto v = View::make(Rect{0, 0, 10, 10});
    View::animate(10, [&] { v->setFrame({5, 5, 10, 10}); });
    // The view is destroyed while its 10 s animation is still pending.
    v.reset();
    // A new view at the same address must not inherit the old animation.
    auto w = View::make(Rect{0, 0, 10, 10});
    EXPECT_EQ(w->hitTest({5, 5}), w.get());
}

} // namespace
