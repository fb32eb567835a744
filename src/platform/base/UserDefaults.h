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
// laid over it once it reads, and nothing is written before then.
// Thread-safe (a mutex guards the dictionary), though the application uses it from the main thread.
#include <mutex>
#include <string>

#include "platform/base/Value.h"

namespace base {

class UserDefaults {
public:
    // Seconds between the first unsaved change and its write.
    static constexpr double kAutosaveDelay = 0.5;

    static UserDefaults& standard();
    // Tests: drops what is in memory, unsaved changes included; the next access reloads from the
    // current home.
    static void resetStandard();

    // Null when absent.
    Value objectForKey(const std::string& key);
    // Text as is, a number as its "%@" text, anything else empty.
    std::string stringForKey(const std::string& key);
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

    // Writes the file now; false when it cannot be written (memory keeps the values, still unsaved).
    bool synchronize();
    // Writes only when something changed since the last write; true when nothing is left unsaved.
    bool writePendingChanges();
    bool hasUnsavedChanges();

    Value dictionaryRepresentation();
    static std::string filePath();

private:
    UserDefaults() = default;
    void loadLocked();
    bool writeLocked();
    void scheduleAutosave();
    std::mutex mu_;
    bool loaded_ = false;  // read, or known to be missing or set aside
    bool dirty_ = false;
    Value values_ = Value::object();
    Value changesWhileStuck_ = Value::object();  // key -> value, null for a removal
};

} // namespace base
