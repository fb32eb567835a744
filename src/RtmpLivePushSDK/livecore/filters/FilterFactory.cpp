/*
 * Looks filters up in two stages: a process-wide name-to-creator map behind one mutex, and each
 * factory's own name-to-instance map behind its own mutex. getFilter copies the creator out under
 * the registry lock, then calls it with only the factory lock held. Because of that, a creator may
 * register names without deadlocking.
 */
#include "RtmpLivePushSDK/livecore/filters/FilterFactory.h"

#include "RtmpLivePushSDK/livecore/filters/VideoFilters.h"

namespace livecore {

namespace {
// Function-local statics are built on first use, so registration during static initialisation
// finds them ready whatever order the units initialise in.
std::mutex& registryMutex() {
    static std::mutex mu;
    return mu;
}
// Created by the first registration and never freed.
std::map<std::string, FilterFactory::Creator>*& registry() {
    static std::map<std::string, FilterFactory::Creator>* r = nullptr;
    return r;
}

// Registers the built-in filters while this unit's statics are initialised.
const bool kBuiltinsRegistered = (FilterFactory::registerBuiltins(), true);
} // namespace

void FilterFactory::registerCreator(const std::string& name, Creator creator) {
    std::lock_guard<std::mutex> lk(registryMutex());
    auto*& r = registry();
    if (!r) r = new std::map<std::string, Creator>();
    r->emplace(name, std::move(creator));
}

void FilterFactory::unregisterCreator(const std::string& name) {
    std::lock_guard<std::mutex> lk(registryMutex());
    if (auto* r = registry()) r->erase(name);
}

void FilterFactory::registerBuiltins() {
    filters::BasicVideoFilterBGRA::registerFilter();
    filters::BasicVideoFilterBGRAinYUVAout::registerFilter();
    filters::GrayscaleVideoFilter::registerFilter();
    filters::InvertColorsVideoFilter::registerFilter();
    filters::SepiaVideoFilter::registerFilter();
    filters::FisheyeVideoFilter::registerFilter();
    filters::BeautyVideoFilter::registerFilter();
    filters::AntiqueVideoFilter::registerFilter();
}

FilterFactory::~FilterFactory() = default;

IFilter* FilterFactory::getFilter(const std::string& name) {
    (void)kBuiltinsRegistered;
    std::lock_guard<std::mutex> lk(mu_);
    auto it = filters_.find(name);
    if (it != filters_.end()) return it->second.get();
    Creator creator;
    {
        std::lock_guard<std::mutex> rlk(registryMutex());
        auto* r = registry();
        // A name that was never registered is not cached, so a later registration is still picked
        // up.
        if (!r) return nullptr;
        auto c = r->find(name);
        if (c == r->end()) return nullptr;
        creator = c->second;
    }
    IFilter* made = creator();
    // Whatever the creator returns is cached, null included; a name cached as null then answers
    // nullptr without calling the creator again.
    filters_[name].reset(made);
    return made;
}

} // namespace livecore
