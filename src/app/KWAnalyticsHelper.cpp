#include "app/KWAnalyticsHelper.h"

#include "app/AppBundle.h"
#include "app/AppAnalytics.h"
#include "platform/ui/Responder.h"

#include <cstdlib>

std::string KWAnalyticsHelper::analyticsKey()
{
    const char* key = std::getenv("QUIBRA_ANALYTICS_KEY");
    return key && *key ? key : "5a1f0c3e9b7d4e2f8a6c1b30";
}

void KWAnalyticsHelper::analyticStart()
{
    AppAnalytics::startWithAppkey(analyticsKey(), 1, "App Store");
    AppAnalytics::setAppVersion(AppBundle::shortVersionString());
}

void KWAnalyticsHelper::beginLogPageView(const ui::Responder& screen) { AppAnalytics::beginLogPageView(screen.className()); }

void KWAnalyticsHelper::endLogPageView(const ui::Responder& screen) { AppAnalytics::endLogPageView(screen.className()); }
