/*
 * Dispatches one touch at a time from a single static Sequence: touchBegan hit-tests the root,
 * collects the gesture recognizers of the hit view and its ancestors, and each phase goes first to
 * those recognizers and then to the hit view. Raw view pointers are paired with weak life tokens,
 * so a view freed mid-touch is skipped. Once a recognizer recognizes with cancelsTouchesInView,
 * the view gets one touchesCancelled and no further phases. Ending or cancelling the touch cancels
 * recognizers still in progress, resets them all and clears the sequence.
 */
#include "platform/ui/Events.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include "platform/base/RunLoop.h"

namespace ui {

namespace {

struct Sequence {
    bool active = false;
    // view and root are used only while their life tokens are unexpired; see liveView.
    std::weak_ptr<void> viewAlive;
    View* view = nullptr;
    std::weak_ptr<void> rootAlive;
    View* root = nullptr;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
    // Set once the view has had touchesCancelled, so it gets no more phases for this touch.
    bool viewCancelled = false;
    Touch touch;
};

Sequence& seq() {
    static Sequence s;
    return s;
}

View* liveView() {
    auto& s = seq();
    return s.viewAlive.expired() ? nullptr : s.view;
}

// A negative timestamp means "now" on the main run loop.
double stamp(double t) { return t >= 0 ? t : base::RunLoop::main().now(); }

bool recognized(GestureState st) {
    return st == GestureState::Began || st == GestureState::Changed || st == GestureState::Ended;
}

std::vector<std::shared_ptr<GestureRecognizer>> liveRecognizers() {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& w : seq().recognizers)
        if (auto g = w.lock()) out.push_back(g);
    return out;
}

// A single tap on a control belongs to the control, not to a tap recognizer of a view around it.
bool controlOwnsTap(View* hit, GestureRecognizer& g) {
    auto* tap = dynamic_cast<TapGestureRecognizer*>(&g);
    if (!tap || tap->numberOfTapsRequired() != 1) return false;
    // Walks from the hit view up to, but not including, the recognizer's own view; an enabled
    // control on that path takes the single tap.
    for (View* v = hit; v && v != g.view(); v = v->superview())
        if (auto* c = dynamic_cast<Control*>(v); c && c->isEnabled()) return true;
    return false;
}

void deliverToView(void (Responder::*phase)(const std::vector<Touch>&)) {
    auto& s = seq();
    View* v = liveView();
    if (!v || s.viewCancelled) return;
    for (auto& g : liveRecognizers()) {
        // Recognizers run before the view in each phase, so one that recognizes on this touch
        // cancels the view before it sees the phase.
        if (recognized(g->state()) && g->cancelsTouchesInView()) {
            s.viewCancelled = true;
            v->touchesCancelled({s.touch});
            return;
        }
    }
    (v->*phase)({s.touch});
}

void finish() {
    for (auto& g : liveRecognizers()) {
        // Recognizers still Began or Changed when the touch is over are cancelled first; every one
        // is then reset for the next touch.
        if (g->state() == GestureState::Began || g->state() == GestureState::Changed) g->touchesCancelled({seq().touch});
        g->reset();
    }
    seq() = Sequence();
}

} // namespace

bool EventDispatch::touchActive() { return seq().active; }
View* EventDispatch::touchedView() { return liveView(); }

bool EventDispatch::mayRecognize(GestureRecognizer& g) {
    for (auto& other : liveRecognizers()) {
        // g may recognize only if every other recognizer that has already recognized agrees to run
        // with it, asked through either one's delegate; with none recognized, the answer is true.
        if (other.get() == &g || !recognized(other->state())) continue;
        bool together = false;
        if (auto d = g.delegate()) together = d->shouldRecognizeSimultaneouslyWith(g, *other);
        if (!together)
            if (auto d = other->delegate()) together = d->shouldRecognizeSimultaneouslyWith(*other, g);
        if (!together) return false;
    }
    return true;
}

void EventDispatch::touchBegan(View* root, Point p, int tapCount, double timestamp) {
    // A new touch while one is active cancels the old one first, so only one sequence exists.
    if (seq().active) touchCancelled();
    if (!root) return;
    root->layoutIfNeeded();
    View* hit = root->hitTest(p);
    auto& s = seq();
    s.active = true;
    s.root = root;
    s.rootAlive = root->lifeToken();
    s.view = hit;
    s.viewAlive = hit ? hit->lifeToken() : std::weak_ptr<void>();
    s.touch = Touch{p, p, tapCount, stamp(timestamp), {}};
    if (hit) s.touch.view = std::static_pointer_cast<View>(hit->weak_from_this().lock());
    if (!hit) return;
    // Recognizers are gathered from the hit view outward, skipping disabled ones, single taps a
    // control owns, and any whose delegate refuses the touch.
    for (View* v = hit; v; v = v->superview()) {
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled() || controlOwnsTap(hit, *g)) continue;
            if (auto d = g->delegate())
                if (!d->shouldReceiveTouch(*g, s.touch)) continue;
            s.recognizers.push_back(g);
        }
    }
    for (auto& g : liveRecognizers()) g->touchesBegan({s.touch});
    deliverToView(&Responder::touchesBegan);
}

// Moves the touch and feeds it to the recognizers still in play, then to the view.
static bool step(Point p, double timestamp, void (GestureRecognizer::*toRecognizer)(const std::vector<Touch>&),
                 void (Responder::*toView)(const std::vector<Touch>&)) {
    auto& s = seq();
    if (!s.active) return false;
    s.touch.previousLocation = s.touch.location;
    s.touch.location = p;
    s.touch.timestamp = stamp(timestamp);
    for (auto& g : liveRecognizers())
        if (g->state() != GestureState::Failed && g->state() != GestureState::Ended) ((*g).*toRecognizer)({s.touch});
    deliverToView(toView);
    return true;
}

void EventDispatch::touchMoved(Point p, double timestamp) {
    step(p, timestamp, &GestureRecognizer::touchesMoved, &Responder::touchesMoved);
}

void EventDispatch::touchEnded(Point p, double timestamp) {
    if (step(p, timestamp, &GestureRecognizer::touchesEnded, &Responder::touchesEnded)) finish();
}

void EventDispatch::touchCancelled() {
    auto& s = seq();
    if (!s.active) return;
    if (View* v = liveView(); v && !s.viewCancelled) v->touchesCancelled({s.touch});
    finish();
}

} // namespace ui
