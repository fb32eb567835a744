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

// Whole file, or nullopt when it cannot be opened or read. A plain read: bundle resources and the like.
std::optional<std::string> readFileBytes(const std::string& path);

// Removes the temporaries that killed writes of `path` left beside it. Returns how many went.
size_t removeLeftoverTemporaries(const std::string& path);
// The same for every file of a folder (a cache of many files, swept once when it is first used).
size_t removeLeftoverTemporariesIn(const std::string& folder);

// A stored file whose bytes are not its store's is moved aside before anything writes over it: kept byte for
// byte (owner-only) as "<path>.unreadable-<Unix seconds>" (a "-<n>" is added when that name is taken), with
// one log line. The caller then starts afresh, as on a first launch. Returns the new name; nullopt when the
// file cannot be moved (logged once per path; a folder that refuses this rename refuses the writer's too).
std::optional<std::string> moveUnreadableAside(const std::string& path);

// A file the store could read only in part (some of its entries refused): a copy of its bytes as they are is
// kept aside under the same kind of name, with one log line, so the store may then write what it read over
// it. Returns the copy's name; nullopt when no copy could be written (logged once per path, until a copy of it
// is kept), and the store must not write over it.
std::optional<std::string> keepCopyAside(const std::string& path, const std::string& bytes);

// A store's load of its file: the temporaries that killed writes of it left beside it are removed first
// (never one that a write of this process is filling), and a file readable by others is made owner-only
// (keeping what its owner may do: a read-only file stays read-only).
// `accept` reads the bytes into the store and returns false when they are not the store's: such a file is
// moved aside. A file that cannot be opened or read (no descriptor left, an I/O error, a link to nothing) may
// be whole: it stays where it is, said once, and the store must neither take it as empty nor write over it.
enum class StoredFileLoad {
    Missing,    // no file: a first launch
    Read,       // accepted
    MovedAside, // refused, kept aside: the store starts afresh
    Stuck,      // not read, or refused and not movable; still in place
};
StoredFileLoad loadStoredFile(const std::string& path, const std::function<bool(const std::string& bytes)>& accept);

} // namespace base
