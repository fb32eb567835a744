// Touch delivery, gesture recognizers, scrolling, text input and the view test driver, in a key window.
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

using namespace ui;
namespace t = ui::testing;

namespace {

// Each test gets a fresh run loop on a virtual clock, a reset application and a 375×667 window
// made key and visible before the test body runs.
class GestureAndDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        Application::shared().reset();
        window = std::make_shared<Window>(Rect{0, 0, 375, 667});
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Ending any editing first keeps a first responder from outliving its window into the next
        // test.
        if (auto* r = Responder::currentFirstResponder()) r->resignFirstResponder();
        window.reset();
        Application::shared().reset();
        base::NotificationCenter::defaultCenter().removeAllObservers();
        base::RunLoop::main().reset();
    }
    // Builds a T with frame f and adds it to parent, or to the window when parent is null; the
    // returned pointer lets the test keep working with it.
    template <class T = View>
    std::shared_ptr<T> add(Rect f, View* parent = nullptr) {
        auto v = std::make_shared<T>(f);
        (parent ? parent : window.get())->addSubview(v);
        return v;
    }
    std::shared_ptr<Window> window;
};

// Delegate whose three answers the tests flip between gestures; the defaults let a recognizer
// begin, receive every touch and not share a touch with others.
struct Recorder : GestureRecognizerDelegate {
    bool allowBegin = true, allowTouch = true, together = false;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return allowBegin; }
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return allowTouch; }
    bool shouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override { return together; }
};

} // namespace

