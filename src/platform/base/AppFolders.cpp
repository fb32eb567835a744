#include "platform/base/AppFolders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef QUIBRA_DEFAULT_RESOURCES
#define QUIBRA_DEFAULT_RESOURCES "resources"
#endif

namespace base {

namespace fs = std::filesystem;

namespace {
std::mutex gMu;
std::string gHomeOverride;

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string ensure(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

std::string stripSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
} // namespace

std::string AppFolders::home() {
    std::string override;
    {
        std::lock_guard<std::mutex> lk(gMu);
        override = gHomeOverride;
    }
    if (!override.empty()) return ensure(override);
    std::string fallback = envOr("HOME", "/tmp") + "/.local/share/quibra";
    return ensure(stripSlash(envOr("QUIBRA_HOME", fallback)));
}

std::string AppFolders::documents() { return ensure(home() + "/Documents"); }
std::string AppFolders::library() { return ensure(home() + "/Library"); }
std::string AppFolders::caches() { return ensure(home() + "/Library/Caches"); }
std::string AppFolders::preferences() { return ensure(home() + "/Library/Preferences"); }
std::string AppFolders::tmp() { return ensure(home() + "/tmp"); }

void AppFolders::setHome(const std::string& path) {
    std::lock_guard<std::mutex> lk(gMu);
    gHomeOverride = path.empty() ? std::string() : stripSlash(path);
}

std::string AppFolders::homeOverride() {
    std::lock_guard<std::mutex> lk(gMu);
    return gHomeOverride;
}

std::string AppFolders::bundlePath() { return stripSlash(envOr("QUIBRA_RESOURCES", QUIBRA_DEFAULT_RESOURCES)); }

std::string AppFolders::pathForResource(const std::string& name) {
    // Resource names come from code, but never let one climb out of the bundle.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    std::string p = bundlePath() + "/" + name;
    std::error_code ec;
    return fs::is_regular_file(p, ec) ? p : std::string();
}

} // namespace base
