// Text metrics, rich text, labels, buttons, image views and the value controls.
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextMetrics.h"

using namespace ui;

namespace {
// Teardown also clears the image loader hook, whose closures capture test locals by reference, and
// the registered bundle images, so neither outlives its test.
class TextAndControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
    }
    void TearDown() override {
        setImageLoader(nullptr);
        Image::clearBundleImages();
        base::RunLoop::main().reset();
    }
};
} // namespace

TEST_F(TextAndControlsTest, MetricsFollowTheFixedAdvances) {
    // At size 10 an ASCII character advances 5, and every other character in these cases, whether
    // tab, CJK, emoji or accented letter, advances 10.
    Font f = Font::system(10);
    struct Case {
        const char* text;
        double width;
    } cases[] = {
        {"", 0}, {"abc", 15}, {"~ ", 10}, {"中文", 20}, {"a中", 15}, {"\t", 10}, {"😀", 10}, {"é", 10},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(TextMetrics::width(c.text, f), c.width) << c.text;
    // Bold uses the same advances: two ASCII characters still measure 10.
    EXPECT_DOUBLE_EQ(TextMetrics::width("ab", Font::boldSystem(10)), 10);
    // Line height is 1.2 times the font size: 12 for 10 points.
    EXPECT_DOUBLE_EQ(f.lineHeight(), 12);
    // "a" is one UTF-16 unit, the emoji two as a surrogate pair and "中" one, for 4.
    EXPECT_EQ(TextMetrics::utf16Length("a😀中"), 4u);
}

// What the text classes edit in place with: the last character and UTF-16 positions found from the end
// they are near, malformed text read as U+FFFD per byte.
TEST_F(TextAndControlsTest, EditingHelpersReadFromTheNearerEnd) {
    struct Last {
        std::string text;
        size_t units;
    } lasts[] = {
        {"", 0}, {"a", 1}, {"中", 1}, {"😀", 2}, {"a😀", 2}, {"😀a", 1}, {"\xF0\x9F\x98", 1}, {"😀\x80", 1},
        {"\xF0\x80\x80\x80", 1},  // an overlong sequence reads as U+0000
    };
    // lastCharacterLength counts the UTF-16 units of the final character: 2 for an emoji, 1 for a
    // BMP character, and 1 for a cut-off or stray byte read as U+FFFD.
    for (auto& c : lasts) EXPECT_EQ(TextMetrics::lastCharacterLength(c.text), c.units) << c.text;
    // Each bad byte becomes its own U+FFFD: "\xFF" gives one and the truncated "\xE4\xBD" gives
    // two.
    EXPECT_EQ(TextMetrics::wellFormed("a\xFF中\xE4\xBD"), "a\uFFFD中\uFFFD\uFFFD");

    // "a😀中b😀": UTF-16 positions 0..7, bytes 0, 1, 5, 8, 9, 13.
    const std::string text = "a😀中b😀";
    struct Offset {
        size_t position, byte;
    } offsets[] = {{0, 0}, {1, 1}, {2, 1}, {3, 5}, {4, 8}, {5, 9}, {6, 9}, {7, 13}, {9, 13}};
    // A position inside a surrogate pair maps to the byte where that emoji starts, so 2 gives 1
    // and 6 gives 9, and a position past the length of 7 gives the byte size 13.
    for (auto& c : offsets) EXPECT_EQ(TextMetrics::byteOffset(text, 7, c.position), c.byte) << c.position;

    // Each edit replaces a UTF-16 range with UTF-8 text; length is updated in place, and added is
    // the UTF-16 length of the inserted text once malformed bytes become U+FFFD.
    struct Edit {
        base::Range range;
        std::string with, after;
        size_t added;
    } edits[] = {
        {{7, 0}, "x", "a😀中b😀x", 1},
        {{5, 2}, "", "a😀中b", 0},
        {{1, 2}, "\xFF\xFF", "a\uFFFD\uFFFD中b😀", 2},
        {{9, 5}, "主播", "a😀中b😀主播", 2},  // past the end: clamped to it
    };
    for (auto& e : edits) {
        std::string t = text;
        size_t length = 7;
        // {5, 2} removes the last emoji's two units, {1, 2} swaps the first emoji for two U+FFFD,
        // and {9, 5} starts past the end, so the text is appended at 7.
        auto [range, added] = TextMetrics::replace(t, length, e.range, e.with);
        EXPECT_EQ(t, e.after) << e.with;
        EXPECT_EQ(length, TextMetrics::utf16Length(e.after)) << e.with;
        EXPECT_EQ(added, e.added) << e.with;
        // In each case the returned range ends within the original length of 7.
        EXPECT_LE(range.end(), 7u) << e.with;
    }
}

TEST_F(TextAndControlsTest, WrappingBreaksBetweenCharacters) {
    Font f = Font::system(10);
    // At 5 points a character four fit in 20, and at 10 points two CJK characters fit in 25.
    EXPECT_EQ(TextMetrics::lines("abcdefg", f, 20), (std::vector<std::string>{"abcd", "efg"}));
    EXPECT_EQ(TextMetrics::lines("中文字", f, 25), (std::vector<std::string>{"中文", "字"}));
    // A width of 0 puts no limit on the line, so only the newline breaks it.
    EXPECT_EQ(TextMetrics::lines("ab\ncd", f, 0), (std::vector<std::string>{"ab", "cd"}));
    // The fourth argument caps the line count, dropping "efg".
    EXPECT_EQ(TextMetrics::lines("abcdefg", f, 20, 1), (std::vector<std::string>{"abcd"}));
    // A character wider than the line still takes a line of its own.
    EXPECT_EQ(TextMetrics::lines("中中", f, 5), (std::vector<std::string>{"中", "中"}));
    // Two wrapped lines of 12 points give a height of 24.
    EXPECT_EQ(TextMetrics::size("abcdefg", f, {20, 0}), (Size{20, 24}));
    // Twelve characters need three lines, 36 points, which overflow a height of 30, so only two
    // whole lines count.
    EXPECT_EQ(TextMetrics::size("abcdefghijkl", f, {20, 30}), (Size{20, 24}));  // whole lines only
}

TEST_F(TextAndControlsTest, RichTextRangesAreUtf16AndMergeAttributes) {
    // The emoji counts as two units: "a" is 0, the emoji 1 and 2, "中" 3, "b" 4 and "c" 5.
    AttributedString s("a😀中bc");
    EXPECT_EQ(s.length(), 6u);
    // Range {1, 3} covers the emoji and "中", splitting the string into three runs: before,
    // coloured and after.
    s.setColor(Color::red(), {1, 3});
    auto runs = s.runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].range, (base::Range{1, 3}));
    EXPECT_EQ(runs[1].attributes.color, Color::red());
    // Setting the font over the whole string leaves the colour set earlier in place.
    s.setFont(Font::boldSystem(12), {0, 6});
    EXPECT_EQ(s.attributesAt(2).color, Color::red());  // fonts merge over colours
    EXPECT_EQ(s.attributesAt(5).font, Font::boldSystem(12));

    // An emoji code replaced by one inline image keeps the text around it.
    AttributedString chat("hi[smile]!");
    // "[smile]" holds positions 2 to 8; one U+FFFC attachment character takes its place, so 10
    // units become 4.
    chat.replaceCharacters({2, 7}, AttributedString::withAttachment({Image::named("smile"), {}}));
    EXPECT_EQ(chat.length(), 4u);
    EXPECT_EQ(chat.string(), "hi\uFFFC!");
    auto att = chat.attachments();
    ASSERT_EQ(att.size(), 1u);
    // Attachments are listed with their position, here 2, where the code began.
    EXPECT_EQ(att[0].first, 2u);
    EXPECT_EQ(att[0].second.image.name, "smile");
    // Out-of-range edits are clamped, not faults.
    chat.deleteCharacters({3, 100});
    EXPECT_EQ(chat.string(), "hi\uFFFC");
    // A range wholly past the end changes nothing.
    chat.setColor(Color::blue(), {10, 5});
    // The substring is clamped to the two units from 1 to the end.
    EXPECT_EQ(chat.substring({1, 50}).string(), "i\uFFFC");
}

