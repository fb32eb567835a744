#pragma once
// The application's entry: launches as the phone does (application delegate -> window -> tab frame)
// against QUIBRA_API_BASE, then takes commands, one a line, running the main loop between them:
//   tree | tap <text or image name> | type <text> | return | back | wait <seconds> | echo <text> | quit
// The executable registers the tab roots (registerDiscoveryTabRoots, registerMeTabRoot) before it calls
// AppMain. Returns the process exit code.
#include <iosfwd>

int AppMain(int argc, char** argv);
// The same, reading commands from `in` and writing replies and trees to `out`.
int AppMain(std::istream& in, std::ostream& out);
