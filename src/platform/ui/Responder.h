#pragma once
// The responder base shared by views and view controllers: class names, first responder, the
// responder chain, touches, and a liveness token so back pointers set from constructors stay safe.
#include "platform/ui/Geometry.h"
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ui {

class View;
class Window;

struct Touch {
    Point location;           // in window coordinates
    Point previousLocation;   // in window coordinates
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<View> view; // the hit-tested view
    Point locationIn(const View* view) const;
};

class Responder : public std::enable_shared_from_this<Responder> {
public:
    Responder();
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Demangled dynamic type ("ui::Label", "QBHomeController").
    std::string className() const;
    template <class T> bool isKindOf() const { return dynamic_cast<const T*>(this) != nullptr; }

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static Responder* currentFirstResponder();
    // Called with (old, new) whenever the first responder changes. Returns an id for removal.
    static int addFirstResponderObserver(std::function<void(Responder* old, Responder* now)> fn);
    static void removeFirstResponderObserver(int id);

    virtual void touchesBegan(const std::vector<Touch>& touches);
    virtual void touchesMoved(const std::vector<Touch>& touches);
    virtual void touchesEnded(const std::vector<Touch>& touches);
    virtual void touchesCancelled(const std::vector<Touch>& touches);

    // Expires when this object is destroyed; usable from constructors, unlike weak_from_this().
    std::weak_ptr<void> lifeToken() const { return life_; }

protected:
    // For subclasses that take first responder status on their own terms.
    static void setFirstResponder(Responder* r);

private:
    std::shared_ptr<char> life_;
};

// A back pointer (delegate, data source, target) that never keeps its object alive and reads null once the
// object is gone. Made from a shared_ptr, or from a raw pointer to something that is a Responder (as `this`
// inside a constructor). A raw pointer to anything else is held unchecked: its owner must outlive the holder.
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) : p_(p) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto r = dynamic_cast<const Responder*>(p)) alive_ = r->lifeToken(), tracked_ = true;
        }
    }
    template <class U>
    Weak(const std::shared_ptr<U>& p) : p_(p.get()), alive_(p), tracked_(p != nullptr) {}

    T* get() const {
        if (!p_) return nullptr;
        if (tracked_ && alive_.expired()) return nullptr;
        return p_;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { *this = Weak(); }

private:
    T* p_ = nullptr;
    std::weak_ptr<void> alive_;
    bool tracked_ = false;
};

} // namespace ui