TEST_F(GestureAndDriverTest, TapReachesButtonsAndFindersSeeWhatIsShown) {
    auto b = add<Button>({20, 100, 120, 44});
    b->setTitle("登录");
    int taps = 0;
    b->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    EXPECT_EQ(t::findText("登录"), b.get());  // the button, not its inner label
    EXPECT_TRUE(t::tapText("登录"));
    EXPECT_EQ(taps, 1);

    // Disabled, hidden or covered buttons do not fire.
    b->setEnabled(false);
    // A disabled button fires nothing; the taps count is checked still at 1 further down.
    t::tap(b.get());
    b->setEnabled(true);
    // The cover spans y 0..300 and lies over the button (y 100..144), so the tap lands on the
    // cover instead and reports failure.
    auto cover = add({0, 0, 375, 300});
    EXPECT_FALSE(t::tap(b.get()));
    cover->removeFromSuperview();
    // A label over a tappable view passes the tap to what lies behind it.
    auto behind = add<Button>({0, 400, 375, 60});
    int behindTaps = 0;
    behind->addAction([&](Control&) { ++behindTaps; }, ControlEventTouchUpInside);
    // The caption lies inside the behind button's frame (y 410..430 within 400..460) and is added
    // after it, so it sits on top.
    auto caption = add<Label>({10, 410, 200, 20});
    caption->setText("更多");
    EXPECT_TRUE(t::tapText("更多"));
    EXPECT_EQ(behindTaps, 1);
    // Once hidden, the button is skipped both by the finder and by tapping by text.
    b->setHidden(true);
    EXPECT_EQ(t::findText("登录"), nullptr);
    EXPECT_FALSE(t::tapText("登录"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(t::findByText("登录", {nullptr, true}).size(), 1u);  // unless hidden ones are asked for
}

TEST_F(GestureAndDriverTest, TapRecognizerAsksItsDelegateAndYieldsToControls) {
    auto panel = add({0, 0, 375, 400});
    auto tapG = std::make_shared<TapGestureRecognizer>();
    int recognized = 0;
    Point where;
    tapG->addAction([&](GestureRecognizer& g) {
        ++recognized;
        EXPECT_EQ(g.state(), GestureState::Ended);
        where = g.locationInView(panel.get());
    });
    Recorder rec;
    tapG->setDelegate(&rec);
    panel->addGestureRecognizer(tapG);
    // The panel sits at the window origin, so the location in the panel equals the window point.
    t::tapPoint({50, 60});
    EXPECT_EQ(recognized, 1);
    EXPECT_EQ(where, (Point{50, 60}));
    // With shouldBegin refused, and then with the touch refused, neither tap is recognized; the
    // count stays at 1.
    rec.allowBegin = false;
    t::tapPoint({50, 60});
    rec.allowBegin = true;
    rec.allowTouch = false;
    t::tapPoint({50, 60});
    EXPECT_EQ(recognized, 1);
    rec.allowTouch = true;

    // A button inside the panel keeps its own taps.
    auto b = add<Button>({200, 200, 60, 40}, panel.get());
    int buttonTaps = 0;
    b->addAction([&](Control&) { ++buttonTaps; }, ControlEventTouchUpInside);
    // The tap goes to the button's action, and the panel's recognizer sees nothing of it.
    t::tap(b.get());
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(recognized, 1);

    // Double taps need two.
    auto twice = std::make_shared<TapGestureRecognizer>();
    twice->setNumberOfTapsRequired(2);
    int doubles = 0;
    twice->addAction([&](GestureRecognizer&) { ++doubles; });
    panel->addGestureRecognizer(twice);
    // Lets the single-tap recognizer, whose delegate this is, recognize alongside the double-tap
    // one.
    rec.together = true;
    // The third argument is the number of taps; one tap leaves the double-tap recognizer unfired.
    t::tapPoint({10, 10}, nullptr, 1);
    EXPECT_EQ(doubles, 0);
    t::tapPoint({10, 10}, nullptr, 2);
    EXPECT_EQ(doubles, 1);
}

TEST_F(GestureAndDriverTest, PanReportsTranslationVelocityAndStates) {
    auto v = add({0, 0, 375, 667});
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<GestureState> states;
    Point lastTranslation;
    pan->addAction([&](GestureRecognizer& g) {
        states.push_back(g.state());
        lastTranslation = static_cast<PanGestureRecognizer&>(g).translationInView(v.get());
    });
    v->addGestureRecognizer(pan);
    t::beginPan({100, 100});
    t::movePan({105, 100}, 0.05);  // under the hysteresis
    EXPECT_TRUE(states.empty());
    // Thirty points from the start is past the hysteresis, so the gesture begins here.
    t::movePan({130, 100}, 0.05);
    t::movePan({160, 110}, 0.1);
    // Velocity comes from the last move: 30 points in x over 0.1 s gives 300 points per second.
    EXPECT_NEAR(pan->velocityInView(v.get()).x, 300, 1e-6);
    t::endPan({160, 110});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    // Translation is measured from the start point: (160, 110) − (100, 100) = (60, 10).
    EXPECT_EQ(lastTranslation, (Point{60, 10}));
    EXPECT_EQ(pan->state(), GestureState::Possible);  // reset for the next gesture
}

TEST_F(GestureAndDriverTest, SwipeDirectionsAndLongPressDuration) {
    auto v = add({0, 0, 375, 667});
    auto left = std::make_shared<SwipeGestureRecognizer>();
    left->setDirection(SwipeDirectionLeft);
    auto down = std::make_shared<SwipeGestureRecognizer>();
    down->setDirection(SwipeDirectionDown);
    int lefts = 0, downs = 0;
    left->addAction([&](GestureRecognizer&) { ++lefts; });
    down->addAction([&](GestureRecognizer&) { ++downs; });
    Recorder both;
    both.together = true;
    left->setDelegate(&both);
    // Both recognizers share one delegate that allows recognizing together, so each sees every
    // swipe.
    down->setDelegate(&both);
    v->addGestureRecognizer(left);
    v->addGestureRecognizer(down);
    t::swipe(v.get(), -100, 0);
    t::swipe(v.get(), 100, 0);
    t::swipe(v.get(), 0, 80);
    // Of the four swipes, only the left one and the downward one match a direction; the rightward
    // one matches neither, and the short one is rejected.
    t::swipe(v.get(), -10, 0);  // too short
    EXPECT_EQ(lefts, 1);
    EXPECT_EQ(downs, 1);

    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::vector<GestureState> states;
    press->addAction([&](GestureRecognizer& g) { states.push_back(g.state()); });
    auto target = add({10, 10, 50, 50});
    target->addGestureRecognizer(press);
    // A 0.3 s press is too short to begin; the 0.8 s one begins and then ends.
    t::longPress(target.get(), 0.3);
    EXPECT_TRUE(states.empty());
    t::longPress(target.get(), 0.8);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
    // No timer from the presses is left on the run loop afterwards.
    EXPECT_EQ(base::RunLoop::main().activeTimerCount(), 0u);
}

TEST_F(GestureAndDriverTest, ScrollViewDragsPagesAndReportsToItsDelegate) {
    struct Delegate : ScrollViewDelegate {
        std::vector<std::string> calls;
        void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("begin"); }
        void scrollViewDidEndDragging(ScrollView&, bool d) override { calls.push_back(d ? "end+" : "end"); }
        void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("stop"); }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("animated"); }
    };
    auto d = std::make_shared<Delegate>();
    auto sv = add<ScrollView>({0, 0, 300, 400});
    sv->setDelegate(d);
    // Content is 900 wide in a 300-wide view: three pages, with no room to scroll vertically.
    sv->setContentSize({900, 400});
    sv->setPagingEnabled(true);
    // The 150-point drag settles on the next page (offset 300), and the delegate sees the drag end
    // with deceleration ("end+") before deceleration stops.
    t::pan({250, 200}, {100, 200});  // 150 points left: past half a page
    EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
    EXPECT_EQ(d->calls, (std::vector<std::string>{"begin", "end+", "stop"}));

    // Vertical drags do nothing when only horizontal scrolling is possible.
    d->calls.clear();
    // Content height equals the view height (400), so this drag neither moves the offset nor
    // reaches the delegate.
    t::pan({150, 300}, {150, 100});
    EXPECT_EQ(sv->contentOffset(), (Point{300, 0}));
    EXPECT_TRUE(d->calls.empty());

    sv->setContentOffset({600, 0}, true);
    // An animated move reports its target offset at once; the delegate hears "animated" only once
    // the virtual clock has run on.
    EXPECT_EQ(sv->contentOffset(), (Point{600, 0}));
    base::RunLoop::main().advance(0.5);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"animated"}));
    // Maximum offset is content minus frame: (900 − 300, 400 − 400) = (600, 0).
    EXPECT_EQ(sv->maximumContentOffset(), (Point{600, 0}));
}

