/*
 * Exercises the app's small widgets and helpers: picture buttons and their title and image
 * rectangles, a text view's placeholder, a drop-down menu of buttons, colour parsing, label
 * colouring between markers, text measurement and image helpers, the view-to-controller lookup,
 * the network probe and an outlined label. Several tests drive a widget through its platform base
 * type, ui::Button or ui::TextView, to check that the app's rules still hold when the base methods
 * are called. Widgets that need a window are shown in the key window under a CustomViewController
 * host that the test keeps alive.
 */
#include "AppTestSupport.h"

#include "app/Buttons.h"
#include "app/JMenuView.h"
#include "app/JTextView.h"
#include "app/QuibraLabel.h"
#include "app/QuibraTools.h"
#include "app/UIColorCommon.h"
#include "app/UIViewAdditions.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/testing/Driver.h"

namespace {

class WidgetsTest : public AppTest {};

TEST_F(WidgetsTest, PictureButtonRectangles)
{
    // A 100 wide frame splits into a 55 wide title on the left and a 45 wide image on the right;
    // an empty content rect still gives these, so they follow the frame.
    ButtonImgRight right(ui::Rect(0, 0, 100, 30));
    EXPECT_EQ(right.titleRectForContentRect({}), ui::Rect(0, 0, 55, 30));
    EXPECT_EQ(right.imageRectForContentRect({}), ui::Rect(55, 0, 45, 30));
    EXPECT_EQ(right.titleLabel()->font(), ui::Font::system(15));

    // JButton stacks a 30 high image at y 5 over a 20 high title at y 35 in a 60 point square.
    JButton stacked(ui::Rect(0, 0, 60, 60));
    EXPECT_EQ(stacked.imageRectForContentRect({}), ui::Rect(0, 5, 60, 30));
    EXPECT_EQ(stacked.titleRectForContentRect({}), ui::Rect(0, 35, 60, 20));

    CustomButton icon(ui::Rect(0, 0, 80, 50));
    // CustomButton centres a 30 point image across the width: (80 - 30) / 2 = 25.
    EXPECT_EQ(icon.imageRectForContentRect({0, 0, 80, 50}), ui::Rect(25, 5, 30, 30));
    EXPECT_EQ(icon.titleRectForContentRect({0, 0, 80, 50}), ui::Rect(0, 37, 80, 12));
}

TEST_F(WidgetsTest, ButtonImageLeftWidensToItsTitle)
{
    // The frame keeps its origin and height and becomes 20 plus the title's width in the 13 point
    // system font.
    ButtonImageLeft views(ui::Rect(5, 5, 100, 20));
    views.setTitle("1234");
    EXPECT_EQ(views.frame(), ui::Rect(5, 5, 20 + ui::TextMetrics::width("1234", ui::Font::system(13)), 20));
    EXPECT_EQ(views.imageRectForContentRect({}), ui::Rect(0, 0, 20, 20));
    // Six characters at 13 points each give 20 + 78 = 98, so a title set for the selected state
    // resizes the button too.
    views.setTitle("观看人数很多", ui::ControlStateSelected);
    EXPECT_EQ(views.frame().width(), 20 + 6 * 13);
    // Through the platform's type, as the platform and shared code call it.
    ui::Button& plain = views;
    // Setting the title through the base reference still resizes, so the resizing is reached
    // through ui::Button.
    plain.setTitle("12");
    EXPECT_EQ(views.frame().width(), 20 + ui::TextMetrics::width("12", ui::Font::system(13)));
}

TEST_F(WidgetsTest, TextViewRulesHoldThroughThePlatformType)
{
    auto input = std::make_shared<JTextView>(ui::Rect(0, 100, 200, 80));
    input->setPlacehoder("起个名字");
    ui::TextView& plain = *input;
    // Through ui::TextView, non-empty text hides the placeholder, empty text shows it, and setFont
    // reaches the placeholder's font.
    plain.setAttributedText(ui::AttributedString("有字"));
    EXPECT_TRUE(input->placehoderLabel()->isHidden());
    plain.setAttributedText(ui::AttributedString(""));
    EXPECT_FALSE(input->placehoderLabel()->isHidden());
    plain.setFont(ui::Font::system(12));
    EXPECT_EQ(input->placehoderLabel()->font(), ui::Font::system(12));
}

TEST_F(WidgetsTest, MenuRowsSeparatorsAndSelection)
{
    // The menu gets a 1 point border and 5 point corners.
    auto menu = JMenuView::initWithFrame(ui::Rect(0, 0, 60, 90), ui::Color::white());
    EXPECT_EQ(menu->layer().borderWidth, 1);
    EXPECT_EQ(menu->layer().cornerRadius, 5);
    // Three titles make three 30 high rows tagged by index, and a 1 point separator at the top of
    // each row after the first, at y 30 and 60.
    menu->getButtonArray({"20", "25", "30"}, ui::Color::white(), ui::Color::lightGray());
    std::vector<ui::Button*> rows;
    std::vector<ui::View*> separators;
    // Buttons are rows and every other subview is a separator, kept in subview order.
    for (const auto& v : menu->subviews()) {
        if (auto* b = dynamic_cast<ui::Button*>(v.get())) rows.push_back(b);
        else separators.push_back(v.get());
    }
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(separators.size(), 2u);
    EXPECT_EQ(rows[2]->frame(), ui::Rect(0, 60, 60, 30));
    EXPECT_EQ(rows[2]->tag(), 2);
    EXPECT_EQ(separators[0]->frame(), ui::Rect(0, 30, 60, 1));
    EXPECT_EQ(separators[1]->frame(), ui::Rect(0, 60, 60, 1));

    auto host = std::make_shared<CustomViewController>();
    auto window = ui::testing::showInKeyWindow(host);
    host->view()->addSubview(menu);
    std::string chosen;
    // The callback gets the tapped row; dismiss(false) takes the menu out of its superview, which
    // is checked below.
    menu->setSelectItemAtIndex([&](ui::Button& row) {
        chosen = row.currentTitle();
        menu->dismiss(false);
    });
    ASSERT_TRUE(ui::testing::tapText("25"));
    EXPECT_EQ(chosen, "25");
    EXPECT_EQ(menu->superview(), nullptr);

    // An empty title list adds neither rows nor separators.
    auto empty = JMenuView::initWithFrame(ui::Rect(0, 0, 60, 90), ui::Color::white());
    empty->getButtonArray({}, ui::Color::white(), ui::Color::white());
    EXPECT_TRUE(empty->subviews().empty());
}

TEST_F(WidgetsTest, TextViewPlaceholderFollowsTheText)
{
    auto host = std::make_shared<CustomViewController>();
    auto window = ui::testing::showInKeyWindow(host);
    auto input = std::make_shared<JTextView>(ui::Rect(0, 100, 200, 80));
    host->view()->addSubview(input);
    // In a 200 wide text view the placeholder sits at 5,8 and is 190 wide, and this long text
    // wraps to three lines of the 18 point font.
    input->setPlacehoder("给你的直播起个名字吧，让更多的人看到你的直播");
    input->layoutIfNeeded();
    auto* placeholder = input->placehoderLabel();
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_EQ(placeholder->frame().x(), 5);
    EXPECT_EQ(placeholder->frame().y(), 8);
    EXPECT_EQ(placeholder->frame().width(), 190);
    EXPECT_DOUBLE_EQ(placeholder->frame().height(), 3 * ui::Font::system(18).lineHeight()) << "a long placeholder wraps";

    // Typing and deleting through the driver go through the editing path; setText, below, must
    // reach the same rule.
    ASSERT_TRUE(input->becomeFirstResponder());
    ASSERT_TRUE(ui::testing::type("a"));
    EXPECT_TRUE(placeholder->isHidden());
    ASSERT_TRUE(ui::testing::backspace());
    EXPECT_FALSE(placeholder->isHidden());
    input->setText("我的直播");
    EXPECT_TRUE(placeholder->isHidden());
    input->setText("");
    EXPECT_FALSE(placeholder->isHidden());
    input->setFont(ui::Font::system(14));
    EXPECT_EQ(placeholder->font(), ui::Font::system(14));
}

TEST_F(WidgetsTest, ColoursFromText)
{
    const ui::Color orange = ui::Color::rgb(0xff, 0x88, 0x00);
    // Surrounding whitespace, including ideographic space, no-break space and paragraph separator,
    // is trimmed, and a leading #, 0x or 0X is dropped; hex digits may be in either case.
    for (const char* text : {"  ff8800 \n", "#ff8800", "0xff8800", "0XFF8800", "FF8800", "\u3000#ff8800\u3000",
                             "\u00a0ff8800\u2029"})
        EXPECT_EQ(UIColorCommon::colorWithHexString(text), orange) << text;
    // Anything other than six hex digits after trimming, such as the three-digit form or seven
    // digits, gives clear.
    EXPECT_EQ(UIColorCommon::colorWithHexString("#f80"), ui::Color::clear());
    EXPECT_EQ(UIColorCommon::colorWithHexString("#ff88001"), ui::Color::clear());
    // The optional second argument sets the alpha.
    EXPECT_EQ(UIColorCommon::colorWithHexString("ff8800", 0.5), orange.withAlpha(0.5));
    EXPECT_EQ(OMLCustomTools::getColor("#ff351c"), ui::Color::rgb(255, 53, 28));
}

TEST_F(WidgetsTest, LabelColouringBetweenMarkers)
{
    auto label = std::make_shared<ui::Label>();
    label->setText("充值30元");
    // Only the text strictly between the markers is coloured: in 充值30元 that is index 2, length 2,
    // so there are three runs, the middle in 255,55,27 and the others dark grey.
    QuibraTools::setAttribute(label, "值", "元");
    auto runs = label->attributedText().runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].range, (base::Range{2, 2}));
    EXPECT_EQ(runs[1].attributes.color, ui::Color::rgb(255, 55, 27));
    EXPECT_EQ(runs[0].attributes.color, ui::Color::darkGray());

    label->setText("欢迎来到小明 的直播间");
    // The end marker may be a space; the name between 到 at index 3 and the space starts at 4 and
    // is two characters long.
    QuibraTools::setAttribute(label, "到", " ");
    EXPECT_EQ(label->attributedText().runs()[1].range, (base::Range{4, 2}));

    label->setText("等级:LV5");
    // With only a start marker, the colouring runs to the end: after : at index 2, that is three
    // characters.
    QuibraTools::setAttribute(label, ":");
    EXPECT_EQ(label->attributedText().runs().back().range, (base::Range{3, 3}));

    label->setText("没有标记");
    QuibraTools::setAttribute(label, "[", "]"); // missing markers colour nothing, and do not crash
    EXPECT_EQ(label->attributedText().runs().size(), 1u);
}

