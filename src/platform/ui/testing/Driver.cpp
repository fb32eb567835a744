/*
 * Finds views in a window's tree and feeds them synthetic touches and keystrokes for tests. Every
 * search goes through findAll, which lays the root out and walks it depth-first, skipping hidden
 * or nearly transparent subtrees unless asked; the text, tag, image and class searches are
 * predicates over that walk. Taps aim at the centre of a view's unclipped part and send a
 * began/ended pair through EventDispatch, and are refused when another view paints over that
 * point. Pans keep their own timestamp and position between beginPan, movePan and endPan, so a
 * drag must start with beginPan. Typing goes to the current first responder when it is a
 * TextInput.
 */
#include "platform/ui/testing/Driver.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Events.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace ui::testing {

View* keyRoot() {
    auto w = Application::shared().keyWindow();
    return w.get();
}

// A null root means the key window, which may itself be null.
static View* rootOf(View* in) { return in ? in : keyRoot(); }

static void walk(View* v, bool includeHidden, const std::function<bool(View&)>& pred, std::vector<View*>& out) {
    // A hidden view, or one at alpha 0.01 or less, is dropped with its whole subtree. A match is
    // recorded before its subviews, which are visited last-added first, so views in front come out
    // before the ones behind them.
    if (!includeHidden && (v->isHidden() || v->alpha() <= 0.01)) return;
    if (pred(*v)) out.push_back(v);
    auto subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) walk(it->get(), includeHidden, pred, out);
}

std::vector<View*> findAll(const std::function<bool(View&)>& pred, Find opts) {
    std::vector<View*> out;
    View* root = rootOf(opts.in);
    if (!root) return out;
    // Layout runs before the walk so frames and subviews are current.
    root->layoutIfNeeded();
    // An explicit root that is hidden through its superviews yields nothing; walk only checks the
    // root itself, not what holds it.
    if (!opts.includeHidden && opts.in && !opts.in->isVisibleInTree()) return out;
    walk(root, opts.includeHidden, pred, out);
    return out;
}

View* findFirst(const std::function<bool(View&)>& pred, Find opts) {
    auto all = findAll(pred, opts);
    return all.empty() ? nullptr : all.front();
}

std::vector<View*> findByClassName(const std::string& name, Find opts) {
    return findAll([&](View& v) { return v.className() == name; }, opts);
}

std::string shownText(const View& v) {
    // The first matching cast wins, so a view of several of these kinds reports the first kind's
    // text; an empty text field reports its placeholder.
    if (auto* l = dynamic_cast<const Label*>(&v)) return l->text();
    if (auto* b = dynamic_cast<const Button*>(&v)) return b->currentTitle();
    if (auto* f = dynamic_cast<const TextField*>(&v)) return f->text().empty() ? f->placeholder() : f->text();
    if (auto* t = dynamic_cast<const TextView*>(&v)) return t->text();
    if (auto* r = dynamic_cast<const RichLabel*>(&v)) return r->text();
    return {};
}

// A button's title label is found through the button.
static bool isButtonPart(const View& v) { return dynamic_cast<const Button*>(v.superview()) != nullptr; }

std::vector<View*> findByText(const std::string& text, Find opts) {
    // Direct subviews of a button are skipped, so a button is found once, through its current
    // title, and not again through its title label.
    return findAll([&](View& v) { return !isButtonPart(v) && shownText(v) == text; }, opts);
}

View* findText(const std::string& text, Find opts) {
    auto all = findByText(text, opts);
    return all.empty() ? nullptr : all.front();
}

std::vector<View*> findContainingText(const std::string& part, Find opts) {
    return findAll([&](View& v) {
        if (isButtonPart(v)) return false;
        std::string t = shownText(v);
        // An empty shown text never matches, but an empty part matches every view that shows any
        // text, since find of an empty string returns 0.
        return !t.empty() && t.find(part) != std::string::npos;
    }, opts);
}

std::vector<View*> findByTag(int tag, Find opts) {
    return findAll([&](View& v) { return v.tag() == tag; }, opts);
}

static bool showsImage(const Image& i, const std::string& id) {
    return !i.isNull() && (i.name == id || i.url == id);
}