TEST_F(TextAndControlsTest, LabelSizesToItsTextAndLineCount) {
    Label l(Rect{0, 0, 40, 100});
    l.setFont(Font::system(10));
    l.setText("abcdefghij");  // 50 points wide
    // With the default line count the text stays on one line, so it reports its full 50 points
    // even when offered 40.
    EXPECT_EQ(l.sizeThatFits({40, 0}), (Size{50, 12}));  // one line: no wrapping
    l.setNumberOfLines(0);
    // A count of 0 lets it wrap: eight characters fit in 40, so ten take two 12-point lines.
    EXPECT_EQ(l.sizeThatFits({40, 0}), (Size{40, 24}));
    l.setNumberOfLines(0);
    // sizeToFit applies the same measurement to the frame.
    l.sizeToFit();
    EXPECT_EQ(l.frame().size, (Size{40, 24}));

    AttributedString a("ab");
    TextAttributes big;
    big.font = Font::system(20);
    a.append("cd", big);
    l.setAttributedText(a);
    EXPECT_EQ(l.text(), "abcd");
    // "ab" takes the label's 10-point font at 5 each and "cd" the 20-point font at 10 each; the
    // 20-point run's line height of 24 sets the height.
    EXPECT_EQ(l.sizeThatFits({0, 0}), (Size{5 + 5 + 10 + 10, 24}));  // the tallest run sets the line
    l.setText("plain");
    // Plain text replaces the attributed text instead of keeping its runs.
    EXPECT_FALSE(l.hasAttributedText());
}

