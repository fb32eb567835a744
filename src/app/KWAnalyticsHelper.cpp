/*
 * Forwards to the analytics kit. Start registers the key, a channel name and the app's short
 * version. Page events are named by the screen's class name, so a begin and its end carry the same
 * name.
 */
#include "app/KWAnalyticsHelper.h"

#include "app/AppBundle.h"
#include "app/AppSettings.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Responder.h"

// The QUIBRA_ANALYTICS_KEY setting, when present, takes the place of the built-in default.
std::string KWAnalyticsHelper::analyticsKey() { return AppSettings::get("QUIBRA_ANALYTICS_KEY", "5a1f0c3e9b7d4e2f8a6c1b30"); }

void KWAnalyticsHelper::analyticStart()
{
    kits::Analytics::startWithAppkey(analyticsKey(), 1, "App Store");
    kits::Analytics::setAppVersion(AppBundle::shortVersionString());
}

void KWAnalyticsHelper::beginLogPageView(const ui::Responder& screen)
{
    // The screen's class name is also used by endLogPageView, so the two events pair up.
    kits::Analytics::beginLogPageView(screen.className());
}

void KWAnalyticsHelper::endLogPageView(const ui::Responder& screen) { kits::Analytics::endLogPageView(screen.className()); }
