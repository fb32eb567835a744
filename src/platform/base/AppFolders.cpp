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
const char* const kOwnFolders[] = {"Library", "Documents", "tmp"};

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string ensure(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

bool exists(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// What is the client's own inside the home is its alone: made so, and narrowed (keeping what the owner may
// do) when an earlier version or the umask left it open, so that whatever an earlier version left in it is out
// of others' reach whether this launch reads it or not. A setgid bit that a shared home hands down goes too.
void narrowIfThere(const std::string& path) {
    struct stat st {};
    if (exists(path, st) && S_ISDIR(st.st_mode) && (st.st_mode & 07077)) ::chmod(path.c_str(), st.st_mode & 0700);
}

void makeOwn(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) narrowIfThere(path);
}

std::string ownFolder(const char* name) {
    const std::string path = AppFolders::home() + "/" + name;
    struct stat st {};
    if (!exists(path, st)) makeOwn(path);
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
    std::string fallback = envOr("HOME", "/tmp") + "/.local/share/quibra";
    const std::string path = override.empty() ? stripSlash(envOr("QUIBRA_HOME", fallback)) : override;
    // The home may be a folder others share (a sticky temporary folder, a group's folder, the user's own):
    // one made here is the owner's alone, one found keeps its mode.
    struct stat st {};
    if (!exists(path, st)) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        makeOwn(path);
    }
    // Own folders an earlier launch left open are narrowed before anything of theirs is read.
    for (const char* own : kOwnFolders) narrowIfThere(path + "/" + own);
    return path;
}

std::string AppFolders::documents() { return ownFolder("Documents"); }
std::string AppFolders::library() { return ownFolder("Library"); }
std::string AppFolders::caches() { return ensure(library() + "/Caches"); }
std::string AppFolders::preferences() { return ensure(library() + "/Preferences"); }
std::string AppFolders::tmp() { return ownFolder("tmp"); }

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
