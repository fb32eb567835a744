#include "platform/base/StoredFile.h"

#include "platform/base/Log.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryRandom = 6;

// Temporaries that a write of this process is filling: a sweep on another thread leaves them alone.
std::mutex inFlightMutex;
std::multiset<std::string> inFlight; // file names

bool isInFlight(const std::string& name) {
    std::lock_guard<std::mutex> lk(inFlightMutex);
    return inFlight.count(name) > 0;
}

// "<target>.tmp-XXXXXX": the target's name when it is one of ours, nullopt otherwise.
std::optional<std::string> targetOfTemporary(const std::string& name) {
    if (name.size() <= kTemporaryMark.size() + kTemporaryRandom) return std::nullopt;
    const size_t mark = name.size() - kTemporaryRandom - kTemporaryMark.size();
    if (name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0) return std::nullopt;
    for (size_t i = mark + kTemporaryMark.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::nullopt;
    return name.substr(0, mark);
}

size_t sweep(const fs::path& folder, const std::optional<std::string>& target) {
    std::error_code ec;
    size_t removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        auto of = targetOfTemporary(name);
        if (!of || (target && *of != *target) || isInFlight(name)) continue;
        std::error_code rm;
        if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

// Creates "<path>.tmp-XXXXXX" owner-only, its name registered as in flight before the file exists, so a sweep
// never sees it unregistered. -1 when no temporary can be made.
int createTemporary(const std::string& path, std::string& name, std::string& tmp) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 rng{std::random_device{}()};
    const std::string folderName = fs::path(path).filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string random;
        for (size_t i = 0; i < kTemporaryRandom; ++i) random += kChars[rng() % (sizeof kChars - 1)];
        tmp = path + std::string(kTemporaryMark) + random;
        name = folderName + std::string(kTemporaryMark) + random;
        {
            std::lock_guard<std::mutex> lk(inFlightMutex);
            inFlight.insert(name);
        }
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600); // whatever the umask
            return fd;
        }
        const int error = errno;
        {
            std::lock_guard<std::mutex> lk(inFlightMutex);
            inFlight.erase(inFlight.find(name));
        }
        if (error != EEXIST) return -1;
    }
    return -1;
}

// The whole of an open regular file, read into one buffer of its size so a store of megabytes is not grown
// and copied on its way in; nullopt when a read fails.
std::optional<std::string> readWhole(int fd, const struct stat& st) {
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    for (;;) {
        // Grown past its size since it was taken: whatever it holds beyond that follows.
        if (got == bytes.size()) bytes.resize(bytes.size() + 4096);
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// A trouble with a stored file is said once per path: a store retrying while the descriptors are gone, or
// finding the same file at every load, would otherwise fill the log.
class SaidOnce {
public:
    void say(const std::string& path, const std::string& line) {
        std::lock_guard<std::mutex> lk(mutex_);
        if (paths_.insert(path).second) log(line);
    }
    void forget(const std::string& path) {
        std::lock_guard<std::mutex> lk(mutex_);
        paths_.erase(path);
    }

private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

// Said again once a load of the file works again.
SaidOnce stuckSaid;

void sayStuck(const std::string& path, const std::string& why) {
    stuckSaid.say(path, "stored file " + path + " cannot be " + why + "; it is left as it is and not written over");
}

// What the owner may do with a file, and nothing for anyone else: a read-only file stays read-only.
mode_t ownerOnly(mode_t mode) { return mode & 0700; }

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, bool durable) {
    std::string name, tmpl;
    int fd = createTemporary(path, name, tmpl);
    if (fd < 0) return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && durable && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmpl.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmpl.c_str());
    std::lock_guard<std::mutex> lk(inFlightMutex);
    inFlight.erase(inFlight.find(name));
    return ok;
}

std::optional<std::string> readFileBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) bytes = readWhole(fd, st);
    ::close(fd);
    return bytes;
}

size_t removeLeftoverTemporaries(const std::string& path) {
    const fs::path target(path);
    return sweep(target.parent_path(), target.filename().string());
}

size_t removeLeftoverTemporariesIn(const std::string& folder) { return sweep(folder, std::nullopt); }

namespace {
// "<path>.unreadable-<Unix seconds>", with "-<n>" added while that name is taken.
std::string asideName(const std::string& path) {
    std::error_code ec;
    const std::string base = path + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    return aside;
}
} // namespace

std::optional<std::string> moveUnreadableAside(const std::string& path) {
    static SaidOnce said; // every later load finds the same file and must again leave it alone
    std::error_code ec;
    const std::string aside = asideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
        said.say(path, "stored file " + path + " cannot be read and cannot be moved aside (" + ec.message() +
                           "); it is left as it is and not written over");
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(aside.c_str(), &st) == 0) ::chmod(aside.c_str(), ownerOnly(st.st_mode));
    log("stored file " + path + " cannot be read; moved to " + aside + " and started afresh");
    return aside;
}

std::optional<std::string> keepCopyAside(const std::string& path, const std::string& bytes) {
    static SaidOnce said; // said again after a copy of it was kept
    const std::string aside = asideName(path);
    if (!writeFileAtomically(aside, bytes)) {
        said.say(path, "stored file " + path + " cannot be read whole, and no copy of it can be kept; it is not written over");
        return std::nullopt;
    }
    said.forget(path);
    log("stored file " + path + " cannot be read whole; kept as " + aside + " before what could be read is written");
    return aside;
}

StoredFileLoad loadStoredFile(const std::string& path, const std::function<bool(const std::string& bytes)>& accept) {
    removeLeftoverTemporaries(path);
    // Non-blocking so that a pipe put in its place cannot hold the launch; a regular file ignores it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        const bool absent = error == ENOENT || error == ENOTDIR;
        if (absent && ::lstat(path.c_str(), &st) != 0) {
            stuckSaid.forget(path);
            return StoredFileLoad::Missing;
        }
        // Out of descriptors, an I/O error, a dangling link: the file may be whole, so it stays where it is.
        sayStuck(path, absent ? std::string("opened (a link to nothing)")
                              : "opened (" + std::string(std::strerror(error)) + ")");
        return StoredFileLoad::Stuck;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return StoredFileLoad::Stuck; // a folder or the like is not ours to move
    }
    // Earlier versions wrote with the umask's mode: what the user keeps here is theirs alone from now on.
    if (st.st_mode & 077) ::fchmod(fd, ownerOnly(st.st_mode));
    auto bytes = readWhole(fd, st);
    const int readError = errno;
    ::close(fd);
    if (!bytes) {
        sayStuck(path, "read (" + std::string(std::strerror(readError)) + ")");
        return StoredFileLoad::Stuck;
    }
    stuckSaid.forget(path);
    if (accept(*bytes)) return StoredFileLoad::Read;
    return moveUnreadableAside(path) ? StoredFileLoad::MovedAside : StoredFileLoad::Stuck;
}

} // namespace base
