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
// Ends the running AppMain as `quit` does (a signal): a command still waiting stops, and no other runs; before a
// run, that run takes no command. Main loop only; the caller also ends the wait for the next command, which
// AppMain does not own.
void requestAppQuit();