TEST_F(GestureAndDriverTest, TypingAsksTheFieldDelegateKeystrokeByKeystroke) {
    struct Delegate : TextFieldDelegate {
        std::vector<std::string> calls;
        size_t maxLength = 4;
        bool textFieldShouldBeginEditing(TextField&) override { calls.push_back("shouldBegin"); return true; }
        void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
        void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
        bool shouldChangeCharactersInRange(TextField& f, base::Range r, const std::string& s) override {
            calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " " + s);
            // Accepts while the current text plus what is inserted stays within maxLength, and
            // always accepts a deletion (empty s); with digits one byte is one character.
            return f.text().size() + s.size() <= maxLength || s.empty();
        }
        bool textFieldShouldReturn(TextField& f) override {
            calls.push_back("return");
            f.resignFirstResponder();
            return true;
        }
    };
    auto d = std::make_shared<Delegate>();
    auto field = add<TextField>({20, 20, 200, 30});
    field->setPlaceholder("请输入手机号");
    field->setDelegate(d);
    int changed = 0;
    field->addAction([&](Control&) { ++changed; }, ControlEventEditingChanged);
    int notes = 0;
    base::NotificationCenter::defaultCenter().addObserver(this, TextFieldTextDidChangeNotification,
                                                          [&](const base::Notification&) { ++notes; });

    EXPECT_FALSE(t::type("x"));  // nothing is first responder yet
    // Tapping the placeholder text focuses the field.
    EXPECT_TRUE(t::tapText("请输入手机号"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(t::type("138"));
    // "9" brings the text to 4 and is accepted; the second "9" would make 5 and is refused, so
    // type reports failure.
    EXPECT_FALSE(t::type("99"));  // the fifth character is refused
    EXPECT_EQ(field->text(), "1389");
    EXPECT_TRUE(t::backspace());
    EXPECT_EQ(field->text(), "138");
    // Four accepted keystrokes plus the backspace make five; the refused keystroke raises neither
    // an event nor a notification.
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(notes, 5);
    EXPECT_TRUE(t::pressReturn());
    EXPECT_FALSE(field->isFirstResponder());
    // The backspace is asked as range 3,1 with empty text; "didEnd" follows "return" because the
    // delegate resigns inside textFieldShouldReturn.
    EXPECT_EQ(d->calls, (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 1", "change 1,0 3",
                                                  "change 2,0 8", "change 3,0 9", "change 4,0 9", "change 3,1 ",
                                                  "return", "didEnd"}));
    // The observer's callback captures a local by reference, so it must be removed before the test
    // returns.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// A paste is one edit however long: one question to the delegate, one changed event, one notification; a
// limit the delegate keeps refuses a paste that would pass it, whole. Keys after it go in at its end and a
// backspace takes its last character off, with ranges in UTF-16 units of the long text.
TEST_F(GestureAndDriverTest, APasteIsOneEditAndTheFieldGoesOnEditingAtItsEnd) {
    struct Delegate : TextFieldDelegate {
        std::vector<std::string> calls;
        // 1,048,576 UTF-16 units, far above the paste's 524,288, so the paste is accepted.
        size_t limit = size_t(1) << 20;
        bool shouldChangeCharactersInRange(TextField& f, base::Range r, const std::string& s) override {
            calls.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + " " +
                            std::to_string(s.size()) + " bytes");
            // Length after the change is current units minus replaced units plus inserted units.
            return base::utf16Length(f.text()) - r.length + base::utf16Length(s) <= limit;
        }
    };
    auto d = std::make_shared<Delegate>();
    auto field = add<TextField>({20, 20, 200, 30});
    field->setDelegate(d);
    int changed = 0, notes = 0;
    field->addAction([&](Control&) { ++changed; }, ControlEventEditingChanged);
    base::NotificationCenter::defaultCenter().addObserver(this, TextFieldTextDidChangeNotification,
                                                          [&](const base::Notification&) { ++notes; });
    ASSERT_TRUE(field->becomeFirstResponder());

    std::string paste;
    while (paste.size() < (1u << 20)) paste += "a主😀";  // 4 UTF-16 units per 8 bytes: 524,288 units
    ASSERT_TRUE(t::typeCommitted(paste));
    EXPECT_EQ(field->text(), paste);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"0,0 1048576 bytes"}));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(notes, 1);

    d->calls.clear();
    EXPECT_TRUE(t::backspace());  // the emoji: two units
    // "x" goes in at 524286 where the emoji was, and the emoji follows at 524287.
    EXPECT_TRUE(t::type("x😀"));
    EXPECT_EQ(field->text(), paste.substr(0, paste.size() - 4) + "x😀");
    EXPECT_EQ(d->calls, (std::vector<std::string>{"524286,2 0 bytes", "524286,0 1 bytes", "524287,0 4 bytes"}));

    d->limit = 524288 + 10;
    // The text is 524,288 − 2 + 1 + 2 = 524,289 units; ten more make 524,299, one past the limit
    // of 524,298.
    EXPECT_FALSE(t::typeCommitted(std::string(10, 'b')));  // 524,289 + 10 units: refused whole
    EXPECT_EQ(field->text(), paste.substr(0, paste.size() - 4) + "x😀");
    // Nine more reach 524,298, exactly the limit, which is accepted.
    EXPECT_TRUE(t::typeCommitted(std::string(9, 'b')));
    EXPECT_EQ(base::utf16Length(field->text()), d->limit);
    // Paste, backspace, "x", emoji and the nine b's make five edits.
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(notes, 5);

    // Text set by code reads as U+FFFD per malformed byte, as ever, once it is edited.
    field->setText("ab\xFF");
    EXPECT_TRUE(t::type("c"));
    EXPECT_EQ(field->text(), "ab\uFFFDc");
    // The callback captures notes by reference, so the observer must go before the test returns.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// The text view edits at its caret: a character before it comes off whole, what is typed goes in there, and a
