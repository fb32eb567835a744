#include "platform/base/StoredFile.h"

#include "platform/base/Log.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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
    removeLeftoverTemporaries(path);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Read into one buffer of the file's size: a store of megabytes is not grown and copied on its way in.
    const auto size = fs::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // Another file put in its place since its size was taken: whatever it holds beyond that follows.
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

size_t removeLeftoverTemporaries(const std::string& path) {
    const fs::path target(path);
    return sweep(target.parent_path(), target.filename().string());
}

size_t removeLeftoverTemporariesIn(const std::string& folder) { return sweep(folder, std::nullopt); }

std::optional<std::string> moveUnreadableAside(const std::string& path) {
    std::error_code ec;
    std::string aside = path + ".unreadable-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    const std::string base = aside;
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        // Said once: every later load finds the same file and must again leave it alone.
        static std::mutex mutex;
        static std::set<std::string> told;
        std::lock_guard<std::mutex> lk(mutex);
        if (told.insert(path).second)
            log("stored file " + path + " cannot be read and cannot be moved aside (" + ec.message() +
                "); it is left as it is and not written over");
        return std::nullopt;
    }
    ::chmod(aside.c_str(), 0600);
    log("stored file " + path + " cannot be read; moved to " + aside + " and started afresh");
    return aside;
}

StoredFileLoad loadStoredFile(const std::string& path, const std::function<bool(const std::string& bytes)>& accept) {
    if (auto bytes = readFileBytes(path)) {
        if (accept(*bytes)) return StoredFileLoad::Read;
    } else {
        std::error_code ec;
        auto status = fs::symlink_status(path, ec);
        if (!fs::exists(status)) return StoredFileLoad::Missing;
        if (!fs::is_regular_file(status)) return StoredFileLoad::Stuck; // a folder or the like is not ours to move
    }
    return moveUnreadableAside(path) ? StoredFileLoad::MovedAside : StoredFileLoad::Stuck;
}

} // namespace base
