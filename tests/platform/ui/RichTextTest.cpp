// The chat list's rich-text container and label.
#include <gtest/gtest.h>

#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
namespace t = ui::testing;

namespace {
// Each test starts and ends with the main run loop and the shared application reset, so windows,
// taps and timers from one test cannot reach the next.
class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        // The virtual clock keeps timed work under the test's control instead of the wall clock.
        base::RunLoop::main().useVirtualClock(true);
        Application::shared().reset();
    }
    void TearDown() override {
        Application::shared().reset();
        base::RunLoop::main().reset();
    }
};
} // namespace

TEST_F(RichTextTest, RowOfBadgeNameAndEmojiLaysOutWithPositions) {
    RichTextContainer row;
    row.characterSpacing = 0;
    auto badge = View::make(Rect{3, 0, 51, 16});
    row.appendView(badge);
    // The link spans positions 1 to 5: the badge view takes position 0 as one slot, and " 小明: " is
    // five UTF-16 units.
    row.appendLink(" 小明: ", "name", Font::system(13), Color::hex("#007aff"), 0);
    row.appendText("hi[f:01]", Font::system(13));
    // Position of the code: its place in the text plus the name's length plus one badge.
    row.addImage("f01", {17, 17}, {1 + 5 + 2, 6});
    // The length counts one slot for the badge, five for the name and eight for "hi[f:01]", so 1 +
    // 5 + 8 = 14, while the plain text leaves the view out.
    EXPECT_EQ(row.length(), 14u);
    EXPECT_EQ(row.plainText(), " 小明: hi[f:01]");
    EXPECT_EQ(row.imageNames(), (std::vector<std::string>{"f01"}));

    // With characterSpacing 0, a 13-point font advances 6.5 per ASCII character and 13 per CJK
    // character.
    double h = row.layoutForWidth(300);
    // One line: the tallest item is the 17-point emoji.
    EXPECT_DOUBLE_EQ(h, 17);
    EXPECT_EQ(row.rectForPosition(0), (Rect{0, 0, 54, 16}));          // the badge slot ends at its right edge
    EXPECT_EQ(row.rectForPosition(1).x(), 54);                        // the name follows
    // That is 54 + 45.5 + 13 = 112.5: three ASCII and two CJK characters of the name, then "h" and
    // "i".
    EXPECT_DOUBLE_EQ(row.rectForPosition(8).x(), 54 + 6.5 * 3 + 13 * 2 + 6.5 * 2);  // after the name and "hi"
    EXPECT_EQ(row.rectForPosition(8).width(), 17);                   // the code is one image
    EXPECT_EQ(row.frameForView(0), (Rect{3, 0, 51, 16}));
    // Overlapping or outside ranges are dropped.
    row.addImage("bad", {17, 17}, {9, 2});
    // This range ends at 18, past the length of 14.
    row.addImage("bad", {17, 17}, {13, 5});
    EXPECT_EQ(row.imageNames().size(), 1u);
}

TEST_F(RichTextTest, ClearedContainerComposesAsANewOne) {
    // Builds the same row of badge, link, bold white text with a newline, an image over the emoji
    // code and a trailing image, so two containers can be compared position by position.
    auto compose = [](RichTextContainer& row, const View::Ptr& badge) {
        row.appendView(badge);
        row.appendLink(" 小明: ", "name", Font::system(13), Color::hex("#007aff"), 0);
        row.appendText("hi[f:01]\n再见", Font::boldSystem(13), Color::white());
        row.addImage("f01", {17, 17}, {1 + 5 + 2, 6});
        row.appendImage("a104", {17, 17});
    };
    // This container gets non-default settings and extra content and is laid out once, so clear()
    // must reset settings, content and layout results alike.
    RichTextContainer used;
    used.characterSpacing = 3;
    used.lineSpacing = 9;
    used.numberOfLines = 1;
    used.font = Font::system(20);
    used.textColor = Color::white();
    compose(used, View::make(Rect{3, 0, 51, 16}));
    used.appendText("🙂 more", Font::system(30));
    used.layoutForWidth(40);
    used.clear();
    RichTextContainer fresh;
    EXPECT_EQ(used.length(), 0u);
    EXPECT_EQ(used.text(), "");
    EXPECT_TRUE(used.views().empty() && used.links().empty() && used.imageNames().empty());
    EXPECT_EQ(used.textSize(), (Size{0, 0}));
    EXPECT_EQ(used.laidOutWidth(), 0);
    EXPECT_EQ(used.textColor, fresh.textColor);
    EXPECT_EQ(used.font, fresh.font);
    EXPECT_EQ(used.lineSpacing, fresh.lineSpacing);
    EXPECT_EQ(used.characterSpacing, fresh.characterSpacing);
    EXPECT_EQ(used.numberOfLines, fresh.numberOfLines);

    auto badge = View::make(Rect{3, 0, 51, 16});
    // The same badge view goes into both containers; frameForView compares only its slot in each.
    compose(used, badge);
    compose(fresh, badge);
    EXPECT_EQ(used.layoutForWidth(120), fresh.layoutForWidth(120));
    EXPECT_EQ(used.text(), fresh.text());
    EXPECT_EQ(used.imageNames(), fresh.imageNames());
    EXPECT_EQ(used.textSize(), fresh.textSize());
    for (size_t p = 0; p < fresh.length(); ++p) {
        EXPECT_EQ(used.rectForPosition(p), fresh.rectForPosition(p)) << p;
        EXPECT_EQ(used.fontAt(p), fresh.fontAt(p)) << p;
        EXPECT_EQ(used.colorAt(p), fresh.colorAt(p)) << p;
    }
    EXPECT_EQ(used.frameForView(0), fresh.frameForView(0));
    ASSERT_EQ(used.links().size(), 1u);
    EXPECT_EQ(used.links()[0].range, fresh.links()[0].range);
    // Position 2 lies inside the link's range of 1 to 5, so a point at its origin must hit the one
    // link.
    EXPECT_EQ(used.linkAtPoint(used.rectForPosition(2).origin), &used.links()[0]);
}