TEST_F(TextAndControlsTest, ButtonStatesFallBackToNormal) {
    // Only "icon_on" is registered; the checks read image names, which Image::named keeps whether
    // or not the image is registered.
    Image::registerBundleImage("icon_on", {20, 20});
    auto b = std::make_shared<Button>(Rect{0, 0, 100, 40});
    b->setTitle("关注");
    b->setTitle("已关注", ControlStateSelected);
    b->setTitleColor(Color::hex("#ff351c"), ControlStateSelected);
    b->setImage(Image::named("icon_off"));
    b->setImage(Image::named("icon_on"), ControlStateSelected);
    // In the normal state the current title and the title label both show the normal title.
    EXPECT_EQ(b->currentTitle(), "关注");
    EXPECT_EQ(b->titleLabel()->text(), "关注");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "已关注");
    // The selected colour was given as "#ff351c", the same as these components.
    EXPECT_EQ(b->currentTitleColor(), Color(255, 53, 28));
    EXPECT_EQ(b->imageView()->image().name, "icon_on");
    b->setHighlighted(true);  // selected+highlighted falls back to selected
    EXPECT_EQ(b->currentTitle(), "已关注");
    b->setSelected(false);
    b->setHighlighted(false);
    b->setEnabled(false);  // disabled falls back to normal
    EXPECT_EQ(b->currentTitle(), "关注");
    EXPECT_EQ(b->imageView()->image().name, "icon_off");
    // The picture and the title sit side by side, centred.
    b->setEnabled(true);
    b->layoutSubviews();
    // The tolerance allows for rounding where the image's right edge meets the title's left edge.
    EXPECT_LE(b->imageView()->frame().maxX(), b->titleLabel()->frame().minX() + 1e-9);
}

