/*
 * Implements the field table and the key-by-key filling of models. A model class returns its table
 * from modelFields(), and filling an object sends each key to the table's setter, or to
 * setValueForUndefinedKey when the key is not declared. The shared assign helpers report whether
 * the value's JSON type was accepted, so a value of the wrong kind leaves its field untouched.
 */
#include "service/BaseModel.h"

#include "platform/base/Log.h"

#include <cmath>
#include <cstdlib>
#include <limits>

// emplace never replaces a key already present, and add below always does. So a subclass's own
// declarations win whether they are made before or after inherit().
ModelFields& ModelFields::inherit(const ModelFields& parent) {
    for (const auto& [key, setter] : parent.setters_) setters_.emplace(key, setter);
    return *this;
}

// Declaring the same key twice keeps only the later setter.
ModelFields& ModelFields::add(std::string key, Setter setter) {
    setters_[std::move(key)] = std::move(setter);
    return *this;
}

bool ModelFields::assign(BaseModel& model, const std::string& key, const base::Value& value) const {
    auto it = setters_.find(key);
    if (it == setters_.end()) return false;
    it->second(model, value);
    return true;
}

// Returns true when the field was written. Null, arrays and objects return false and leave the
// field as it was.
bool ModelFields::assignText(std::string& field, const base::Value& v) {
    if (v.is_string()) {
        field = v.get_ref<const std::string&>();
        return true;
    }
    if (v.is_number() || v.is_boolean()) {
        field = base::describe(v);
        return true;
    }
    return false;
}

bool ModelFields::assignInteger(long long& field, const base::Value& v) {
    if (v.is_number() || v.is_boolean() || v.is_string()) {
        field = base::intValue(v);
        return true;
    }
    return false;
}

bool ModelFields::assignNumber(double& field, const base::Value& v) {
    if (v.is_number() || v.is_boolean() || v.is_string()) {
        double d = base::floatValue(v);
        // A NaN or infinite result is stored as 0 rather than kept.
        field = std::isfinite(d) ? d : 0;
        return true;
    }
    return false;
}

void BaseModel::setValuesForKeysWithDictionary(const base::Value& object) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) setValueForKey(it.key(), it.value());
}

void BaseModel::setValueForKey(const std::string& key, const base::Value& value) {
    // An unknown key and a declared key whose value was refused are handled differently: only the
    // unknown key reaches setValueForUndefinedKey.
    if (!modelFields().assign(*this, key, value)) setValueForUndefinedKey(key, value);
}

// With this empty table, every key of a model that does not override modelFields() goes to
// setValueForUndefinedKey.
const ModelFields& BaseModel::modelFields() const {
    static const ModelFields none;
    return none;
}

const base::Value* BaseModel::listData(const base::Value& reply) {
    if (!reply.is_object()) return nullptr;
    auto it = reply.find("data");
    if (it == reply.end()) return nullptr;
    if (it->is_string()) {
        base::log("BaseModel:" + it->get_ref<const std::string&>());
        return nullptr;
    }
    // An empty array also gives null, so the list parser returns an empty list for it, just as for
    // a missing data member.
    return it->is_array() && !it->empty() ? &*it : nullptr;
}
