#pragma once
// The usage-analytics service as the application sees it: started once with a key, a report policy and
// a channel; page events are recorded in order (tests read them).
#include <string>
#include <vector>

class AppAnalytics {
public:
    struct Event {
        std::string kind;  // "begin" or "end"
        std::string page;
    };
    static void startWithAppkey(const std::string& key, int reportPolicy, const std::string& channel);
    static void setAppVersion(const std::string& version);
    static void beginLogPageView(const std::string& page);
    static void endLogPageView(const std::string& page);

    static bool started();
    static const std::string& appKey();
    static int reportPolicy();
    static const std::string& channel();
    static const std::string& appVersion();
    static const std::vector<Event>& events();
    static void reset();
};
