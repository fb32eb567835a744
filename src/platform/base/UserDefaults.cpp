#include "platform/base/UserDefaults.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/RunLoop.h"

#include <algorithm>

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
    d.changesWhileStuck_.clear();
    d.autosaveRetry_ = 0;
    d.retryPending_ = false;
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
    // Not read: memory keeps what was changed meanwhile, over nothing.
    if (state == StoredFileLoad::Stuck) return;
    loaded_ = true;
    values_ = std::move(stored);
    for (const auto& change : changesWhileStuck_) change.apply(values_);
    changesWhileStuck_.clear();
}

bool UserDefaults::isRead() {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    return loaded_;
}

void UserDefaults::changeLocked(const std::string& key, Change change) {
    change(values_);
    dirty_ = true;
    if (loaded_) return;
    if (!key.empty()) {
        // A key set again replaces its earlier change unless an update() came between them (it may have read
        // it): a value set every second while the file stays unread (a countdown) is kept once, not per tick.
        auto since = std::find_if(changesWhileStuck_.rbegin(), changesWhileStuck_.rend(),
                                  [](const PendingChange& c) { return c.key.empty(); }).base();
        changesWhileStuck_.erase(std::remove_if(since, changesWhileStuck_.end(),
                                                [&key](const PendingChange& c) { return c.key == key; }),
                                 changesWhileStuck_.end());
    }
    changesWhileStuck_.push_back({key, std::move(change)});
}

void UserDefaults::scheduleAutosave() {
    auto& loop = RunLoop::main();
    auto schedule = [this] {
        auto& l = RunLoop::main();
        {
            // A retry may be far off: a new change is tried at the usual delay (the pauses keep growing
            // while it fails).
            std::lock_guard<std::mutex> lk(mu_);
            if (retryPending_) l.cancelPerform(this, kAutosave);
            retryPending_ = false;
        }
        // The first change fixes the write time; later ones ride along with it.
        if (l.pendingPerforms(this) == 0)
            l.performAfterDelay(this, kAutosave, kAutosaveDelay, [this] { autosave(); });
    };
    if (loop.isLoopThread()) schedule();
    else loop.post(schedule);
}

void UserDefaults::autosave() {
    double retry = 0;
    {
        std::lock_guard<std::mutex> lk(mu_);
        retryPending_ = false;
        if (!dirty_ || writeLocked()) {
            autosaveRetry_ = 0;
            return;
        }
        // The file cannot be read, or the write failed: the changes wait in memory, and nothing else would
        // try them again before the next change.
        autosaveRetry_ = autosaveRetry_ == 0 ? kAutosaveRetryDelay
                                             : std::min(autosaveRetry_ * 2, kAutosaveRetryLongestDelay);
        retry = autosaveRetry_;
        retryPending_ = true;
    }
    RunLoop::main().performAfterDelay(this, kAutosave, retry, [this] { autosave(); });
}

Value UserDefaults::objectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    auto it = values_.find(key);
    return it == values_.end() ? Value() : *it;
}

std::string UserDefaults::stringForKey(const std::string& key) { return stringFrom(objectForKey(key)); }

std::string UserDefaults::stringFrom(const Value& v) {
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
        changeLocked(key, [key, value](Value& values) {
            if (value.is_null()) values.erase(key);
            else values[key] = value;
        });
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
        if (loaded_ && !values_.contains(key)) return;
        changeLocked(key, [key](Value& values) { values.erase(key); });
    }
    scheduleAutosave();
}

void UserDefaults::update(const std::function<void(Value& values)>& change) {
    {
        std::lock_guard<std::mutex> lk(mu_);
        loadLocked();
        if (loaded_) {
            Value before = values_;
            change(values_);
            if (values_ == before) return;
            dirty_ = true;
        } else {
            changeLocked({}, change);
        }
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
