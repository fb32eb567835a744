#pragma once
// The files the application keeps in its home (settings, stores, caches): whole reads, atomic replacement,
// the temporaries that a killed write leaves, and what becomes of a file that can no longer be read.
//
// Everything written here is readable by its owner only (0600): these files hold the user's settings,
// purchases and receipts, and nothing else on the machine has a reason to read them.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace base {

// Atomic file replacement: a temporary beside the target (created owner-only), written, flushed to the disk
// when `durable`, then renamed over the target. False on any failure; the previous file is then left untouched.
// A cache whose loss costs only a download may skip the flush.
bool writeFileAtomically(const std::string& path, const std::string& bytes, bool durable = true);

// Whole file, or nullopt when it cannot be opened or read. Reading a file is its store's load: the temporaries
// that killed writes of it left beside it are removed first (never one that a write of this process is filling).
std::optional<std::string> readFileBytes(const std::string& path);

// Removes the temporaries that killed writes of `path` left beside it. Returns how many went.
size_t removeLeftoverTemporaries(const std::string& path);
// The same for every file of a folder (a cache of many files, swept once when it is first used).
size_t removeLeftoverTemporariesIn(const std::string& folder);

// A stored file that exists but cannot be read is moved aside before anything writes over it: kept byte for
// byte (owner-only) as "<path>.unreadable-<Unix seconds>" (a "-<n>" is added when that name is taken), with
// one log line. The caller then starts afresh, as on a first launch. Returns the new name; nullopt when the
// file cannot be moved (logged once per path; a folder that refuses this rename refuses the writer's too).
std::optional<std::string> moveUnreadableAside(const std::string& path);

// A store's load of its file. `accept` reads the bytes into the store and returns false when they are not
// the store's: such a file (or one that exists but cannot be read at all) is moved aside.
enum class StoredFileLoad {
    Missing,    // no file: a first launch
    Read,       // accepted
    MovedAside, // unreadable, kept aside: the store starts afresh
    Stuck,      // unreadable and still in place
};
StoredFileLoad loadStoredFile(const std::string& path, const std::function<bool(const std::string& bytes)>& accept);

} // namespace base