// selection is replaced; in a long text as in a short one.
TEST_F(GestureAndDriverTest, TheTextViewEditsAtItsCaret) {
    auto tv = add<TextView>({0, 300, 300, 80});
    ASSERT_TRUE(t::tap(tv.get()));
    // The same steps run on a short text and with a 300,000-character tail.
    for (const std::string& tail : {std::string(), std::string(300000, 'z')}) {
        tv->setText("a😀b主" + tail);
        // Ranges count UTF-16 units: "a" is 1 and the emoji 2, so 3 puts the caret right after the
        // emoji.
        tv->setSelectedRange({3, 0});  // after the emoji
        EXPECT_TRUE(t::backspace());
        EXPECT_EQ(tv->text(), "ab主" + tail);
        EXPECT_EQ(tv->selectedRange(), (base::Range{1, 0}));
        EXPECT_TRUE(t::type("你"));
        EXPECT_EQ(tv->text(), "a你b主" + tail);
        // Range 1,2 covers "你b", one unit each.
        tv->setSelectedRange({1, 2});
        EXPECT_TRUE(t::typeCommitted("😀x"));
        EXPECT_EQ(tv->text(), "a😀x主" + tail);
        // The two inserted characters are three units (emoji 2, "x" 1), so the caret ends at 1 + 3
        // = 4.
        EXPECT_EQ(tv->selectedRange(), (base::Range{4, 0}));
    }
}

