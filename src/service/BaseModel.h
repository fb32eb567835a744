#pragma once
// Root of every reply model. A model declares a field table (JSON key -> member); filling by key
// sets the declared fields and ignores every other key. Values of an unexpected JSON type leave
// their field as it was: nothing from the wire is trusted to have the expected type.
#include "platform/base/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class BaseModel;

// The declared fields of one model class. Build it once (a function-local static) and return it
// from modelFields(); a subclass starts from its parent's table with inherit().
class ModelFields {
public:
    using Setter = std::function<void(BaseModel&, const base::Value&)>;

    ModelFields() = default;
    ModelFields& inherit(const ModelFields& parent);

    // Text: a text as is, a number or flag as its decimal text; anything else leaves it.
    template <class M> ModelFields& text(std::string key, std::string M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { assignText(static_cast<M&>(m).*member, v); });
    }
    // Integers: a number (truncated), a flag, or the leading digits of a text.
    template <class M> ModelFields& int64(std::string key, long long M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { assignInteger(static_cast<M&>(m).*member, v); });
    }
    template <class M> ModelFields& int32(std::string key, int M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) {
            long long n = 0;
            if (assignInteger(n, v)) static_cast<M&>(m).*member = static_cast<int>(n);
        });
    }
    // Floating point: a number, a flag or the leading number of a text.
    template <class M> ModelFields& number(std::string key, double M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { assignNumber(static_cast<M&>(m).*member, v); });
    }
    template <class M> ModelFields& flag(std::string key, bool M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) {
            long long n = 0;
            if (assignInteger(n, v)) static_cast<M&>(m).*member = n != 0;
        });
    }
    // Containers: kept unchanged, only when the value is of that kind.
    template <class M> ModelFields& array(std::string key, base::Value M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { if (v.is_array()) static_cast<M&>(m).*member = v; });
    }
    template <class M> ModelFields& object(std::string key, base::Value M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { if (v.is_object()) static_cast<M&>(m).*member = v; });
    }
    // Any value but null, unchanged.
    template <class M> ModelFields& any(std::string key, base::Value M::*member) {
        return add(std::move(key), [member](BaseModel& m, const base::Value& v) { if (!v.is_null()) static_cast<M&>(m).*member = v; });
    }
    // Anything else: the model's own code decides.
    ModelFields& custom(std::string key, Setter setter) { return add(std::move(key), std::move(setter)); }

    // Sets the field named key; false when the model declares no such field.
    bool assign(BaseModel& model, const std::string& key, const base::Value& value) const;
    bool declares(const std::string& key) const { return setters_.count(key) != 0; }
    size_t size() const { return setters_.size(); }

    static bool assignText(std::string& field, const base::Value& v);
    static bool assignInteger(long long& field, const base::Value& v);
    static bool assignNumber(double& field, const base::Value& v);

private:
    ModelFields& add(std::string key, Setter setter);
    std::unordered_map<std::string, Setter> setters_;
};

class BaseModel {
public:
    virtual ~BaseModel() = default;

    // Fills the declared fields from a JSON object by key; anything but an object changes nothing.
    virtual void setValuesForKeysWithDictionary(const base::Value& object);
    // One key: its declared field, or setValueForUndefinedKey.
    virtual void setValueForKey(const std::string& key, const base::Value& value);
    // Keys without a field are ignored.
    virtual void setValueForUndefinedKey(const std::string& key, const base::Value& value) {}

    // The list parser every model inherits: one new T per object of the reply's `data` array,
    // in order; other items are skipped. A `data` text is logged. Never fails; possibly empty.
    template <class T> static std::vector<std::shared_ptr<T>> parsingJSonWithData(const base::Value& reply) {
        std::vector<std::shared_ptr<T>> list;
        const base::Value* data = listData(reply);
        if (!data) return list;
        list.reserve(data->size());
        for (const auto& item : *data) {
            if (!item.is_object()) continue;
            auto model = std::make_shared<T>();
            model->setValuesForKeysWithDictionary(item);
            list.push_back(std::move(model));
        }
        return list;
    }

protected:
    // The class's field table; the base declares none.
    virtual const ModelFields& modelFields() const;

private:
    // The `data` array of a reply, or null (after logging a `data` text).
    static const base::Value* listData(const base::Value& reply);
};
