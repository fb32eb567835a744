/*
 * Models the keyboard as one shared object whose visibility follows the first responder and whose
 * changes are broadcast as notifications. show, hide and setHeight work out begin and end frames
 * from the main screen and hand them to post. post sends the will-notices at once and schedules
 * the did-notices on the main run loop after the animation duration. A generation counter, also
 * bumped by reset, lets a newer change or a reset silence a did-notice still pending.
 */
#include "platform/ui/Keyboard.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"

namespace ui {

const char* const KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const KeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
const char* const KeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
const char* const KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace {
base::Value toValue(const KeyboardFrame& f) {
    return base::Value{{"x", f.x}, {"y", f.y}, {"width", f.width}, {"height", f.height}};
}
} // namespace

// A missing key or a non-object value yields the all-zero default frame.
KeyboardFrame keyboardFrame(const base::Value& userInfo, const char* key) {
    const base::Value& v = base::member(userInfo, key);
    KeyboardFrame f;
    if (!v.is_object()) return f;
    f.x = base::floatValue(base::member(v, "x"));
    f.y = base::floatValue(base::member(v, "y"));
    f.width = base::floatValue(base::member(v, "width"));
    f.height = base::floatValue(base::member(v, "height"));
    return f;
}

double keyboardAnimationDuration(const base::Value& userInfo) {
    return base::floatValue(base::member(userInfo, KeyboardAnimationDurationUserInfoKey));
}

Keyboard& Keyboard::shared() {
    static Keyboard k;
    // A text input taking first responder raises the keyboard; leaving it lowers it.
    static int observer = Responder::addFirstResponderObserver([](Responder*, Responder* now) {
        if (now && dynamic_cast<TextInput*>(now)) k.show();
        else k.hide();
    });
    (void)observer;
    return k;
}

KeyboardFrame Keyboard::shownFrame() const {
    auto& s = Screen::mainScreen();
    // Sits flush with the bottom of the screen: on a screen 568 points high with height 216, y is
    // 352.
    return {0, s.height() - height_, s.width(), height_};
}

KeyboardFrame Keyboard::hiddenFrame() const {
    auto& s = Screen::mainScreen();
    // Same size, moved to just below the screen's bottom edge, so show and hide differ only in y.
    return {0, s.height(), s.width(), height_};
}

KeyboardFrame Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

void Keyboard::post(const char* will, const char* did, KeyboardFrame begin, KeyboardFrame end) {
    base::Value info{{KeyboardAnimationDurationUserInfoKey, duration_},
                     {KeyboardAnimationCurveUserInfoKey, 7},
                     {KeyboardFrameBeginUserInfoKey, toValue(begin)},
                     {KeyboardFrameEndUserInfoKey, toValue(end)}};
    auto& center = base::NotificationCenter::defaultCenter();
    // Each post takes a fresh generation; the scheduled block compares against it, so only the
    // latest change sends did-notices.
    unsigned long long gen = ++generation_;
    center.post(KeyboardWillChangeFrameNotification, info, this);
    center.post(will, info, this);
    // The did-notices follow the animation, unless another change has overtaken it.
    base::RunLoop::main().cancelPerform(this, "keyboardDid");
    base::RunLoop::main().performAfterDelay(this, "keyboardDid", duration_, [this, gen, did, info] {
        if (gen != generation_) return;
        auto& c = base::NotificationCenter::defaultCenter();
        c.post(did, info, this);
        c.post(KeyboardDidChangeFrameNotification, info, this);
    });
}

void Keyboard::show() {
    if (visible_) return;
    visible_ = true;
    post(KeyboardWillShowNotification, KeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    post(KeyboardWillHideNotification, KeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void Keyboard::setHeight(double h) {
    // Negative and unchanged heights are ignored. begin is taken before the height changes so it
    // describes the old frame; while hidden, only the new height is recorded.
    if (h < 0 || h == height_) return;
    KeyboardFrame begin = frame();
    height_ = h;
    if (visible_) post(KeyboardWillShowNotification, KeyboardDidShowNotification, begin, shownFrame());
}

void Keyboard::reset() {
    base::RunLoop::main().cancelPerform(this, "keyboardDid");
    visible_ = false;
    height_ = 216;
    duration_ = 0.25;
    // Besides cancelling, the new generation makes any block already running on the old one return
    // without posting.
    ++generation_;
}

} // namespace ui
