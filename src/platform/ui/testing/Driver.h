#pragma once
// Test driver for views: find views, tap, long-press, pan and swipe by points, type into the first
// responder, press return, dump the tree. Without an explicit root, everything works in the key window.
#include "platform/ui/View.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui::testing {

// The key window (null when none).
View* keyRoot();

struct Find {
    View* in = nullptr;           // null: the key window
    bool includeHidden = false;   // also views hidden (or transparent) themselves or through a superview
};

// Depth-first, superviews before subviews, subviews back to front.
std::vector<View*> findAll(const std::function<bool(View&)>& pred, Find opts = {});
View* findFirst(const std::function<bool(View&)>& pred, Find opts = {});

template <class T>
std::vector<T*> findAllOf(Find opts = {}) {
    std::vector<T*> out;
    for (View* v : findAll([](View& v) { return dynamic_cast<T*>(&v) != nullptr; }, opts))
        out.push_back(dynamic_cast<T*>(v));
    return out;
}
template <class T>
T* findOf(Find opts = {}) {
    auto all = findAllOf<T>(opts);
    return all.empty() ? nullptr : all.front();
}
// Views whose className() is `name` exactly.
std::vector<View*> findByClassName(const std::string& name, Find opts = {});
// The text a view shows: a label's text, a button's current title, a field's text (or its placeholder when
// empty), a text view's text, a segment title. Exact match.
std::vector<View*> findByText(const std::string& text, Find opts = {});
View* findText(const std::string& text, Find opts = {});
// Views whose shown text contains `part`.
std::vector<View*> findContainingText(const std::string& part, Find opts = {});
std::vector<View*> findByTag(int tag, Find opts = {});
// Image views showing the named bundle image (or URL), buttons with it as current image or background.
std::vector<View*> findByImage(const std::string& nameOrUrl, Find opts = {});
View* findImage(const std::string& nameOrUrl, Find opts = {});
// The text a view shows (see findByText), empty when none.
std::string shownText(const View& v);
// Whether the view is in a window, visible through its superviews and inside the window's bounds.
bool isOnScreen(const View& v);

// A touch at a point of the root (window coordinates). Returns the hit view.
View* tapPoint(Point p, View* root = nullptr, int tapCount = 1);
// A tap at the centre of the view's visible part. False when the view is not in a root, hidden, or
// covered there by a view painted above it (nothing is touched then). A view behind it (a label over a
// tappable picture) takes the tap, as under a finger.
bool tap(View* v, int tapCount = 1);
bool tapText(const std::string& text, View* root = nullptr);
bool tapImage(const std::string& nameOrUrl, View* root = nullptr);
// Press, hold for `seconds` on the run loop clock (virtual clock: advanced; real clock: waited), release.
bool longPress(View* v, double seconds = 1.0);
// A drag from `from` to `to` (root coordinates) in `steps` moves over `seconds`.
void pan(Point from, Point to, View* root = nullptr, int steps = 6, double seconds = 0.3);
// A quick drag across a view's centre by (dx, dy).
void swipe(View* v, double dx, double dy);
// A drag that begins and stays down; finish with endPan().
void beginPan(Point from, View* root = nullptr);
void movePan(Point to, double dt = 0.05);
void endPan(Point at, double dt = 0.05);

// Types into the first responder, one character (code point) at a time, asking its delegate each time.
// False when there is no text input first responder or a keystroke was refused.
bool type(const std::string& text);
// One committed text at once (input-method text, or a paste): one question to the delegate, one edit.
bool typeCommitted(const std::string& text);
bool backspace(int times = 1);
bool pressReturn();

// The tree as text (the key window when null).
std::string dump(const View* root = nullptr);

} // namespace ui::testing
