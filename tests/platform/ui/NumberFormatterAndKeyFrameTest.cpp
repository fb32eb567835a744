// Number formatting by pattern ("0": nearest whole number, halves to even) and key-frame values of layer
// animations.
#include "platform/base/RunLoop.h"
#include "platform/ui/NumberFormatter.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(NumberFormatterTest, PatternZeroRoundsHalvesToEven) {
    ui::NumberFormatter f("0");
    struct Case {
        double value;
        const char* text;
    };
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, 0.5 to 0 and -2.5 to -2. The value -0.4
    // rounds to zero with no minus sign.
    for (Case c : {Case{2.6, "3"}, Case{2.5, "2"}, Case{3.5, "4"}, Case{1.49, "1"}, Case{0.5, "0"}, Case{-0.4, "0"},
                   Case{4.0, "4"}, Case{-2.5, "-2"}})
        EXPECT_EQ(f.stringFromNumber(c.value), c.text) << c.value;
    EXPECT_EQ(f.stringFromNumber(std::nan("")), "NaN");
    ui::NumberFormatter two("0.00");
    EXPECT_EQ(two.fractionDigits(), 2);
    // The double nearest 1.005 lies just below it, so two digits give 1.00.
    EXPECT_EQ(two.stringFromNumber(1.005), "1.00");
    EXPECT_EQ(two.stringFromNumber(12.5), "12.50");
}

TEST(LayerKeyFrameTest, ValuesAtKeyTimes) {
    ui::LayerAnimation a;
    a.values = {0.1, 1.3, 1.0};
    a.keyTimes = {0, 0.5, 1.0};
    EXPECT_DOUBLE_EQ(a.valueAtFraction(0), 0.1);
    // Values run linearly between key frames. At 0.25, halfway from 0.1 to 1.3, the value is 0.7;
    // at 0.75, halfway from 1.3 to 1.0, it is 1.15. Fractions past 1 hold the last value.
    EXPECT_DOUBLE_EQ(a.valueAtFraction(0.25), 0.7);
    EXPECT_DOUBLE_EQ(a.valueAtFraction(0.5), 1.3);
    EXPECT_DOUBLE_EQ(a.valueAtFraction(0.75), 1.15);
    EXPECT_DOUBLE_EQ(a.valueAtFraction(2), 1.0);
    a.keyTimes.clear();  // spread evenly
    EXPECT_DOUBLE_EQ(a.valueAtFraction(0.5), 1.3);
    ui::LayerAnimation plain;
    plain.fromValue = 0, plain.toValue = 10;
    EXPECT_DOUBLE_EQ(plain.valueAtFraction(0.3), 3);

    base::RunLoop::main().reset();
    base::RunLoop::main().useVirtualClock(true);
    ui::Layer layer;
    a.duration = 0.35;
    a.removedOnCompletion = false;
    a.fillMode = "forwards";
    layer.addAnimation(a, "keyanimation");
    base::RunLoop::main().advance(1);
    // With removedOnCompletion false, the animation stays on the layer after its 0.35 seconds have
    // passed.
    ASSERT_TRUE(layer.animation("keyanimation")) << "kept after its end";
    EXPECT_EQ(layer.animation("keyanimation")->fillMode, "forwards");
    base::RunLoop::main().reset();
}

} // namespace
