/*
 * Maps JSON replies onto the phone-live records through per-class field tables. Each modelFields
 * builds its table once, in a function-local static, and setValuesForKeysWithDictionary fills a
 * record from it. QBModelOutPlayLive reuses the live record's table, adds two text fields, and
 * patches ids after the table has run. ModelOutliveViewData's custom "user" entry parses each
 * viewer object into a ModelOutliveViewsInfo.
 */
#include "phonelive/QBModelOutPlayLive.h"

#include "app/AppGlobals.h"

const ModelFields& QBModelOutPlayLive::modelFields() const {
    // Built on the first call and then shared by every instance. The captured this only reaches
    // the base class table.
    static const ModelFields fields = [this] {
        ModelFields f;
        // The base table comes first, so these two text entries join the fields QBModelLive
        // already maps.
        f.inherit(QBModelLive::modelFields()).text("channel_uid", &QBModelOutPlayLive::channel_uid).text(
            "streamUrl", &QBModelOutPlayLive::streamUrl);
        return f;
    }();
    return fields;
}

std::shared_ptr<QBModelOutPlayLive> QBModelOutPlayLive::parseJsonWithDictionary(const base::Value& reply) {
    auto record = std::make_shared<QBModelOutPlayLive>();
    const base::Value& data = base::member(reply, "data");
    // A reply whose data is missing or not an object still yields a default record, so callers
    // never get null.
    if (!data.is_object()) return record;
    record->setValuesForKeysWithDictionary(data);
    // This runs after the table, so the reply's id always wins as cid. describe turns any value
    // into text, so a numeric id such as 42 becomes "42".
    if (data.contains("id")) record->cid = base::describe(data["id"]);
    if (data.contains("uid")) record->channel_uid = base::describe(data["uid"]);
    return record;
}

std::string QBModelOutPlayLive::viewerPlayUrl() const {
    // A missing list, a negative cdn_key, or one past the end gives an empty URL. For example,
    // cdn_key 2 on a two-line list returns "".
    if (!streamList.is_array() || cdn_key < 0 || size_t(cdn_key) >= streamList.size()) return {};
    const base::Value& line = streamList[size_t(cdn_key)];
    auto url = [&](const char* key) { return base::stringValue(base::member(line, key)); };
    // Example: a line {HD:"a", SD:""} gives "a" on Wi-Fi. On cellular it asks for SD, finds it
    // empty, and falls back to HD, giving "a".
    std::string chosen = url(isCellularNetwork ? "SD" : "HD");
    return chosen.empty() ? url(isCellularNetwork ? "HD" : "SD") : chosen;
}

const ModelFields& ModelOutliveViewsInfo::modelFields() const {
    using M = ModelOutliveViewsInfo;
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("img", &M::img)
            .text("head_img", &M::head_img)
            .text("name", &M::name)
            .text("is_mobile", &M::is_mobile)
            .int64("is_room", &M::is_room)
            .int64("uid", &M::uid);
        return f;
    }();
    return fields;
}

std::shared_ptr<ModelOutliveViewsInfo> ModelOutliveViewsInfo::parsingJSonWithDictionary(const base::Value& dictionary) {
    auto info = std::make_shared<ModelOutliveViewsInfo>();
    info->setValuesForKeysWithDictionary(dictionary);
    return info;
}

const ModelFields& ModelOutliveViewData::modelFields() const {
    using M = ModelOutliveViewData;
    static const ModelFields fields = [] {
        ModelFields f;
        // A "user" value that is not an array leaves the list untouched. An array replaces the
        // whole list, so parsing twice does not duplicate viewers. Entries that are not objects
        // are skipped.
        f.int64("num", &M::num).int64("real_num", &M::real_num).custom("user", [](BaseModel& m, const base::Value& v) {
            if (!v.is_array()) return;
            auto& list = static_cast<M&>(m).user;
            list.clear();
            for (const auto& item : v)
                if (item.is_object()) list.push_back(ModelOutliveViewsInfo::parsingJSonWithDictionary(item));
        });
        return f;
    }();
    return fields;
}

std::shared_ptr<ModelOutliveViewData> ModelOutliveViewData::parsingJSonWithDictionary(const base::Value& dictionary) {
    auto data = std::make_shared<ModelOutliveViewData>();
    data->setValuesForKeysWithDictionary(dictionary);
    return data;
}
