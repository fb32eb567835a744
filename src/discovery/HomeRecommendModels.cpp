/*
 * Turns home-page JSON replies into lists of banner, recommend, hot-live and section models. Each
 * type's field table is built once and names which keys fill which members, some types taking in
 * the shared entry fields as well. objectsOfData handles the flat `data` arrays.
 * MainPageModel::parsingJSonWithData pairs each parsed section with the room list nested inside
 * its own source item.
 */
#include "discovery/HomeRecommendModels.h"

namespace {
template <class T> std::vector<std::shared_ptr<T>> objectsOfData(const base::Value& reply)
{
    std::vector<std::shared_ptr<T>> out;
    const base::Value& data = base::member(reply, "data");
    // A reply that is not an object, or whose `data` is not an array, gives an empty list.
    if (!reply.is_object() || !data.is_array()) return out;
    for (const auto& item : data) {
        // Items that are not objects are skipped, so the result can be shorter than `data`.
        if (!item.is_object()) continue;
        auto m = std::make_shared<T>();
        m->setValuesForKeysWithDictionary(item);
        out.push_back(std::move(m));
    }
    return out;
}
} // namespace

const ModelFields& ModelBanner::modelFields() const
{
    using M = ModelBanner;
    // A function-local static, so the table is built once, on first use, and then shared by every
    // banner.
    static const ModelFields f = ModelFields()
                                     .any<M>("image", &M::image)
                                     .any<M>("img_title", &M::img_title)
                                     .any<M>("img_url", &M::img_url)
                                     .int64<M>("screenType", &M::screenType)
                                     .int64<M>("is_channel", &M::is_channel);
    return f;
}

std::vector<std::shared_ptr<ModelBanner>> ModelBanner::parseJsonWithDictionary(const base::Value& reply)
{
    return objectsOfData<ModelBanner>(reply);
}

const ModelFields& QBModelHomeRecommend::modelFields() const
{
    using M = QBModelHomeRecommend;
    static const ModelFields f = [] {
        ModelFields t;
        // The shared entry fields come first, then this type's own keys are added.
        t.inherit(entryFields());
        t.any<M>("gid", &M::gid).any<M>("image", &M::image).any<M>("channel", &M::channel);
        return t;
    }();
    return f;
}

std::vector<std::shared_ptr<QBModelHomeRecommend>> QBModelHomeRecommend::parseJsonWithDictionary(const base::Value& reply)
{
    return objectsOfData<QBModelHomeRecommend>(reply);
}

const ModelFields& ModelHotLive::modelFields() const
{
    using M = ModelHotLive;
    static const ModelFields f = ModelFields()
                                     .any<M>("id", &M::id)
                                     .any<M>("gid", &M::gid)
                                     .any<M>("uid", &M::uid)
                                     .any<M>("image", &M::image)
                                     .any<M>("channel", &M::channel)
                                     .int64<M>("screenType", &M::screenType);
    return f;
}

std::vector<std::shared_ptr<ModelHotLive>> ModelHotLive::parseJsonWithDictionary(const base::Value& reply)
{
    return objectsOfData<ModelHotLive>(reply);
}

const ModelFields& MainPageCellModel::modelFields() const
{
    using M = MainPageCellModel;
    static const ModelFields f = [] {
        ModelFields t;
        t.inherit(entryFields());
        t.any<M>("is_live", &M::is_live).any<M>("channel", &M::channel).any<M>("gid", &M::gid)
            .any<M>("image", &M::image).any<M>("views", &M::views).any<M>("nickname", &M::nickname);
        return t;
    }();
    return f;
}

const ModelFields& MainPageModel::modelFields() const
{
    using M = MainPageModel;
    static const ModelFields f = ModelFields().any<M>("icon", &M::icon).any<M>("gid", &M::gid).any<M>("cname", &M::cname);
    return f;
}

std::vector<std::shared_ptr<MainPageModel>> MainPageModel::parsingJSonWithData(const base::Value& reply)
{
    // The sections are parsed first, and the loop below then adds the rooms of each one.
    auto sections = BaseModel::parsingJSonWithData<MainPageModel>(reply);
    const base::Value* items = roomlist::sourceArray(reply, false);
    size_t s = 0;
    // A null source array is walked as an empty array, so the sections keep no rooms.
    for (const auto& item : items ? *items : base::Value::array()) {
        if (!item.is_object()) continue;
        // s advances only on object items, so the n-th object item fills the n-th parsed section.
        auto& section = sections[s++];
        const base::Value& rooms = base::member(item, "data");
        // A section whose `data` is not an array keeps its place in the count but gets no rooms.
        if (!rooms.is_array()) continue;
        for (const auto& room : rooms) {
            if (!room.is_object()) continue;
            auto entry = std::make_shared<MainPageCellModel>();
            entry->setValuesForKeysWithDictionary(room);
            // A present, non-null `id` is written into cid as text by base::describe, after the
            // field fill has run.
            if (room.contains("id") && !room["id"].is_null()) entry->cid = base::describe(room["id"]);
            section->data.push_back(std::move(entry));
        }
    }
    return sections;
}
