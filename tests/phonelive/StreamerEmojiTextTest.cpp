// Emoji codes in chat text becoming inline images.
#include "phonelive/EmotionAttributedString.h"

#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

// The text with every image character written as <name>.
std::string render(const ui::AttributedString& s) {
    // Walks the UTF-16 units and compares the next attachment's position with the current index;
    // on a match it writes <name> in place of that unit, otherwise it converts the unit back to
    // UTF-8.
    std::string out;
    auto atts = s.attachments();
    size_t next = 0;
    const auto& u = s.utf16();
    for (size_t i = 0; i < u.size(); ++i) {
        if (next < atts.size() && atts[next].first == i) {
            out += "<" + atts[next++].second.image.name + ">";
        } else {
            out += base::fromUtf16(std::u16string(1, u[i]));
        }
    }
    return out;
}

struct Case {
    const char* text;
    const char* shown;
};

// A code is replaced only when it is a lowercase f with a number from 1 to 104 and no leading zero
// or space; a stray '[' before a code stays text, so "[f:5[f:6]" keeps "[f:5" and turns only [f:6]
// into an image.
TEST(StreamerEmojiText, CodesBecomeImagesAndEverythingElseStaysText) {
    const Case cases[] = {
        {"no codes here", "no codes here"},
        {"ab[f:3]", "ab<a3.png>"},
        {"[f:1][f:104]", "<a1.png><a104.png>"},
        {"hi [f:7] there", "hi <a7.png> there"},
        {"[f:0]", "[f:0]"},
        {"[f:105]", "[f:105]"},
        {"[f:05]", "[f:05]"},
        {"[F:5]", "[F:5]"},
        {"[f: 5]", "[f: 5]"},
        {"[[f:5]", "[<a5.png>"},
        {"[f:5[f:6]", "[f:5<a6.png>"},
        {"[word] [12]", "[word] [12]"},
        {"x]y[f:2", "x]y[f:2"},
        {"表情[f:88]后", "表情<a88.png>后"},
    };
    for (const auto& c : cases) {
        auto rich = EmotionAttributedString::emotionAttributedStringFrom(c.text);
        EXPECT_EQ(render(rich), c.shown) << c.text;
    }
}

TEST(StreamerEmojiText, AttachmentsCarryTheirPositionAndTheTextKeepsItsAttributes) {
    ui::AttributedString text("ab[f:3]cd[f:10]");
    // The text is rewritten in place, each code collapsing to one space: "ab[f:3]cd[f:10]" becomes
    // "ab cd ", with attachments at positions 2 and 5, each one unit long.
    auto atts = EmotionAttributedString::attachmentsForAttributedString(text);
    ASSERT_EQ(atts.size(), 2u);
    EXPECT_EQ(text.string(), "ab cd ");
    EXPECT_EQ(atts[0].range, (TQTextAttachment::Range{2, 1}));
    EXPECT_EQ(atts[1].range, (TQTextAttachment::Range{5, 1}));
    EXPECT_EQ(atts[1].image.name, "a10.png");

    ui::TextAttributes red;
    red.color = ui::Color{255, 0, 0, 1};
    red.font = ui::Font::boldSystem(30);
    // Letters take the given attributes; the image unit at position 2 carries only its attachment,
    // bounds 15×15 raised 2.5 below the baseline.
    auto rich = EmotionAttributedString::emotionAttributedStringFrom("ab[f:3]", red);
    ASSERT_EQ(rich.length(), 3u);
    EXPECT_EQ(rich.attributesAt(0).color, red.color);
    auto img = rich.attributesAt(2);
    ASSERT_TRUE(img.attachment.has_value());
    EXPECT_FALSE(img.color.has_value());  // the image carries only itself
    EXPECT_EQ(img.attachment->bounds, (ui::Rect{0, -2.5, 15, 15}));

    // Text with no codes comes back equal to a plain attributed string with the same attributes.
    auto plain = EmotionAttributedString::emotionAttributedStringFrom("plain", red);
    EXPECT_EQ(plain, ui::AttributedString("plain", red));
}

TEST(StreamerEmojiText, KnownCodesAndBounds) {
    // There are 104 known codes, running from [f:1] to [f:104].
    auto codes = EmotionAttributedString::emojiStringArray();
    ASSERT_EQ(codes.size(), 104u);
    EXPECT_EQ(codes.front(), "[f:1]");
    EXPECT_EQ(codes.back(), "[f:104]");

    // Each image is 15 wide whatever the font; a line of only images is as high as the font's line.
    auto r = EmotionAttributedString::boundsForString("[f:1][f:2]", {0, 0});
    // Two images at 15 each give a width of 30.
    EXPECT_DOUBLE_EQ(r.width(), 30);
    ui::TextAttributes big;
    big.font = ui::Font::system(20);
    auto w = EmotionAttributedString::boundsForString("[f:1]ab", {0, 0}, big);
    // 15 for the image plus two letters of 10 each in the 20-point font; the height 24 is that
    // font's line.
    EXPECT_DOUBLE_EQ(w.width(), 15 + 2 * 10);
    EXPECT_DOUBLE_EQ(w.height(), 24);
    // Wrapped in a box narrower than the content.
    auto wrapped = EmotionAttributedString::boundsWithSize(
        EmotionAttributedString::emotionAttributedStringFrom("[f:1][f:2][f:3]"), {31, 0});
    // A box 31 wide fits two 15-wide images (30) but not three, so the third wraps to a second
    // line: 2 × 15 high.
    EXPECT_DOUBLE_EQ(wrapped.height(), 2 * 15);
}

} // namespace
