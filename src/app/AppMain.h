#pragma once
// The application's entry: launches as the phone does (application delegate -> window -> tab frame)
// against QUIBRA_API_BASE, then takes commands, one a line, one at a time, each given time to settle:
//   tree | tap <text or image name> | type <text> | return | back | wait <seconds> | echo <text> | quit
// Replies and trees go to `out`. `nextLine` gives the next command (false: no more); the main loop keeps
// running while it waits for one. The executable registers the tab roots (registerDiscoveryTabRoots,
// registerMeTabRoot) before it calls AppMain. Returns the process exit code.
#include <functional>
#include <iosfwd>
#include <string>

int AppMain(const std::function<bool(std::string& line)>& nextLine, std::ostream& out);
// The same, reading commands from `in`.
int AppMain(std::istream& in, std::ostream& out);
