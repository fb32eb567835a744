#pragma once
// The user-defaults store: one property-list file, Library/Preferences/com.quibra.zeririro.plist,
// loaded lazily, written atomically on synchronize(). No key has a registered default.
// Thread-safe (a mutex guards the dictionary), though the application uses it from the main thread.
#include <mutex>
#include <string>

#include "platform/base/Value.h"

namespace base {

class UserDefaults {
public:
    static UserDefaults& standard();
    // Tests: drops what is in memory; the next access reloads from the current home.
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

    // Writes the file; false when it cannot be written (memory keeps the values).
    bool synchronize();

    Value dictionaryRepresentation();
    static std::string filePath();

private:
    void loadLocked();
    std::mutex mu_;
    bool loaded_ = false;
    Value values_ = Value::object();
};

} // namespace base
