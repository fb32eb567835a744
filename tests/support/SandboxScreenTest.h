#pragma once
// A fresh process state per screen test: home, run loop, key window, screen size, hints, and the in-process
// sandbox as the service (one per test suite).
#include "SandboxApi.h"
#include "app/AppBundle.h"
#include "platform/base/RunLoop.h"
#include "platform/base/testing/ScopedHome.h"
#include "platform/kits/HintView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace testsupport {

class SandboxScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sandbox_ = new sandbox::SandboxServer();
        sandbox_->start();
    }
    static void TearDownTestSuite() {
        delete sandbox_;
        sandbox_ = nullptr;
    }
    SandboxScreenTest() {
        base::RunLoop::main().reset();
        ui::testing::resetControllers();
        kits::HintView::resetHistory();
        AppBundle::loadImageRecords();
        ::setenv("QUIBRA_API_BASE", sandbox_->baseUrl().c_str(), 1);
        window = ui::testing::showInKeyWindow(std::make_shared<ui::ViewController>());
    }
    ~SandboxScreenTest() override {
        ui::testing::resetControllers();
        base::RunLoop::main().reset();
        ui::Screen::mainScreen().reset();
        ::unsetenv("QUIBRA_API_BASE");
    }
    void useVirtualClock() { base::RunLoop::main().useVirtualClock(true); }
    void advance(double s) { base::RunLoop::main().advance(s); }
    bool waitFor(const std::function<bool()>& pred, double seconds = 5) {
        return base::RunLoop::main().runUntil(pred, seconds);
    }
    // A toast (or any text) with this text is on screen.
    static bool onScreen(const std::string& text) { return ui::testing::findText(text) != nullptr; }

    base::testing::ScopedHome home;
    std::shared_ptr<ui::Window> window;
    static inline sandbox::SandboxServer* sandbox_ = nullptr;
};

} // namespace testsupport
