#include "platform/base/AppFolders.h"

#include "platform/base/Log.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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

// The path given follows whole, so that it can be told again (givenPath).
std::string nowhere(const std::string& path) { return kNowhere + path; }

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (fd >= 0) ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Folders left alone, by the path given for them, and why: a message about a path below one names them (leftAlone).
std::map<std::string, std::string> gLeftAlone;

// Says once per folder that it is left alone, and why.
void sayLeftAlone(const std::string& path, const char* why) {
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> lk(gMu);
        gLeftAlone[path] = why;
        if (!said.insert(path).second) return;
    }
    log(path + " " + why + ": the client leaves it as it is and keeps nothing in it");
}

// Unopened: out of descriptors or memory, which says nothing of the way.
enum class Way { Held, Changeable, NoFolder, Unopened };

// Whether anyone but this user may be in the group `gid` (Changeable) or not (Held): a member other than the user,
// or another account whose own group it is. A user's private group (a umask of 002 makes every folder
// group-writable) holds that user alone. Read from the system's own files, as a directory server can stall; a group
// they do not name, or that cannot be read whole, may hold anyone. Unopened when they cannot be opened for want of
// descriptors or memory.
Way groupWay(gid_t gid) {
    const uid_t me = ::geteuid();
    const auto closeFile = [](FILE* f) { std::fclose(f); };
    std::unique_ptr<FILE, decltype(closeFile)> users(std::fopen("/etc/passwd", "re"), closeFile);
    std::unique_ptr<FILE, decltype(closeFile)> groups(users ? std::fopen("/etc/group", "re") : nullptr, closeFile);
    if (!users || !groups)
        return errno == EMFILE || errno == ENFILE || errno == ENOMEM ? Way::Unopened : Way::Changeable;
    // A line longer than the buffer ends the walk with ERANGE: it starts again with a larger one.
    for (size_t size = 16384; size <= (size_t(1) << 22); size *= 4) {
        std::vector<char> buffer(size);
        std::set<std::string> myNames;
        bool others = false, named = false;
        int err = 0;
        std::rewind(users.get());
        struct passwd pw {}, *account = nullptr;
        while ((err = ::fgetpwent_r(users.get(), &pw, buffer.data(), buffer.size(), &account)) == 0) {
            if (pw.pw_uid == me) myNames.insert(pw.pw_name);
            else if (pw.pw_gid == gid) others = true;
        }
        if (err == ERANGE) continue;
        if (err != ENOENT) return Way::Changeable;
        std::rewind(groups.get());
        struct group gr {}, *entry = nullptr;
        while ((err = ::fgetgrent_r(groups.get(), &gr, buffer.data(), buffer.size(), &entry)) == 0) {
            if (gr.gr_gid != gid) continue;
            named = true;
            for (char** member = gr.gr_mem; member && *member; ++member) others |= !myNames.count(*member);
        }
        if (err == ERANGE) continue;
        return others || !named || err != ENOENT ? Way::Changeable : Way::Held;
    }
    return Way::Changeable;
}

// Whether another user could change what `st` is or holds, were it met on the way to a folder: a folder or link of
// anyone but this user and root, or a folder others may write in that is not sticky (in a sticky one, no one
// but an entry's owner, the folder's and root can rename or remove the entry). Its group's write is others' only
// when the group holds someone else. Changeable, Held, or Unopened when that cannot be told now.
Way othersCanChange(const struct stat& st) {
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return Way::Changeable;
    if (!S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) || !(st.st_mode & (S_IWGRP | S_IWOTH))) return Way::Held;
    return (st.st_mode & S_IWOTH) ? Way::Changeable : groupWay(st.st_gid);
}

constexpr int kMaxLinks = 40;  // as the system follows at most