// What is typed at the end of a text view is measured on from where the text wrapped; the height is the one
// the whole text gives, at every key, after a backspace, and after the font or the text is set by code.
TEST_F(GestureAndDriverTest, TheTextViewHeightFollowsTypingAtItsEnd) {
    auto tv = add<TextView>({0, 300, 100, 80});
    // Top and bottom insets of 8 add the 16 that wholeHeight adds to the measured text height.
    tv->setTextContainerInset({8, 0, 8, 0});
    ASSERT_TRUE(t::tap(tv.get()));
    // Measures the whole current text at the view's width of 100 with unbounded height.
    auto wholeHeight = [&] { return TextMetrics::size(tv->text(), tv->font(), {100, 0}).height + 16; };
    // The keys mix Latin, CJK, an emoji and blank lines, so typing crosses both wraps and explicit
    // line breaks.
    const std::string keys = "abcdefghijklmnop主播你好\n\nab😀cdefghijklmnopqrstu\n中";
    for (char32_t cp : TextMetrics::codePoints(keys)) {
        // Each code point is committed as its own edit, so the emoji goes in as one key.
        ASSERT_TRUE(t::typeCommitted(TextMetrics::fromCodePoints(std::u32string(1, cp))));
        EXPECT_DOUBLE_EQ(tv->contentSize().height, wholeHeight()) << tv->text();
    }
    // Proves the text really spans more than six lines, so the height checks above cover wrapped
    // lines.
    EXPECT_GT(tv->contentSize().height, 6 * tv->font().lineHeight());
    EXPECT_TRUE(t::backspace(3));
    EXPECT_DOUBLE_EQ(tv->contentSize().height, wholeHeight()) << tv->text();
    tv->setFont(Font::system(20));
    ASSERT_TRUE(t::typeCommitted("xyzxyz"));
    EXPECT_DOUBLE_EQ(tv->contentSize().height, wholeHeight()) << tv->text();
    tv->setText("");
    // With no text only the two insets remain: 8 + 8.
    EXPECT_DOUBLE_EQ(tv->contentSize().height, 16);
    ASSERT_TRUE(t::typeCommitted("a"));
    EXPECT_DOUBLE_EQ(tv->contentSize().height, wholeHeight());
}