TEST_F(RichTextTest, WrapsAtCharactersWithLineSpacingAndDefaults) {
    RichTextContainer c;  // defaults: 15-point font, spacing 1, line spacing 2
    EXPECT_EQ(c.textColor, Color(51, 51, 51));
    c.appendText("abcdefghij");  // each 7.5 + 1
    double h = c.layoutForWidth(40);  // four per line
    // Ten characters at 8.5 each give lines of 4, 4 and 2, since five would need 42.5; three
    // 18-point lines plus two gaps of 2 make 58.
    EXPECT_DOUBLE_EQ(h, 3 * 18 + 2 * 2);
    // Position 4 starts the second line, one line height plus one gap down: 18 + 2 = 20.
    EXPECT_EQ(c.rectForPosition(4).origin, (Point{0, 20}));
    EXPECT_EQ(c.colorAt(0), Color(51, 51, 51));
    RichTextContainer empty;
    // A container with no content lays out to zero height.
    EXPECT_EQ(empty.layoutForWidth(100), 0);
}

TEST_F(RichTextTest, LabelPlacesEmbeddedViewsAndReportsLinkTaps) {
    // Records the data of each link tapped, in order.
    struct Delegate : RichLabelDelegate {
        std::vector<std::string> links;
        void didSelectLinkWithData(RichLabel&, const std::string& data) override { links.push_back(data); }
    };
    auto window = std::make_shared<Window>(Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    auto row = std::make_shared<RichTextContainer>();
    row->characterSpacing = 0;
    auto gift = std::make_shared<ImageView>(Rect{0, 0, 17, 17});
    gift->setImage(Image::named("quibra_default"));
    row->appendText("送出 ", Font::system(13));
    row->appendView(gift);
    row->appendLink(" x3", "amount", Font::system(13));
    row->layoutForWidth(300);
    auto label = std::make_shared<RichLabel>(Rect{2, 100, 300, 20});
    auto d = std::make_shared<Delegate>();
    label->setDelegate(d);
    label->setTextContainer(row);
    window->addSubview(label);
    window->layoutIfNeeded();
    EXPECT_EQ(gift->superview(), label.get());
    // "送出 " is two CJK characters and a space at 13 points, 13 * 2 + 6.5 = 32.5, where the gift
    // sits in the label's coordinates.
    EXPECT_EQ(gift->frame(), (Rect{13 * 2 + 6.5, 0, 17, 17}));
    EXPECT_EQ(t::findImage("quibra_default"), gift.get());
    // The label's text is the container's plain text: the view adds no character, so the two
    // spaces around it meet.
    EXPECT_EQ(t::findText("送出  x3"), label.get());

    // In label coordinates this is x = 55, inside " x3", which runs from 32.5 + 17 = 49.5 to 69; y
    // 105 is 5 points into the label at y 100.
    t::tapPoint({2 + 33 + 17 + 5, 105});  // on " x3"
    t::tapPoint({2 + 5, 105});            // on plain text
    // Only the tap on the link reaches the delegate; the tap on plain text adds nothing.
    EXPECT_EQ(d->links, (std::vector<std::string>{"amount"}));

    // Handing the row to another label moves its views there.
    auto other = std::make_shared<RichLabel>(Rect{0, 0, 300, 20});
    other->setTextContainer(row);
    EXPECT_EQ(gift->superview(), other.get());
}
