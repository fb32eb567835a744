/*
 * Each kit test starts with a reset main run loop on a virtual clock and reset controllers.
 * Teardown also drops every notification observer, and advance moves the virtual clock.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/testing/Controllers.h"

class KitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::RunLoop::main().reset();
        base::RunLoop::main().useVirtualClock(true);
        ui::testing::resetControllers();
    }
    void TearDown() override {
        ui::testing::resetControllers();
        base::NotificationCenter::defaultCenter().removeAllObservers();
        base::RunLoop::main().reset();
    }
    void advance(double s) { base::RunLoop::main().advance(s); }
};