TEST_F(TextAndControlsTest, ControlActionsPerEventAndWeakTargets) {
    struct Target : View {
        int taps = 0, values = 0;
        void tapped() { ++taps; }
        void changed(Control&) { ++values; }
    };
    auto b = std::make_shared<Button>(Rect{0, 0, 50, 50});
    auto target = std::make_shared<Target>();
    // The first target is given as a raw pointer and the second as a shared pointer, each for its
    // own event.
    b->addTarget(target.get(), &Target::tapped, ControlEventTouchUpInside);
    b->addTarget(target, &Target::changed, ControlEventValueChanged);
    b->sendActionsForControlEvents(ControlEventTouchUpInside);
    // Only the value-changed action runs here, since nothing is registered for touch-down.
    b->sendActionsForControlEvents(ControlEventValueChanged | ControlEventTouchDown);
    EXPECT_EQ(target->taps, 1);
    EXPECT_EQ(target->values, 1);
    // removeTarget drops only the events named, so the tap action stays and fires once more under
    // ControlEventAllEvents.
    b->removeTarget(target.get(), ControlEventValueChanged);
    b->sendActionsForControlEvents(ControlEventAllEvents);
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(target->values, 1);
    // A target that is gone is never called.
    target.reset();
    // Sent after the target is destroyed; no count can be read, so the test passes only if this
    // does not call into it.
    b->sendActionsForControlEvents(ControlEventTouchUpInside);
    int lambdaCalls = 0;
    // addAction returns an id that removeAction later uses to drop this one closure.
    int id = b->addAction([&](Control&) { ++lambdaCalls; }, ControlEventTouchUpInside);
    b->sendActionsForControlEvents(ControlEventTouchUpInside);
    b->removeAction(id);
    b->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(lambdaCalls, 1);
}

TEST_F(TextAndControlsTest, ImageViewLoadsUrlsThroughTheHookKeepingThePlaceholder) {
    std::vector<std::pair<std::string, std::function<void(const Image&)>>> pending;
    // The hook stores each request instead of loading, so the test decides when and with what each
    // request completes.
    setImageLoader([&](const std::string& url, std::function<void(const Image&)> done) {
        pending.emplace_back(url, std::move(done));
    });
    auto iv = std::make_shared<ImageView>(Rect{0, 0, 40, 40});
    // The placeholder shows at once and the URL is recorded while the load waits.
    iv->setImageWithUrl("http://h/a.png", Image::named("quibra_default_Ver"));
    EXPECT_EQ(iv->image().name, "quibra_default_Ver");
    EXPECT_EQ(iv->imageUrl(), "http://h/a.png");
    // A second request before the first completes makes the first one stale.
    iv->setImageWithUrl("http://h/b.png", Image::named("gift_love"));
    ASSERT_EQ(pending.size(), 2u);
    // Its URL no longer matches the view's, so the view keeps the newer placeholder.
    pending[0].second(Image::fromUrl("http://h/a.png", {10, 10}));  // a stale load is dropped
    EXPECT_EQ(iv->image().name, "gift_love");
    pending[1].second(Image::fromUrl("http://h/b.png", {10, 10}));
    EXPECT_EQ(iv->image().url, "http://h/b.png");
    // A failed load leaves the placeholder; a load for a destroyed view is harmless.
    iv->setImageWithUrl("http://h/c.png", Image::named("p"));
    // A null image counts as a failed load.
    pending[2].second(Image());
    EXPECT_EQ(iv->image().name, "p");
    iv->setImageWithUrl("http://h/d.png");
    iv.reset();
    // The view is already destroyed, so this completion must reach nothing.
    pending[3].second(Image::fromUrl("http://h/d.png"));
}

TEST_F(TextAndControlsTest, ButtonLoadsPerStateUrlImages) {
    std::vector<std::pair<std::string, std::function<void(const Image&)>>> pending;
    setImageLoader([&](const std::string& url, std::function<void(const Image&)> done) {
        pending.emplace_back(url, std::move(done));
    });
    auto b = std::make_shared<Button>(Rect{0, 0, 40, 40});
    // The image is requested for the normal state and the background image for the selected state,
    // giving two loads.
    b->setImageWithUrl("http://h/avatar.png", ControlStateNormal, Image::named("default_head"));
    b->setBackgroundImageWithUrl("http://h/bg.png", ControlStateSelected);
    EXPECT_EQ(b->currentImage().name, "default_head");
    ASSERT_EQ(pending.size(), 2u);
    pending[0].second(Image::fromUrl("http://h/avatar.png", {40, 40}));
    pending[1].second(Image::fromUrl("http://h/bg.png", {40, 40}));
    EXPECT_EQ(b->currentImage().url, "http://h/avatar.png");
    // Only the selected state has a background image, and the normal state does not fall back to
    // it.
    EXPECT_TRUE(b->currentBackgroundImage().isNull());
    b->setSelected(true);
    EXPECT_EQ(b->currentBackgroundImage().url, "http://h/bg.png");
    // An image set directly replaces a load still in flight.
    b->setImageWithUrl("http://h/late.png", ControlStateNormal);
    // Setting the image directly after the late request means that request's completion,
    // pending[2], is ignored.
    b->setImage(Image::named("local"));
    pending[2].second(Image::fromUrl("http://h/late.png"));
    b->setSelected(false);
    EXPECT_EQ(b->currentImage().name, "local");
}

