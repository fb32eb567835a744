#include "platform/base/UserDefaults.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"


namespace base {

namespace {
const char* const kAutosave = "autosave";
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

void UserDefaults::resetStandard() {
    UserDefaults& d = standard();
    if (RunLoop::main().isLoopThread()) RunLoop::main().cancelPerform(&d, kAutosave);
    std::lock_guard<std::mutex> lk(d.mu_);
    d.loaded_ = false;
    d.dirty_ = false;
    d.values_ = Value::object();
    d.changesWhileStuck_ = Value::object();
}

std::string UserDefaults::filePath() { return AppFolders::preferences() + "/com.quibra.zeririro.plist"; }

void UserDefaults::loadLocked() {
    if (loaded_) return;
    Value stored = Value::object();
    // What cannot be read is kept aside for whoever wants to look at it; the settings start empty.
    auto state = loadStoredFile(filePath(), [&stored](const std::string& bytes) {
        auto v = PropertyList::parse(bytes);
        if (!v || !v->is_object()) return false;
        stored = std::move(*v);
        return true;
    });
    if (state != StoredFileLoad::Stuck) loaded_ = true;
    values_ = std::move(stored);
    for (const auto& [key, value] : changesWhileStuck_.items()) {
        if (value.is_null()) values_.erase(key);
        else values_[key] = value;
    }
    if (loaded_) changesWhileStuck_ = Value::object();
}

void UserDefaults::scheduleAutosave() {
    auto& loop = RunLoop::main();
    auto schedule = [this] {
        auto& l = RunLoop::main();
        // The first change fixes the write time; later ones ride along with it.
        if (l.pendingPerforms(this) == 0)
            l.performAfterDelay(this, kAutosave, kAutosaveDelay, [this] { writePendingChanges(); });
    };
    if (loop.isLoopThread()) schedule();
    else loop.post(schedule);
}

Value UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    auto it = values_.find(key);
    return it == values_.end() ? Value() : *it;
}

std::string UserDefaults::stringForKey(const std::string& key) {
    Value v = objectForKey(key);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return describe(v);
    return {};
}

long long UserDefaults::integerForKey(const std::string& key) { return intValue(objectForKey(key)); }
double UserDefaults::doubleForKey(const std::string& key) { return floatValue(objectForKey(key)); }
bool UserDefaults::boolForKey(const std::string& key) { return boolValue(objectForKey(key)); }

void UserDefaults::setObject(const Value& value, const std::string& key) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        loadLocked();
        if (value.is_null()) values_.erase(key);
        else values_[key] = value;
        if (!loaded_) changesWhileStuck_[key] = value;
        dirty_ = true;
    }
    scheduleAutosave();
}

void UserDefaults::setInteger(long long value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }

void UserDefaults::removeObjectForKey(const std::string& key) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        loadLocked();
        // Unread, the file may still hold the key.
        if (values_.erase(key) == 0 && loaded_) return;
        if (!loaded_) changesWhileStuck_[key] = nullptr;
        dirty_ = true;
    }
    scheduleAutosave();
}

bool UserDefaults::writeLocked() {
    loadLocked();
    if (!loaded_) return false;
    if (!PropertyList::writeFile(values_, filePath(), PropertyList::Format::Xml)) return false;
    dirty_ = false;
    return true;
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lk(mu_);
    return writeLocked();
}

bool UserDefaults::writePendingChanges() {
    std::lock_guard<std::mutex> lk(mu_);
    return !dirty_ || writeLocked();
}

bool UserDefaults::hasUnsavedChanges() {
    std::lock_guard<std::mutex> lk(mu_);
    return dirty_;
}

Value UserDefaults::dictionaryRepresentation() {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    return values_;
}

} // namespace base
