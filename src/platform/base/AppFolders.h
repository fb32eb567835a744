#pragma once
// The application's folders. Everything lives under one home:
//   $QUIBRA_HOME (default ~/.local/share/quibra)/{Documents, Library, Library/Caches,
//   Library/Preferences, tmp}
// Each accessor creates its folder on demand and returns it without a trailing slash. A home made here is the
// owner's alone (0700); one that exists keeps its mode, as it may be a folder others share. Library, Documents
// and tmp are the owner's alone (0700, narrowed to what the owner may do when found wider). One of them (or
// Library's Caches or Preferences) that is not a folder, another user's folder, or a link other than one the user
// made to a folder of theirs by a way no other user can change, is left as it is: it is said once in the log, and
// its accessor returns a path below a file instead, where nothing is ever kept.
#include <string>

namespace base {

class AppFolders {
public:
    static std::string home();
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();

    // A path below one of the folders above as the user knows it: below the home, also when its folder is left
    // alone. And when it is, that folder and why ("<home>/Library is a link another user made"); else empty.
    static std::string givenPath(const std::string& path);
    static std::string leftAlone(const std::string& path);

    // Overrides the home (tests); an empty path goes back to $QUIBRA_HOME / the default.
    static void setHome(const std::string& path);
    // The path given to setHome, empty when none.
    static std::string homeOverride();

    // Read-only resources: $QUIBRA_RESOURCES, default the repository's resources/ folder.
    static std::string bundlePath();
    // bundlePath()/name, or empty when no such file exists.
    static std::string pathForResource(const std::string& name);
};

} // namespace base
