#pragma once
// Process-wide notifications between objects that do not know each other. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Value.h"

namespace base {

struct Notification {
    std::string name;
    const void* object = nullptr;
    Value userInfo;
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Lives until the process ends, past the destructors of static storage.
    static NotificationCenter& defaultCenter();

    // The observer pointer is only an identity for removal; it is never dereferenced.
    void addObserver(const void* observer, std::string name, Handler handler);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);

    // Delivers synchronously, in registration order, to the observers registered when the post starts.
    // An observer removed during delivery (by itself or another) is not called afterwards.
    void post(const std::string& name, Value userInfo = {}, const void* object = nullptr);

    size_t observerCount(const std::string& name) const;
    // Tests: drop every observer.
    void removeAllObservers();

private:
    struct Entry {
        const void* observer;
        std::string name;
        std::shared_ptr<Handler> handler;
        std::shared_ptr<bool> alive;
    };
    std::vector<Entry> entries_;
};

} // namespace base