TEST_F(WidgetsTest, TextSizeAndImages)
{
    // abcd at 10 points measures 20 by 12 inside a 100 point square.
    auto size = QuibraTools::sizeOfStr("abcd", ui::Font::system(10), {100, 100});
    EXPECT_EQ(size, (ui::Size{20, 12}));
    // Five 10-point characters in a 20 wide bound fit two to a line, so three lines of 12 make 36.
    auto wrapped = OMLCustomTools::sizeOfStr("一二三四五", ui::Font::system(10), {20, 1000});
    EXPECT_EQ(wrapped, (ui::Size{20, 36}));
    // A 25 high limit holds two whole lines, so the height is 24.
    auto cut = QuibraTools::sizeOfStr("一二三四五", ui::Font::system(10), {20, 25});
    EXPECT_EQ(cut.height, 24) << "lines beyond the maximum height are cut";
    // imageWithColor gives a 1 by 1 image.
    EXPECT_EQ(QuibraTools::imageWithColor(ui::Color::red()).size, (ui::Size{1, 1}));
    EXPECT_EQ(QuibraTools::scaleToSize(ui::Image::named("tab_me"), {60, 60}).size, (ui::Size{60, 60}));
    EXPECT_EQ(QuibraTools::imageWithRenderingMode("tab_me_on").name, "tab_me_on");
}

