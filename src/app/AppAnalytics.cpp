/*
 * Records analytics calls in one function-local State that lives for the whole process. Starting
 * fills in the key, policy and channel. Page calls append begin or end events in call order, with
 * no pairing or deduplication, and the getters read the stored values back.
 */
#include "app/AppAnalytics.h"

namespace {

struct State {
    bool started = false;
    std::string key, channel, version;
    int policy = 0;
    std::vector<AppAnalytics::Event> events;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void AppAnalytics::startWithAppkey(const std::string& key, int reportPolicy, const std::string& channel)
{
    state().started = true;
    state().key = key;
    state().policy = reportPolicy;
    state().channel = channel;
}

void AppAnalytics::setAppVersion(const std::string& version) { state().version = version; }
void AppAnalytics::beginLogPageView(const std::string& page) { state().events.push_back({"begin", page}); }
void AppAnalytics::endLogPageView(const std::string& page) { state().events.push_back({"end", page}); }
bool AppAnalytics::started() { return state().started; }
const std::string& AppAnalytics::appKey() { return state().key; }
int AppAnalytics::reportPolicy() { return state().policy; }
const std::string& AppAnalytics::channel() { return state().channel; }
const std::string& AppAnalytics::appVersion() { return state().version; }
const std::vector<AppAnalytics::Event>& AppAnalytics::events() { return state().events; }
// Replaces everything with a default State, so afterwards started is false and the event list is
// empty.
void AppAnalytics::reset() { state() = State(); }
