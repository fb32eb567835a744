#pragma once
// Touch delivery: one touch sequence at a time, hit-tested in a root view (the key window), fed first to
// the gesture recognizers of the hit view and its superviews, then to the view through the responder chain
// unless a recognizer took the touch.
#include "platform/ui/Responder.h"
#include <memory>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;

class EventDispatch {
public:
    // Points are in the root's coordinates; timestamps default to the run loop's clock.
    static void touchBegan(View* root, Point p, int tapCount = 1, double timestamp = -1);
    static void touchMoved(Point p, double timestamp = -1);
    static void touchEnded(Point p, double timestamp = -1);
    static void touchCancelled();
    static bool touchActive();
    // The view the current touch landed on.
    static View* touchedView();

    // Whether g may move to a recognized state now (no other recognizer of the touch has it, unless both
    // allow recognizing together).
    static bool mayRecognize(GestureRecognizer& g);
};

} // namespace ui
