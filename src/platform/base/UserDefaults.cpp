#include "platform/base/UserDefaults.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"

namespace base {

UserDefaults& UserDefaults::standard() {
    static UserDefaults instance;
    return instance;
}

void UserDefaults::resetStandard() {
    UserDefaults& d = standard();
    std::lock_guard<std::mutex> lk(d.mu_);
    d.loaded_ = false;
    d.values_ = Value::object();
}

std::string UserDefaults::filePath() { return AppFolders::preferences() + "/com.quibra.zeririro.plist"; }

void UserDefaults::loadLocked() {
    if (loaded_) return;
    loaded_ = true;
    auto v = PropertyList::readFile(filePath());
    // An unreadable or foreign file starts empty; it is replaced at the next synchronize.
    values_ = (v && v->is_object()) ? std::move(*v) : Value::object();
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
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    if (value.is_null()) values_.erase(key);
    else values_[key] = value;
}

void UserDefaults::setInteger(long long value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }

void UserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    values_.erase(key);
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    return PropertyList::writeFile(values_, filePath(), PropertyList::Format::Xml);
}

Value UserDefaults::dictionaryRepresentation() {
    std::lock_guard<std::mutex> lk(mu_);
    loadLocked();
    return values_;
}

} // namespace base