TEST_F(TextAndControlsTest, ValueControlsClampAndReport) {
    Slider s(Rect{0, 0, 100, 30});
    s.setMinimumValue(0);
    s.setMaximumValue(10);
    // A value outside the range is clamped to the maximum.
    s.setValue(42);
    EXPECT_EQ(s.value(), 10);
    // The point maps linearly along the 100-point width: 25 / 100 * 10 = 2.5.
    EXPECT_DOUBLE_EQ(s.valueAtPoint({25, 10}), 2.5);

    PageControl pc;
    pc.setNumberOfPages(3);
    // A page past the last is clamped to the last, index 2 of 3.
    pc.setCurrentPage(7);
    EXPECT_EQ(pc.currentPage(), 2);
    pc.setHidesForSinglePage(true);
    pc.setNumberOfPages(1);
    // With hidesForSinglePage set, dropping to one page hides the control.
    EXPECT_TRUE(pc.isHidden());

    SegmentedControl seg(std::vector<std::string>{"日", "周", "月"});
    // A new control starts with no segment selected.
    EXPECT_EQ(seg.selectedSegmentIndex(), SegmentedControl::NoSegment);
    seg.setSelectedSegmentIndex(1);
    // Removing a segment before the selected one shifts the selection down with it, from 1 to 0.
    seg.removeSegmentAtIndex(0);
    EXPECT_EQ(seg.selectedSegmentIndex(), 0);
    EXPECT_EQ(seg.titleForSegmentAtIndex(0), "周");
    seg.setSelectedSegmentIndex(9);
    // An index out of range clears the selection instead of clamping.
    EXPECT_EQ(seg.selectedSegmentIndex(), SegmentedControl::NoSegment);
}

TEST_F(TextAndControlsTest, PickerAsksItsSourcesAndClampsSelection) {
    struct Source : PickerViewDataSource, PickerViewDelegate {
        std::vector<std::pair<int, int>> picked;
        int numberOfComponentsInPickerView(PickerView&) override { return 2; }
        int numberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? 12 : 3; }
        std::optional<std::string> titleForRow(PickerView&, int row, int c) override {
            // Rows are numbered from 1 in their titles, so row 2 of component 0 reads "3月".
            return std::to_string(row + 1) + (c == 0 ? "月" : "周");
        }
        void didSelectRow(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
    };
    auto src = std::make_shared<Source>();
    PickerView p;
    p.setDataSource(src);
    p.setDelegate(src);
    p.reloadAllComponents();
    EXPECT_EQ(p.titleForRow(2, 0), "3月");
    // Row 40 is past the three rows of component 1, so it is clamped to the last, 2.
    p.selectRow(40, 1);
    EXPECT_EQ(p.selectedRowInComponent(1), 2);
    EXPECT_TRUE(src->picked.empty());  // by code: no delegate call
    // pickRow, unlike selectRow, tells the delegate.
    p.pickRow(5, 0);
    EXPECT_EQ(src->picked, (std::vector<std::pair<int, int>>{{5, 0}}));
    // src is both data source and delegate; once it is released, the picker reports no components.
    src.reset();  // the delegate is gone: nothing is called
    p.pickRow(1, 0);
    EXPECT_EQ(p.numberOfComponents(), 0);
}
