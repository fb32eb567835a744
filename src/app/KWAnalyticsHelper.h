#pragma once
// Usage analytics: started at launch; page-begin and page-end events named after the screen's class.
#include <string>

namespace ui {
class Responder;
}

class KWAnalyticsHelper {
public:
    static void analyticStart();
    static void beginLogPageView(const ui::Responder& screen);
    static void endLogPageView(const ui::Responder& screen);
    // The analytics key: QUIBRA_ANALYTICS_KEY, or the application's own.
    static std::string analyticsKey();
};
