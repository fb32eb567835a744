#include "app/AppMain.h"

#include "app/AppBundle.h"
#include "app/AppDelegate.h"
#include "app/AppRegistry.h"
#include "app/KWNavigationController.h"
#include "app/AppSettings.h"
#include "platform/kits/Analytics.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Controllers.h"
#include "platform/ui/testing/Driver.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Real time the loop runs after each command, so taps, transitions and replies settle.
constexpr double kSettleSeconds = 0.4;
constexpr double kCoveredWaitSeconds = 6, kCoveredStepSeconds = 0.25;

bool quitRequested = false;

// Cut short when the client is asked to end.
void runFor(double seconds)
{
    base::RunLoop::main().runUntil([] { return quitRequested; }, seconds);
}

// Opens a room as a room-list entry does ("<cid> [screenType]"): through the opener when one is registered;
// else a phone live (screen type 1 landscape, 2 portrait) in its own room presented by itself, any other
// room as the stream room at the root of a modal navigation controller, portrait, presented animated.
bool openRoom(const std::string& args)
{
    std::istringstream words(args);
    std::string cid;
    int screenType = 0;
    words >> cid >> screenType;
    if (AppRegistry::hasHook(AppHook::OpenRoom))
        return AppRegistry::runHook(AppHook::OpenRoom, base::Value{{"cid", cid}, {"screenType", screenType}});
    bool phoneLive = screenType == 1 || screenType == 2;
    auto room = phoneLive ? AppRegistry::makeScreen(AppScreen::PhoneLiveRoom,
                                                    base::Value{{"cid", cid}, {"landscape", screenType == 1}})
                          : AppRegistry::makeScreen(AppScreen::StreamRoom, base::Value{{"cid", cid}});
    auto window = ui::Application::shared().keyWindow();
    if (!room || !window || !window->rootViewController()) return false;
    auto presenter = window->rootViewController();
    while (auto presented = presenter->presentedViewController()) presenter = presented;
    if (phoneLive) {
        presenter->presentViewController(room, true);
        return true;
    }
    ui::Device::current().setOrientation(ui::DeviceOrientationPortrait);
    presenter->presentViewController(std::make_shared<KWNavigationController>(room), true);
    return true;
}

bool runCommand(const std::string& line, std::ostream& out)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);

    if (command.empty()) return true;
    if (command == "quit") return false;
    if (command == "echo") {
        // Lets a driver on the other end of a pipe know every command before it has been answered.
        out << rest << "\n" << std::flush;
        return true;
    }
    if (command == "tree") {
        out << ui::testing::dump() << std::flush;
    } else if (command == "tap") {
        // Like a finger, a tap on something shown under a passing view (a gift banner sliding by) waits for
        // it to go, a few seconds at most.
        auto shownUnder = [&] {
            for (auto* v : ui::testing::findByText(rest))
                if (ui::testing::isOnScreen(*v)) return true;
            for (auto* v : ui::testing::findByImage(rest))
                if (ui::testing::isOnScreen(*v)) return true;
            return false;
        };
        bool tapped = false;
        for (double waited = 0;; waited += kCoveredStepSeconds) {
            tapped = ui::testing::tapText(rest) || ui::testing::tapImage(rest);
            if (tapped || waited >= kCoveredWaitSeconds || !shownUnder()) break;
            runFor(kCoveredStepSeconds);
        }
        out << (tapped ? "tapped " : shownUnder() ? "covered: " : "not found: ") << rest << "\n";
    } else if (command == "type") {
        // One edit, as a paste is: the field and its screen take the text once, not once per character.
        out << (ui::testing::typeCommitted(rest) ? "typed " : "no text input for: ") << rest << "\n";
    } else if (command == "return") {
        out << (ui::testing::pressReturn() ? "return\n" : "no text input\n");
    } else if (command == "back") {
        out << (ui::testing::back(true) ? "back\n" : "nowhere to go back to\n");
    } else if (command == "room") {
        out << (openRoom(rest) ? "room " : "no room screen for: ") << rest << "\n";
    } else if (command == "tapat") {
        // A touch at a window point, for areas without text or image (the video).
        std::istringstream xy(rest);
        double x = 0, y = 0;
        if (xy >> x >> y) {
            ui::View* hit = ui::testing::tapPoint({x, y});
            out << "tapped at " << x << " " << y << (hit ? "" : " (nothing there)") << "\n";
        } else {
            out << "usage: tapat <x> <y>\n";
        }
    } else if (command == "drag") {
        // A finger drag between two window points (scrolling a list).
        std::istringstream points(rest);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (points >> x1 >> y1 >> x2 >> y2) {
            ui::testing::pan({x1, y1}, {x2, y2});
            out << "dragged " << rest << "\n";
        } else {
            out << "usage: drag <x1> <y1> <x2> <y2>\n";
        }
    } else if (command == "wait") {
        double seconds = std::atof(rest.c_str());
        if (seconds > 0) runFor(seconds);
        out << "waited " << rest << "\n";
    } else {
        out << "unknown command: " << command << "\n";
    }
    out << std::flush;
    return true;
}

} // namespace

int AppMain(const std::function<bool(std::string& line)>& nextLine, std::ostream& out)
{
    kits::PerformanceAgent::startWithAppID(AppSettings::get("QUIBRA_AGENT_ID", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"));
    AppBundle::loadImageRecords();
    auto delegate = std::make_shared<AppDelegate>();
    if (!ui::Application::shared().launch(delegate)) return 1;
    runFor(kSettleSeconds);
    std::string line;
    while (!quitRequested && nextLine(line)) {
        if (quitRequested || !runCommand(line, out)) break;
        runFor(kSettleSeconds);
    }
    ui::Application::shared().terminate();
    // The delegate and everything it holds go now, while the process-wide objects they reach still live.
    ui::Application::shared().setDelegate(nullptr);
    delegate.reset();
    quitRequested = false;
    return 0;
}

void requestAppQuit() { quitRequested = true; }

int AppMain(std::istream& in, std::ostream& out)
{
    return AppMain([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); }, out);
}
