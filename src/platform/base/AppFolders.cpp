#include "platform/base/AppFolders.h"

#include "platform/base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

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

// Where a folder of the client's that it may not use stands instead: below a file, which no one, root included,
// can make anything in, so every store below it runs as on a home that keeps nothing.
constexpr const char* kNowhere = "/dev/null/";

std::string nowhere(const std::string& path) { return kNowhere + (path.front() == '/' ? path.substr(1) : path); }

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Says once per folder that it is left alone, and why.
void sayLeftAlone(const std::string& path, const char* why) {
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> lk(gMu);
        if (!said.insert(path).second) return;
    }
    log(path + " " + why + ": the client leaves it as it is and keeps nothing in it");
}

// `name` in the open folder `parent` as a folder of this user's: made (`makeMode`, 0 for not) when missing, then
// opened without following a link and checked through that descriptor, so that what is checked is what is changed,
// and narrowed there when `narrow` (keeping what the owner may do, and dropping a setgid bit a shared home hands
// down). A link, something else than a folder, or another user's folder is not opened, entered or changed: false,
// after saying so. Missing and not made (a home that keeps nothing) is not refused.
bool takeOwn(int parent, const std::string& path, const char* name, mode_t makeMode, bool narrow) {
    if (makeMode) ::mkdirat(parent, name, makeMode);
    Descriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (folder.fd < 0) {
        if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
        const char* why = S_ISLNK(st.st_mode)      ? "is a link, not a folder of this user's"
                          : !S_ISDIR(st.st_mode)   ? "is not a folder"
                          : st.st_uid != ::geteuid() ? "belongs to another user"
                                                     : nullptr;
        if (why) sayLeftAlone(path, why);
        return !why;
    }
    if (::fstat(folder.fd, &st) != 0) return true;
    if (st.st_uid != ::geteuid()) {
        sayLeftAlone(path, "belongs to another user");
        return false;
    }
    if (narrow && (st.st_mode & 07077)) ::fchmod(folder.fd, st.st_mode & 0700);
    return true;
}

// The folder `name` in `parent` (a home, or a folder of the client's) as takeOwn leaves it: its path when the client
// may use it, else a place that keeps nothing. In a home others write in only with the sticky bit set (as a shared
// temporary folder is), no one else can rename or remove a folder of the client's, so the folder checked stays the
// one its stores reach.
std::string ownIn(const std::string& parent, const char* name, mode_t makeMode, bool narrow) {
    const std::string path = parent + "/" + name;
    if (parent.rfind(kNowhere, 0) == 0) return path;
    Descriptor at(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (at.fd < 0) return path;
    return takeOwn(at.fd, path, name, makeMode, narrow) ? path : nowhere(path);
}

// A home made here is its owner's alone (its setgid bit, which a shared folder above hands down, too); one found
// keeps its mode.
void makeHome(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return;
    Descriptor home(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (home.fd >= 0 && ::fstat(home.fd, &st) == 0 && (st.st_mode & 07077)) ::fchmod(home.fd, st.st_mode & 0700);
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
    if (::stat(path.c_str(), &st) != 0) {
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        makeHome(path);
    }
    // What is the client's own inside the home is its alone: folders an earlier version or the umask left open are
    // narrowed before anything of theirs is read, so that what it left in them is out of others' reach whether this
    // launch reads it or not. One that is not the client's (planted by another user of a shared home) is left alone.
    for (const char* own : kOwnFolders) ownIn(path, own, 0, true);
    return path;
}

std::string AppFolders::documents() { return ownIn(home(), "Documents", 0700, true); }
std::string AppFolders::library() { return ownIn(home(), "Library", 0700, true); }
std::string AppFolders::caches() { return ownIn(library(), "Caches", 0777, false); }
std::string AppFolders::preferences() { return ownIn(library(), "Preferences", 0777, false); }
std::string AppFolders::tmp() { return ownIn(home(), "tmp", 0700, true); }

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