TEST_F(WidgetsTest, OwningControllerOfAView)
{
    auto screen = std::make_shared<CustomViewController>();
    auto window = ui::testing::showInKeyWindow(screen);
    // A view inside a shown controller's hierarchy maps to that controller; a view in no hierarchy
    // gives nullptr.
    EXPECT_EQ(UIViewAdditions::viewController(*screen->navTitle()), screen.get());
    ui::View loose;
    EXPECT_EQ(UIViewAdditions::viewController(loose), nullptr);
}

TEST_F(WidgetsTest, NetworkTypeWithoutAStatusBar)
{
    // Without a probe, the network type is empty and isOnNetWork is false.
    EXPECT_EQ(QuibraTools::getNetWorkStates(), "") << "no application probe yet";
    EXPECT_FALSE(QuibraTools::isOnNetWork());
}

TEST_F(WidgetsTest, OutlinedLabelDrawsOverItsOutline)
{
    QuibraLabel label(ui::Rect(0, 0, 100, 20));
    // With a shadow offset set, one draw makes one stroke pass and then one text draw, and the
    // offset stays as set.
    label.setShadowOffset({1, 1});
    label.drawTextInRect(label.bounds());
    EXPECT_EQ(label.strokePasses(), 1);
    EXPECT_EQ(label.drawCount(), 1);
    EXPECT_EQ(label.shadowOffset(), (ui::Size{1, 1}));
}

} // namespace
