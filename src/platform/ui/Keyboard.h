#pragma once
// The system keyboard. A text input that becomes first responder raises it; resigning lowers it.
// Each change posts will-show/will-hide (and, once the animation has run on the run loop,
// did-show/did-hide) through base::NotificationCenter with the animation duration and the begin
// and end frames, in screen points.
#include <string>

#include "platform/base/Value.h"

namespace ui {

extern const char* const KeyboardWillShowNotification;
extern const char* const KeyboardDidShowNotification;
extern const char* const KeyboardWillHideNotification;
extern const char* const KeyboardDidHideNotification;
extern const char* const KeyboardWillChangeFrameNotification;
extern const char* const KeyboardDidChangeFrameNotification;

// userInfo keys: duration is a number of seconds, curve an integer, frames are
// {"x":..,"y":..,"width":..,"height":..} objects.
extern const char* const KeyboardAnimationDurationUserInfoKey;
extern const char* const KeyboardAnimationCurveUserInfoKey;
extern const char* const KeyboardFrameBeginUserInfoKey;
extern const char* const KeyboardFrameEndUserInfoKey;

struct KeyboardFrame {
    double x = 0, y = 0, width = 0, height = 0;
};
// Reads a frame key of a keyboard notification's userInfo (zero frame when absent).
KeyboardFrame keyboardFrame(const base::Value& userInfo, const char* key);
double keyboardAnimationDuration(const base::Value& userInfo);

class Keyboard {
public:
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    // Height in points; tests set it. 216 by default.
    double height() const { return height_; }
    // Changing the height while shown posts will/did-change-frame and will-show with the new frame.
    void setHeight(double h);
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double d) { duration_ = d; }

    // The frame the keyboard occupies on screen while shown, or below the screen while hidden.
    KeyboardFrame frame() const;

    // Raised by a first responder (or a test); does nothing when already up.
    void show();
    // Lowered when the first responder resigns (or by a test); does nothing when already down.
    void hide();

    // Tests: down, default height and duration, without posting.
    void reset();

private:
    Keyboard() = default;
    void post(const char* will, const char* did, KeyboardFrame begin, KeyboardFrame end);
    KeyboardFrame shownFrame() const;
    KeyboardFrame hiddenFrame() const;
    bool visible_ = false;
    double height_ = 216;
    double duration_ = 0.25;
    unsigned long long generation_ = 0;
};

} // namespace ui
