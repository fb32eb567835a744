#pragma once
// Usage analytics: started once with the application key, a report policy and a channel; page
// begin/end and plain events are recorded (nothing leaves the process).
#include <string>
#include <vector>

namespace kits {

class Analytics {
public:
    struct Event {
        std::string kind;  // "beginPage", "endPage", "event"
        std::string name;
    };

    static void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
    static void setAppVersion(const std::string& version);
    static void beginLogPageView(const std::string& pageName);
    static void endLogPageView(const std::string& pageName);
    static void event(const std::string& eventId);

    static bool isStarted();
    static const std::string& appKey();
    static int reportPolicy();
    static const std::string& channelId();
    static const std::string& appVersion();
    static const std::vector<Event>& events();
    static void reset();
};

// The performance-monitoring agent, started with the application's id before anything else.
class PerformanceAgent {
public:
    static void startWithAppID(const std::string& appId);
    static bool isStarted();
    static const std::string& appID();
    static void reset();
};

} // namespace kits
