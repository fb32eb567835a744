/*
 * Checks the static AppRegistry from outside. Screens and hooks that were never set make the
 * lookups return false or null and write a log line, while a tab root always comes back as some
 * screen. Entries that were set receive the argument object given at call time, and reset empties
 * the registry.
 */
#include "AppTestSupport.h"

#include "platform/base/Log.h"

#include <gtest/gtest.h>

class AppRegistryTest : public AppTest {};

TEST_F(AppRegistryTest, UnregisteredEntriesDoNothingAndSaySo)
{
    // Captures log output for the scope of the test, so the two "no ... registered" lines can be
    // searched for.
    base::LogCapture log;
    EXPECT_FALSE(AppRegistry::hasScreen(AppScreen::Login));
    EXPECT_EQ(AppRegistry::makeScreen(AppScreen::Login), nullptr);
    EXPECT_FALSE(AppRegistry::runHook(AppHook::LaunchRefresh));
    EXPECT_TRUE(log.contains("no screen registered as account.login"));
    EXPECT_TRUE(log.contains("no hook registered as launch.refresh"));
    // A tab nobody registered is still a screen.
    EXPECT_NE(AppRegistry::makeTabRoot(AppTabRoot::Live), nullptr);
}

TEST_F(AppRegistryTest, EntriesGetTheirArgumentsAndResetForgetsThem)
{
    std::string seen;
    // The factory captures seen by reference. The captured locals must outlive the entry, so reset
    // runs both here and in the fixture's destructor.
    AppRegistry::setScreen(AppScreen::StreamRoom, [&](const base::Value& args) {
        seen = args.value("cid", "");
        return std::make_shared<CustomViewController>();
    });
    int hooked = 0;
    AppRegistry::setHook(AppHook::OpenRoom, [&](const base::Value& args) { hooked = args.value("screenType", -1); });

    EXPECT_NE(AppRegistry::makeScreen(AppScreen::StreamRoom, {{"cid", "3001"}}), nullptr);
    EXPECT_EQ(seen, "3001");
    // runHook returns true once a hook exists. The hook reads only screenType, falling back to -1
    // if the key is absent.
    EXPECT_TRUE(AppRegistry::runHook(AppHook::OpenRoom, {{"cid", "9"}, {"screenType", 2}}));
    EXPECT_EQ(hooked, 2);

    AppRegistry::reset();
    EXPECT_FALSE(AppRegistry::hasScreen(AppScreen::StreamRoom));
    EXPECT_FALSE(AppRegistry::hasHook(AppHook::OpenRoom));
}
