#pragma once
// Filters by name: a process-wide registry of creators, and per-factory instances (one per name, owned).
#include "RtmpLivePushSDK/livecore/Interfaces.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace livecore {

class FilterFactory {
public:
    using Creator = std::function<IFilter*()>;

    FilterFactory() = default;
    ~FilterFactory();
    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;

    // The first registration of a name wins.
    static void registerCreator(const std::string& name, Creator creator);
    // Takes a name's creator out again (a test leaves the registry as it found it); factories keep the
    // instances they have made.
    static void unregisterCreator(const std::string& name);
    // The factory's instance for the name, made on first request; nullptr for a name never registered.
    IFilter* getFilter(const std::string& name);
    // Registers the built-in filters (idempotent; also runs at start-up).
    static void registerBuiltins();

private:
    std::mutex mu_;  // the session's thread and the mixer's queue both ask
    std::map<std::string, std::unique_ptr<IFilter>> filters_;
};

} // namespace livecore
