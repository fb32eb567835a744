/*
 * Recording wraps any controller base so that each life-cycle callback appends "name.event" to a
 * shared log, with a trailing "+" when the animated flag is set. ControllerTest gives each test a
 * fresh main run loop on a virtual clock and reset controller state. Its vc helper builds
 * recording controllers that all write into the fixture's one log, so a test can check the order
 * of calls across several controllers. TearDown also drops every notification observer, so none
 * carries into the next test.
 */
#pragma once
// Controllers that record their life-cycle calls, and a fixture that resets the controller layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/testing/Controllers.h"

namespace uitest {

using Log = std::vector<std::string>;

template <class Base>
class Recording : public Base {
public:
    Recording(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool a) override { note(a ? "willAppear+" : "willAppear"); }
    void viewDidAppear(bool a) override { note(a ? "didAppear+" : "didAppear"); }
    void viewWillDisappear(bool a) override { note(a ? "willDisappear+" : "willDisappear"); }
    void viewDidDisappear(bool a) override { note(a ? "didDisappear+" : "didDisappear"); }
    const std::string& name() const { return name_; }

private:
    // Entries read as the controller's name, a dot and the event, e.g. "root.willAppear+" for an
    // animated viewWillAppear on a controller named "root".
    void note(const std::string& what) { log_->push_back(name_ + "." + what); }
    std::string name_;
    // Not owned: every callback writes through this pointer, so the log must outlive the
    // controller.
    Log* log_;
};

using RecVC = Recording<ui::ViewController>;

class ControllerTest : public ::testing::Test {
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
    // Every controller made here logs into the same fixture log, so entries from different
    // controllers interleave in call order.
    std::shared_ptr<RecVC> vc(const std::string& name) { return std::make_shared<RecVC>(name, &log); }
    // Takes the log so far.
    Log take() {
        Log out;
        // Swapping leaves the fixture log empty, so the next take returns only entries logged
        // after this one.
        out.swap(log);
        return out;
    }
    Log log;
};

} // namespace uitest
