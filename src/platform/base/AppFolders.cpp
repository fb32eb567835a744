#include "platform/base/AppFolders.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <sys/stat.h>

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

// The home and the folders of what is the user's own are theirs alone: created so, and narrowed (keeping what
// the owner may do) when an earlier version or the umask left them open, so that whatever an earlier version
// left in them is out of others' reach whether this launch loads it or not.
std::string ensureOwn(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        ::mkdir(path.c_str(), 0700);
        if (::stat(path.c_str(), &st) != 0) return path;
    }
    if (S_ISDIR(st.st_mode) && (st.st_mode & 077)) ::chmod(path.c_str(), st.st_mode & 0700);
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
    if (!override.empty()) return ensureOwn(override);
    std::string fallback = envOr("HOME", "/tmp") + "/.local/share/quibra";
    return ensureOwn(stripSlash(envOr("QUIBRA_HOME", fallback)));
}

std::string AppFolders::documents() { return ensureOwn(home() + "/Documents"); }
std::string AppFolders::library() { return ensureOwn(home() + "/Library"); }
std::string AppFolders::caches() { return ensure(library() + "/Caches"); }
std::string AppFolders::preferences() { return ensure(library() + "/Preferences"); }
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
