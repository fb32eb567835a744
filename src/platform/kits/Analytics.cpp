/*
 * Keeps all analytics and performance-agent data in one function-local static State, so every
 * static method of both classes reads and writes the same record. Analytics calls only store what
 * they are given. Starting fills the key, policy and channel, and page and event calls append to
 * an event list that keeps call order.
 */
#include "platform/kits/Analytics.h"


namespace kits {

namespace {
struct State {
    bool started = false;
    std::string key, channel, version;
    int policy = 0;
    std::vector<Analytics::Event> events;
    bool agentStarted = false;
    std::string agentId;
};
State& state() {
    static State s;
    return s;
}
} // namespace

// May be called again: each call overwrites the key, policy and channel, and started stays true.
void Analytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
    auto& s = state();
    s.started = true;
    s.key = appKey;
    s.policy = reportPolicy;
    s.channel = channelId;
}

void Analytics::setAppVersion(const std::string& version) { state().version = version; }
void Analytics::beginLogPageView(const std::string& page) { state().events.push_back({"beginPage", page}); }
void Analytics::endLogPageView(const std::string& page) { state().events.push_back({"endPage", page}); }
void Analytics::event(const std::string& id) { state().events.push_back({"event", id}); }
bool Analytics::isStarted() { return state().started; }
const std::string& Analytics::appKey() { return state().key; }
int Analytics::reportPolicy() { return state().policy; }
const std::string& Analytics::channelId() { return state().channel; }
const std::string& Analytics::appVersion() { return state().version; }
const std::vector<Analytics::Event>& Analytics::events() { return state().events; }

// Leaves agentStarted and agentId as they are; PerformanceAgent::reset clears those, so the two
// can be reset independently.
void Analytics::reset() {
    auto& s = state();
    s.started = false;
    s.key.clear();
    s.channel.clear();
    s.version.clear();
    s.policy = 0;
    s.events.clear();
}

// Any later id is dropped until PerformanceAgent::reset, so the first id always stays.
void PerformanceAgent::startWithAppID(const std::string& appId) {
    if (state().agentStarted) return;  // the agent starts once per process
    state().agentStarted = true;
    state().agentId = appId;
}

bool PerformanceAgent::isStarted() { return state().agentStarted; }
const std::string& PerformanceAgent::appID() { return state().agentId; }

void PerformanceAgent::reset() {
    state().agentStarted = false;
    state().agentId.clear();
}

} // namespace kits