TEST_F(GestureAndDriverTest, SecureTextNeverShowsInDumpsAndRemovedFieldsResign) {
    auto field = add<TextField>({20, 20, 200, 30});
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    t::type("s3cret");
    EXPECT_EQ(field->text(), "s3cret");
    std::string tree = t::dump();
    // A six-character secret shows as six stars in the dump, never as the text itself.
    EXPECT_EQ(tree.find("s3cret"), std::string::npos) << tree;
    EXPECT_NE(tree.find("text=\"******\""), std::string::npos) << tree;
    field->removeFromSuperview();  // leaving the window ends editing
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

// The clear button leaves nothing of the old text behind: every range the delegate is asked about after it lies
// within the new text, a backspace takes off what was typed since, and a secure field shows a star for each
// character of the new text.
TEST_F(GestureAndDriverTest, AfterTheClearButtonTheFieldEditsOnlyTheNewText) {
    struct Delegate : TextFieldDelegate {
        std::vector<std::string> outside;
        bool shouldChangeCharactersInRange(TextField& f, base::Range r, const std::string&) override {
            // Records any range that ends past the field's current length in UTF-16 units.
            if (r.location + r.length > base::utf16Length(f.text()))
                outside.push_back(std::to_string(r.location) + "," + std::to_string(r.length) + " over \"" + f.text() +
                                  "\"");
            return true;
        }
    };
    auto d = std::make_shared<Delegate>();
    auto field = add<TextField>({20, 20, 200, 30});
    field->setDelegate(d);
    field->setSecureTextEntry(true);
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(t::type("pass😀w"));
    ASSERT_TRUE(field->pressClear());
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(t::type("x"));
    // One character typed after clearing shows as exactly one star.
    EXPECT_NE(t::dump().find("text=\"*\""), std::string::npos) << t::dump();
    ASSERT_TRUE(t::type("主"));
    EXPECT_TRUE(t::backspace());
    EXPECT_EQ(field->text(), "x");
    EXPECT_TRUE(t::backspace());
    EXPECT_EQ(field->text(), "");
    // On an empty field the backspace has nothing to remove and reports failure.
    EXPECT_FALSE(t::backspace());
    EXPECT_EQ(d->outside, std::vector<std::string>{});
}

TEST_F(GestureAndDriverTest, TextViewReturnGoesThroughTheChangeQuestion) {
    struct Delegate : TextViewDelegate {
        int sends = 0;
        // Refuses only a newline, counting each one refused; all other text is accepted.
        bool shouldChangeTextInRange(TextView& tv, base::Range, const std::string& s) override {
            if (s == "\n") {
                ++sends;
                return false;
            }
            return true;
        }
    };
    auto d = std::make_shared<Delegate>();
    auto tv = add<TextView>({0, 300, 300, 80});
    tv->setDelegate(d);
    ASSERT_TRUE(t::tap(tv.get()));
    t::type("你好a");
    t::pressReturn();
    EXPECT_EQ(tv->text(), "你好a");
    EXPECT_EQ(d->sends, 1);
    // Each backspace takes one whole character, so two remove "a" and the three-byte "好".
    t::backspace(2);
    EXPECT_EQ(tv->text(), "你");
}

TEST_F(GestureAndDriverTest, SwitchAndSegmentsRespondToTaps) {
    auto sw = add<Switch>({10, 10, 0, 0});
    auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"周榜", "月榜", "总榜"});
    seg->setFrame({0, 100, 300, 30});
    window->addSubview(seg);
    int switchChanges = 0, segChanges = 0;
    sw->addAction([&](Control&) { ++switchChanges; }, ControlEventValueChanged);
    seg->addAction([&](Control&) { ++segChanges; }, ControlEventValueChanged);
    t::tap(sw.get());
    EXPECT_TRUE(sw->isOn());
    EXPECT_TRUE(t::tapText("总榜"));
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    t::tapText("总榜");  // the selected segment again: no change
    // The switch changed once; the segment changed once, because the repeat tap hit the segment
    // already selected.
    EXPECT_EQ(switchChanges, 1);
    EXPECT_EQ(segChanges, 1);
}

TEST_F(GestureAndDriverTest, InnerRecognizerWinsUnlessBothMayRecognizeTogether) {
    auto outer = add({0, 0, 375, 667});
    auto inner = add({50, 50, 100, 100}, outer.get());
    auto outerTap = std::make_shared<TapGestureRecognizer>();
    auto innerTap = std::make_shared<TapGestureRecognizer>();
    int outerHits = 0, innerHits = 0;
    outerTap->addAction([&](GestureRecognizer&) { ++outerHits; });
    innerTap->addAction([&](GestureRecognizer&) { ++innerHits; });
    outer->addGestureRecognizer(outerTap);
    inner->addGestureRecognizer(innerTap);
    // With no delegate, only the inner recognizer fires.
    t::tap(inner.get());
    EXPECT_EQ(innerHits, 1);
    EXPECT_EQ(outerHits, 0);
    Recorder together;
    together.together = true;
    // Only the outer recognizer's delegate allows recognizing together, and that is enough for
    // both to fire on one tap.
    outerTap->setDelegate(&together);
    t::tap(inner.get());
    EXPECT_EQ(innerHits, 2);
    EXPECT_EQ(outerHits, 1);
    // A recognizer removed from its view no longer sees touches.
    inner->removeGestureRecognizer(innerTap.get());
    EXPECT_EQ(innerTap->view(), nullptr);
    t::tap(inner.get());
    EXPECT_EQ(innerHits, 2);
    // With the inner recognizer gone, the tap reaches only the outer one.
    EXPECT_EQ(outerHits, 2);
}
