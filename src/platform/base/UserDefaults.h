#pragma once
// The user-defaults store: one property-list file, Library/Preferences/com.quibra.zeririro.plist,
// loaded lazily. No key has a registered default.
//
// Writing, as the platform's store does: a change schedules one atomic write of the whole file on the
// main run loop shortly after (several changes before it, one write). synchronize() writes at once.
// The application calls writePendingChanges() when it goes to the background and when it ends.
// A settings file that is not a property list is moved aside (kept, logged) and the store starts empty;
// temporaries of a write that was killed half-way are removed when the file is loaded. A file that cannot
// even be opened (no descriptor left) may be whole: every access tries it again, changes made meanwhile are
// laid over it once it reads, and nothing is written before then. An autosave that fails is tried again,
// less often the longer it keeps failing, and at the usual delay after a new change.
// Thread-safe (a mutex guards the dictionary), though the application uses it from the main thread.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Value.h"

namespace base {

class UserDefaults {
public:
    // Seconds between the first unsaved change and its write.
    static constexpr double kAutosaveDelay = 0.5;
    // Pause before trying a failed autosave again; it doubles with each failure, up to the longest.
    static constexpr double kAutosaveRetryDelay = 1;
    static constexpr double kAutosaveRetryLongestDelay = 30;

    static UserDefaults& standard();
    // Tests: drops what is in memory, unsaved changes included; the next access reloads from the
    // current home.
    static void resetStandard();

    // Null when absent.
    Value objectForKey(const std::string& key);
    // Text as is, a number as its "%@" text, anything else empty.
    std::string stringForKey(const std::string& key);
    static std::string stringFrom(const Value& value);
    // Platform conversions: text's leading digits, a number truncated, bool 0/1, otherwise 0.
    long long integerForKey(const std::string& key);
    double doubleForKey(const std::string& key);
    bool boolForKey(const std::string& key);

    // Setting null removes the key.
    void setObject(const Value& value, const std::string& key);
    void setInteger(long long value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // False while the file is there but has not been read (each call tries it again): the getters then give
    // only what was set meanwhile, so a value read now and set back would replace what the file holds.
    bool isRead();
    // A change worked out from what is stored (a list grown by one entry, a session kept for the same user).
    // `change` edits the whole dictionary under the store's lock and must not call the store. While the file
    // is not read it edits what memory holds, and a copy of it runs again over the file once that reads (so
    // it captures by value).
    void update(const std::function<void(Value& values)>& change);

    // Writes the file now; false when it cannot be written (memory keeps the values, still unsaved).
    bool synchronize();
    // Writes only when something changed since the last write; true when nothing is left unsaved.
    bool writePendingChanges();
    bool hasUnsavedChanges();

    Value dictionaryRepresentation();
    static std::string filePath();

private:
    UserDefaults() = default;
    using Change = std::function<void(Value& values)>;
    // A change made before the file was read, to be made again over it.
    struct PendingChange {
        std::string key;  // the one key it sets or removes; empty for an update()
        Change apply;
    };
    void loadLocked();
    // Makes the change in memory; before the file is read, keeps it for the file too.
    void changeLocked(const std::string& key, Change change);
    bool writeLocked();
    void scheduleAutosave();
    void autosave();
    std::mutex mu_;
    bool loaded_ = false;  // read, or known to be missing or set aside
    bool dirty_ = false;
    Value values_ = Value::object();
    std::vector<PendingChange> changesWhileStuck_;
    double autosaveRetry_ = 0;  // the pause before the pending retry; 0 while no autosave failed
    bool retryPending_ = false; // the scheduled autosave is a retry
};

} // namespace base