// The folder `text` leads to from the folder `at`, opened one name at a time as the system would, links read and
// followed here: every folder looked into and every link met on the way must be one no other user can change
// (othersCanChange), so the stores, which reach it by its path later, reach the folder checked now. Each name
// is opened without following a link and must be what was checked. Nothing opened when the way is not held.
Descriptor openHeld(int at, std::string_view text, int& links, Way& way) {
    Descriptor cur(text.starts_with('/') ? ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                         : ::fcntl(at, F_DUPFD_CLOEXEC, 0));
    const auto refuse = [&](Way why) {
        way = why;
        return Descriptor();
    };
    const auto failed = [&] {
        return refuse(errno == EMFILE || errno == ENFILE || errno == ENOMEM ? Way::Unopened : Way::NoFolder);
    };
    for (size_t from = 0; cur.fd >= 0 && from < text.size();) {
        const size_t to = std::min(text.find('/', from), text.size());
        const std::string name(text.substr(from, to - from));
        from = to + 1;
        if (name.empty() || name == ".") continue;
        struct stat folder {}, entry {};
        if (::fstat(cur.fd, &folder) != 0 || ::fstatat(cur.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return failed();
        // A folder met is judged as it is looked into, the last one by the caller.
        Way judged = othersCanChange(folder);
        if (judged == Way::Held && S_ISLNK(entry.st_mode)) judged = othersCanChange(entry);
        if (judged != Way::Held) return refuse(judged);
        if (S_ISLNK(entry.st_mode)) {
            std::string target(PATH_MAX, '\0');
            const ssize_t size = ::readlinkat(cur.fd, name.c_str(), target.data(), target.size());
            if (++links > kMaxLinks || size <= 0 || size_t(size) >= target.size()) return refuse(Way::NoFolder);
            target.resize(size_t(size));
            cur = openHeld(cur.fd, target, links, way);
            if (cur.fd < 0) return cur;
            continue;
        }
        Descriptor next(::openat(cur.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (next.fd < 0 || ::fstat(next.fd, &opened) != 0) return failed();
        if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino) return refuse(Way::NoFolder);
        cur = std::move(next);
    }
    return cur.fd < 0 ? failed() : std::move(cur);
}

// The folder the link `name` in the open folder `parent` leads to, when the user made the link, in a folder no other
// user can change, and it leads to a folder of theirs by a way no other user can change: a folder the user moved
// elsewhere and linked back. Else nothing is opened, and why is said.
const char* followOwnLink(int parent, const char* name, const struct stat& link, Descriptor& folder) {
    struct stat in {};
    if (link.st_uid != ::geteuid()) return "is a link another user made";
    const Way around = ::fstat(parent, &in) != 0 ? Way::Changeable : othersCanChange(in);
    // Who else is in its group cannot be read now: as a folder of the client's that cannot be opened (below).
    if (around == Way::Unopened) return nullptr;
    if (around == Way::Changeable) return "is a link in a folder other users can write in";
    int links = 0;
    Way way = Way::Held;
    Descriptor target = openHeld(parent, name, links, way);
    if (way == Way::Changeable) return "is a link through a folder or link another user can change";
    // As a folder of the client's that cannot be opened now: its stores find they cannot open what is in it.
    if (way == Way::Unopened) return nullptr;
    struct stat st {};
    if (target.fd < 0 || ::fstat(target.fd, &st) != 0) return "is a link that leads to no folder";
    if (st.st_uid != ::geteuid()) return "is a link to another user's folder";
    folder = std::move(target);
    return nullptr;
}

// `name` in the open folder `parent` as a folder of this user's: made (`makeMode`, 0 for not) when missing, then
// opened without following a link and checked through that descriptor, so that what is checked is what is changed,
// and narrowed there when `narrow` (keeping what the owner may do, and dropping a setgid bit a shared home hands
// down). A link is followed only as followOwnLink allows. Something else than a folder, another user's folder, or
// a link not followed is not opened, entered or changed: false, after saying so. Missing and not made (a home that
// keeps nothing) is not refused.
bool takeOwn(int parent, const std::string& path, const char* name, mode_t makeMode, bool narrow) {
    if (makeMode) ::mkdirat(parent, name, makeMode);
    Descriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (folder.fd < 0) {
        if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
        const char* why = S_ISLNK(st.st_mode)      ? followOwnLink(parent, name, st, folder)
                          : !S_ISDIR(st.st_mode)   ? "is not a folder"
                          : st.st_uid != ::geteuid() ? "belongs to another user"
                                                     : nullptr;
        if (why) {
            sayLeftAlone(path, why);
            return false;
        }
        if (folder.fd < 0) return true;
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

std::string AppFolders::givenPath(const std::string& path) {
    return path.rfind(kNowhere, 0) == 0 ? path.substr(std::string_view(kNowhere).size()) : path;
}

std::string AppFolders::leftAlone(const std::string& path) {
    if (path.rfind(kNowhere, 0) != 0) return {};
    const std::string given = givenPath(path);
    std::lock_guard<std::mutex> lk(gMu);
    // The folder nearest the path: Library's own folders are judged after Library.
    for (auto it = gLeftAlone.upper_bound(given); it != gLeftAlone.begin();) {
        --it;
        const std::string& folder = it->first;
        const bool within = given.rfind(folder, 0) == 0;
        if (within && (given.size() == folder.size() || given[folder.size()] == '/')) return folder + " " + it->second;
    }
    return {};
}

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
