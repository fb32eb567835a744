/*
 * Drives the shared keyboard through test hooks and records the notifications it posts. The first
 * test registers one observer for the four show and hide names, keeps each notification's name,
 * duration and begin and end frames, and checks that a will-notification arrives at once while the
 * did-notification waits until the virtual run loop has passed the animation. Lowering and then
 * raising again before the hide finishes drops the did-hide. The second test shows that a text
 * field taking first responder raises the keyboard, and that lowering the keyboard resigns the
 * field.
 */
#include "ControllerTestSupport.h"

#include "platform/ui/Keyboard.h"

using namespace uitest;

namespace {
struct Seen {
    std::string name;
    double duration;
    ui::KeyboardFrame begin, end;
};
} // namespace

TEST_F(ControllerTest, KeyboardPostsWillAtOnceAndDidAfterItsAnimation) {
    std::vector<Seen> seen;
    auto& nc = base::NotificationCenter::defaultCenter();
    for (const char* n : {ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification,
                          ui::KeyboardWillHideNotification, ui::KeyboardDidHideNotification})
        nc.addObserver(this, n, [&](const base::Notification& note) {
            // Both frames are read from the userInfo under the begin and end keys, so each entry
            // keeps where the keyboard moved from and where it moved to.
            seen.push_back({note.name, ui::keyboardAnimationDuration(note.userInfo),
                            ui::keyboardFrame(note.userInfo, ui::KeyboardFrameBeginUserInfoKey),
                            ui::keyboardFrame(note.userInfo, ui::KeyboardFrameEndUserInfoKey)});
        });
    ui::testing::setKeyboardHeight(258);
    ui::testing::raiseKeyboard();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, ui::KeyboardWillShowNotification);
    EXPECT_DOUBLE_EQ(seen[0].duration, 0.25);
    EXPECT_EQ(seen[0].begin.y, 667);
    // The keyboard starts just below a 667-point screen and ends 258 points above its bottom edge,
    // at y 409.
    EXPECT_EQ(seen[0].end.y, 667 - 258);
    EXPECT_EQ(seen[0].end.height, 258);
    EXPECT_EQ(seen[0].end.width, 375);
    ui::testing::raiseKeyboard();  // already up
    // Advancing 0.3 seconds passes the 0.25-second animation, so did-show fires here; the second
    // raise added nothing to seen.
    base::RunLoop::main().advance(0.3);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].name, ui::KeyboardDidShowNotification);

    ui::testing::lowerKeyboard();
    EXPECT_EQ(seen.back().name, ui::KeyboardWillHideNotification);
    EXPECT_EQ(seen.back().begin.y, 667 - 258);
    EXPECT_EQ(seen.back().end.y, 667);
    ui::testing::raiseKeyboard();  // reversed before the hide finished: no did-hide
    base::RunLoop::main().advance(1);
    std::vector<std::string> names;
    for (auto& s : seen) names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{ui::KeyboardWillShowNotification, ui::KeyboardDidShowNotification,
                                               ui::KeyboardWillHideNotification, ui::KeyboardWillShowNotification,
                                               ui::KeyboardDidShowNotification}));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
}

#include "platform/ui/TextField.h"

TEST_F(ControllerTest, ATextInputTakingFirstResponderRaisesTheKeyboardAndResigningLowersIt) {
    auto root = vc("root");
    auto w = ui::testing::showInKeyWindow(root);
    auto field = std::make_shared<ui::TextField>(ui::Rect(10, 100, 200, 30));
    root->view()->addSubview(field);
    int shows = 0, hides = 0;
    auto& nc = base::NotificationCenter::defaultCenter();
    nc.addObserver(this, ui::KeyboardWillShowNotification, [&](const base::Notification&) { ++shows; });
    nc.addObserver(this, ui::KeyboardWillHideNotification, [&](const base::Notification&) { ++hides; });
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(shows, 1);
    ui::testing::lowerKeyboard();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(hides, 1);
}