std::vector<View*> findByImage(const std::string& id, Find opts) {
    return findAll([&](View& v) {
        if (isButtonPart(v)) return false;
        // An image view matches on its image's name or URL, or on its own image URL; a null image
        // never matches through showsImage.
        if (auto* iv = dynamic_cast<ImageView*>(&v)) return showsImage(iv->image(), id) || iv->imageUrl() == id;
        if (auto* b = dynamic_cast<Button*>(&v))
            return showsImage(b->currentImage(), id) || showsImage(b->currentBackgroundImage(), id);
        return false;
    }, opts);
}

View* findImage(const std::string& id, Find opts) {
    auto all = findByImage(id, opts);
    return all.empty() ? nullptr : all.front();
}

static View* topRoot(const View* v) {
    const View* r = v;
    while (r->superview()) r = r->superview();
    return const_cast<View*>(r);
}

bool isOnScreen(const View& v) {
    if (!v.window() || !v.isVisibleInTree()) return false;
    View* root = topRoot(&v);
    // The view's bounds are converted with a null target and checked for overlap with the topmost
    // superview's bounds; any partial overlap counts as on screen.
    Rect r = v.convertRectTo(v.bounds(), nullptr);
    return r.intersects(root->bounds());
}

View* tapPoint(Point p, View* root, int tapCount) {
    root = rootOf(root);
    if (!root) return nullptr;
    EventDispatch::touchBegan(root, p, tapCount);
    // The touched view is read between began and ended, while the dispatcher still holds it.
    View* hit = EventDispatch::touchedView();
    EventDispatch::touchEnded(p);
    return hit;
}

// The centre of the part of v inside its clipping superviews and the root.
static bool visibleCentre(View* v, Point& out) {
    View* root = topRoot(v);
    // The view's rect is cut by each clipping ancestor, and by the root even when the root does
    // not clip. Example: a view spanning x 300 to 400 in a 320-wide root keeps 300 to 320, centre
    // x 310; a view wholly outside leaves an empty rect and returns false.
    Rect r = v->convertRectTo(v->bounds(), nullptr);
    for (View* s = v->superview(); s; s = s->superview())
        if (s->clipsToBounds() || s == root) r = r.intersection(s->convertRectTo(s->bounds(), nullptr));
    if (r.isEmpty()) return false;
    out = r.center();
    return true;
}

// Whether `a` paints above `b` (neither inside the other).
static bool paintsAbove(const View* a, const View* b) {
    std::vector<const View*> pa, pb;
    // Each chain is built root first, so index i ends at the first level where the two paths
    // split.
    for (const View* x = a; x; x = x->superview()) pa.insert(pa.begin(), x);
    for (const View* x = b; x; x = x->superview()) pb.insert(pb.begin(), x);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    // No shared ancestor, the same view, or one view inside the other all count as not above.
    if (i == 0 || i >= pa.size() || i >= pb.size()) return false;
    const auto& subs = pa[i - 1]->subviews();
    auto pos = [&](const View* x) {
        for (size_t k = 0; k < subs.size(); ++k)
            if (subs[k].get() == x) return k;
        return size_t(0);
    };
    // The branch later in the common ancestor's subview list paints on top; a branch not found
    // there counts as position 0.
    return pos(pa[i]) > pos(pb[i]);
}

bool tap(View* v, int tapCount) {
    if (!v || !v->isVisibleInTree()) return false;
    View* root = topRoot(v);
    // Layout runs first, so the hit test sees current frames.
    root->layoutIfNeeded();
    Point p;
    if (!visibleCentre(v, p)) return false;
    // Traced through paintsAbove: a hit on v itself, on an ancestor of v, on a child of v, or on a
    // sibling added before v lets the tap through; a sibling added after v stops it.
    View* hit = root->hitTest(p);
    // The finger lands on the view, on what holds it, or on what lies behind it (a label over a tappable
    // picture); a view painted over it takes the touch instead.
    if (!hit || paintsAbove(hit, v)) return false;
    tapPoint(p, root, tapCount);
    return true;
}

// Matches are tried in walk order and the first one that accepts a tap ends the search, so a
// covered match falls through to the next.
bool tapText(const std::string& text, View* root) {
    for (View* v : findByText(text, {root, false}))
        if (tap(v)) return true;
    return false;
}

bool tapImage(const std::string& id, View* root) {
    for (View* v : findByImage(id, {root, false}))
        if (tap(v)) return true;
    return false;
}

