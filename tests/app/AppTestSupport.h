/*
 * Base fixture for the application tests. The constructor clears the shared state the app touches
 * before the test body runs, and the destructor clears controllers, registry, tab bar and run loop
 * again so they do not reach the next test. Helpers switch the main run loop to a virtual clock
 * and step it. registerRoots installs the discovery and me tab root factories that a launch uses.
 */
#pragma once
// A fresh process state for each application test: home folder, run loop, controllers, records.
#include "app/AppBundle.h"
#include "app/AppRegistry.h"
#include "app/CustomTabBarController.h"
#include "discovery/QBHomeViewController.h"
#include "me/MeViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/HintView.h"
#include "platform/kits/Reachability.h"
#include "platform/kits/SocialKit.h"
#include "platform/kits/WebView.h"
#include "platform/ui/testing/Controllers.h"

#include <gtest/gtest.h>

class AppTest : public ::testing::Test {
protected:
    AppTest()
    {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        kits::Reachability::reset();
        kits::Analytics::reset();
        kits::PerformanceAgent::reset();
        kits::SocialKit::reset();
        kits::HintView::resetHistory();
        kits::WebView::reset();
        AppRegistry::reset();
        CustomTabBarController::resetShared();
        // Runs after all the resets, so each test starts with the bundle's image records loaded.
        AppBundle::loadImageRecords();
    }
    ~AppTest() override
    {
        ui::testing::resetControllers();
        AppRegistry::reset();
        CustomTabBarController::resetShared();
        base::RunLoop::main().reset();
    }
    // With the virtual clock, timers fire only when advance moves time forward, which lets tests
    // check animation states at exact moments.
    void useVirtualClock() { base::RunLoop::main().useVirtualClock(true); }
    void advance(double seconds) { base::RunLoop::main().advance(seconds); }
    void registerRoots()
    {
        registerDiscoveryTabRoots();
        registerMeTabRoot();
    }

    // As a member it is built before the constructor body runs and destroyed after the destructor
    // body; tests use home.path() as a scratch folder.
    base::testing::ScopedHome home;
};
