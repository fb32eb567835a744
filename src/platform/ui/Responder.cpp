/*
 * Tracks one global first responder as a raw pointer plus that responder's liveness token, so a
 * destroyed responder reads as none. Each change notifies observers with the old and new
 * responders, and touch events pass up the next-responder chain by default.
 */
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <cxxabi.h>
#include <cstdlib>
#include <map>
#include <typeinfo>

namespace ui {

namespace {
Responder* gFirst = nullptr;
std::weak_ptr<void> gFirstAlive;
int gNextObserver = 1;
std::map<int, std::function<void(Responder*, Responder*)>>& observers() {
    static std::map<int, std::function<void(Responder*, Responder*)>> m;
    return m;
}
} // namespace

Point Touch::locationIn(const View* v) const { return v ? v->convertPointFrom(location, nullptr) : location; }

// Each responder owns a private shared char, and weak copies of it are the lifeToken that expires
// when the responder is destroyed.
Responder::Responder() : life_(std::make_shared<char>(0)) {}

Responder::~Responder() {
    if (gFirst == this) {
        gFirst = nullptr;
        gFirstAlive.reset();
    }
}

std::string Responder::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // If demangling fails, the mangled name is returned instead; the demangler's buffer comes from
    // malloc, hence free.
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    std::free(d);
    return out;
}

Responder* Responder::currentFirstResponder() {
    // The pointer is dropped once its token has expired, so a destroyed first responder is never
    // returned.
    if (gFirst && gFirstAlive.expired()) gFirst = nullptr;
    return gFirst;
}

bool Responder::isFirstResponder() const { return currentFirstResponder() == this; }

void Responder::setFirstResponder(Responder* r) {
    Responder* old = currentFirstResponder();
    if (old == r) return;
    gFirst = r;
    gFirstAlive = r ? r->lifeToken() : std::weak_ptr<void>();
    // Observers run over a copy, and each is skipped if an earlier one removed it, so a callback
    // may add or remove observers during notification.
    auto copy = observers();
    for (auto& [id, fn] : copy)
        if (observers().count(id)) fn(old, r);
}

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (Responder* old = currentFirstResponder()) {
        // If the current first responder refuses to resign, this one does not take over and the
        // call answers false.
        if (!old->resignFirstResponder()) return false;
    }
    setFirstResponder(this);
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    setFirstResponder(nullptr);
    return true;
}

int Responder::addFirstResponderObserver(std::function<void(Responder*, Responder*)> fn) {
    int id = gNextObserver++;
    observers()[id] = std::move(fn);
    return id;
}

void Responder::removeFirstResponderObserver(int id) { observers().erase(id); }

void Responder::touchesBegan(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesBegan(t); }
void Responder::touchesMoved(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesMoved(t); }
void Responder::touchesEnded(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesEnded(t); }
void Responder::touchesCancelled(const std::vector<Touch>& t) {
    if (auto n = nextResponder()) n->touchesCancelled(t);
}

} // namespace ui