static void passTime(double seconds) {
    auto& loop = base::RunLoop::main();
    // The virtual clock jumps straight ahead; the real clock is waited on, with a timeout one
    // second longer than the wait.
    if (loop.usingVirtualClock()) loop.advance(seconds);
    else {
        double until = loop.now() + seconds;
        loop.runUntil([&] { return loop.now() >= until; }, seconds + 1);
    }
}

bool longPress(View* v, double seconds) {
    if (!v || !v->isVisibleInTree()) return false;
    View* root = topRoot(v);
    Point p;
    if (!visibleCentre(v, p)) return false;
    // Unlike tap, there is no layout and no cover check here: the touch goes to whatever the
    // root's dispatch finds at that point.
    EventDispatch::touchBegan(root, p);
    passTime(seconds);
    EventDispatch::touchEnded(p);
    return true;
}

namespace {
// Pan state shared by beginPan, movePan and endPan: a synthetic timestamp advanced by each step's
// dt rather than by the run loop, and the last point.
double gPanTime = 0;
Point gPanAt;
}

void beginPan(Point from, View* root) {
    root = rootOf(root);
    if (!root) return;
    gPanTime = base::RunLoop::main().now();
    gPanAt = from;
    // The drag's timestamps start from the run loop's current time.
    EventDispatch::touchBegan(root, from, 1, gPanTime);
}

void movePan(Point to, double dt) {
    gPanTime += dt;
    gPanAt = to;
    EventDispatch::touchMoved(to, gPanTime);
}

void endPan(Point at, double dt) {
    gPanTime += dt;
    EventDispatch::touchEnded(at, gPanTime);
}

void pan(Point from, Point to, View* root, int steps, double seconds) {
    // Fewer than one step is treated as one.
    if (steps < 1) steps = 1;
    beginPan(from, root);
    double dt = seconds / steps;
    for (int i = 1; i <= steps; ++i) {
        // Moves land at fractions i/steps of the way, the last one exactly on `to`. With the
        // defaults, 6 steps over 0.3 s, each move comes 0.05 s after the one before, and the
        // release follows 0.001 s after the last move.
        double f = double(i) / steps;
        movePan({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, dt);
    }
    endPan(to, 0.001);
}

void swipe(View* v, double dx, double dy) {
    if (!v) return;
    Point c;
    if (!visibleCentre(v, c)) return;
    // The drag is centred on the view: dx 200 runs from 100 left of the centre to 100 right of it,
    // in 4 moves 0.025 s apart.
    Point from{c.x - dx / 2, c.y - dy / 2}, to{c.x + dx / 2, c.y + dy / 2};
    pan(from, to, topRoot(v), 4, 0.1);
}

static TextInput* firstInput() { return dynamic_cast<TextInput*>(Responder::currentFirstResponder()); }

bool type(const std::string& text) {
    auto* in = firstInput();
    if (!in) return false;
    for (char32_t cp : TextMetrics::codePoints(text)) {
        in = firstInput();
        // The first responder is read again before each code point, since a keystroke such as
        // return can move focus; typing stops with false when there is none left.
        if (!in) return false;
        std::string one = TextMetrics::fromCodePoints(std::u32string(1, cp));
        // A newline is sent as a return press rather than inserted. A refused insertion stops
        // typing with false, and the earlier characters stay in.
        if (cp == '\n') in->pressReturn();
        else if (!in->insertText(one)) return false;
    }
    return true;
}

bool typeCommitted(const std::string& text) {
    auto* in = firstInput();
    // Without a text input first responder this returns false and inserts nothing.
    return in && in->insertText(text);
}

bool backspace(int times) {
    // Zero or negative times does nothing and returns true; the first refused delete stops with
    // false.
    for (int i = 0; i < times; ++i) {
        auto* in = firstInput();
        if (!in || !in->deleteBackward()) return false;
    }
    return true;
}

bool pressReturn() {
    auto* in = firstInput();
    if (!in) return false;
    in->pressReturn();
    return true;
}

std::string dump(const View* root) {
    const View* r = root ? root : keyRoot();
    if (!r) return "(no key window)\n";
    // Layout runs before dumping so the tree shows current frames; the const root is cast to allow
    // it.
    const_cast<View*>(r)->layoutIfNeeded();
    return r->dumpTree();
}

} // namespace ui::testing
