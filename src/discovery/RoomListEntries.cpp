/*
 * Turns service replies into lists of room and game models. Each model type names its JSON keys in
 * a ModelFields table built once in a function-local static. Most fields keep the reply's raw
 * value, while screenType, width, height and total_page are read as 64-bit integers. Tables built
 * on entryFields get cid and screenType, two types add only cid, and two have neither. Room lists
 * are parsed by roomlist::parse with two flags per type, and game and live lists by
 * BaseModel::parsingJSonWithData.
 */
#include "discovery/RoomListEntries.h"

#include "app/QuibraTools.h"

#include <initializer_list>
#include <utility>

// Image paths become full URLs through QuibraTools.
std::string pictureURL(const std::string& text) { return QuibraTools::imageURLWithPath(text); }

std::optional<std::string> RoomListEntry::roomId() const
{
    // There is no room id for a null cid or one whose text is empty; otherwise the id is cid's
    // text, whatever JSON type it has.
    if (cid.is_null()) return std::nullopt;
    std::string text = base::describe(cid);
    if (text.empty()) return std::nullopt;
    return text;
}

const ModelFields& RoomListEntry::entryFields()
{
    // Shared base for the room types built on it: cid is kept as the raw value and screenType is
    // read as a 64-bit integer.
    static const ModelFields fields =
        ModelFields().any("cid", &RoomListEntry::cid).int64("screenType", &RoomListEntry::screenType);
    return fields;
}

const ModelFields& RoomListEntry::modelFields() const { return entryFields(); }

namespace roomlist {
const base::Value* sourceArray(const base::Value& reply, bool listInsideData)
{
    // Null when the reply is not an object or the chosen array is missing, not an array or empty,
    // so an empty list and a missing one look the same.
    if (!reply.is_object()) return nullptr;
    const base::Value& data = base::member(reply, "data");
    // With listInsideData the rooms are read from data.list, as in {"data":{"list":[...]}};
    // otherwise data itself must be the array.
    const base::Value& items = listInsideData ? base::member(data, "list") : data;
    return items.is_array() && !items.empty() ? &items : nullptr;
}
} // namespace roomlist

namespace {
// A table of fields that keep the reply's value, over a starting table.
template <class M>
ModelFields table(const ModelFields* parent, std::initializer_list<std::pair<const char*, base::Value M::*>> list)
{
    // The parent's fields are copied first, then each key is added to read into its member
    // unchanged.
    ModelFields f;
    if (parent) f.inherit(*parent);
    for (auto& [key, member] : list) f.any<M>(key, member);
    return f;
}
} // namespace

const ModelFields& QBModelChannelPage::modelFields() const
{
    using M = QBModelChannelPage;
    static const ModelFields fields = [] {
        ModelFields f = table<M>(nullptr, {{"gid", &M::gid}, {"img", &M::img}, {"channel", &M::channel},
                                           {"is_live", &M::is_live}, {"username", &M::username},
                                           {"gname", &M::gname}, {"views", &M::views}});
        // Added by hand because this table has no parent, so it has cid but no screenType.
        f.any<RoomListEntry>("cid", &RoomListEntry::cid);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<QBModelChannelPage>> QBModelChannelPage::parseJsonWithDictionary(const base::Value& reply)
{
    // Flag pairs differ by type: true,true here and for QBModelRoomlist and QBModelSearch,
    // true,false for NewRoomListModel, false,false for NewRecentlyWatchModel and false,true for
    // NewSubscribeListModel.
    return roomlist::parse<QBModelChannelPage>(reply, true, true);
}

const ModelFields& NewRoomListModel::modelFields() const
{
    using M = NewRoomListModel;
    // Built on entryFields, so cid and screenType are read too.
    static const ModelFields fields =
        table<M>(&entryFields(), {{"id", &M::id}, {"uid", &M::uid}, {"image", &M::image}, {"channel", &M::channel},
                                  {"is_live", &M::is_live}, {"username", &M::username}, {"img", &M::img},
                                  {"head_img", &M::head_img}, {"gname", &M::gname}, {"views", &M::views},
                                  {"gid", &M::gid}, {"nickname", &M::nickname}});
    return fields;
}

std::vector<std::shared_ptr<NewRoomListModel>> NewRoomListModel::parsingJSonWithData(const base::Value& reply)
{
    return roomlist::parse<NewRoomListModel>(reply, true, false);
}

const ModelFields& NewRecentlyWatchModel::modelFields() const
{
    using M = NewRecentlyWatchModel;
    static const ModelFields fields =
        table<M>(&entryFields(), {{"gid", &M::gid}, {"channel", &M::channel}, {"uid", &M::uid}, {"views", &M::views},
                                  {"img", &M::img}, {"is_live", &M::is_live}, {"username", &M::username}});
    return fields;
}

std::vector<std::shared_ptr<NewRecentlyWatchModel>> NewRecentlyWatchModel::parseJsonWithDictionary(const base::Value& reply)
{
    return roomlist::parse<NewRecentlyWatchModel>(reply, false, false);
}

const ModelFields& NewSubscribeListModel::modelFields() const
{
    using M = NewSubscribeListModel;
    static const ModelFields fields =
        table<M>(&entryFields(), {{"channel", &M::channel}, {"nickname", &M::nickname}, {"image", &M::image},
                                  {"views", &M::views}, {"is_live", &M::is_live}, {"gid", &M::gid}, {"uid", &M::uid}});
    return fields;
}

std::vector<std::shared_ptr<NewSubscribeListModel>> NewSubscribeListModel::parseJsonWithDictionary(const base::Value& reply)
{
    return roomlist::parse<NewSubscribeListModel>(reply, false, true);
}

const ModelFields& QBModelGamelist::modelFields() const
{
    using M = QBModelGamelist;
    // No cid or screenType: game entries carry only gid, cname and images.
    static const ModelFields fields = table<M>(nullptr, {{"gid", &M::gid}, {"cname", &M::cname}, {"images", &M::images}});
    return fields;
}

std::vector<std::shared_ptr<QBModelGamelist>> QBModelGamelist::parseJsonWithDictionary(const base::Value& reply)
{
    // Parsed by the base model's list parser rather than roomlist::parse.
    return BaseModel::parsingJSonWithData<QBModelGamelist>(reply);
}

const ModelFields& QBModelRoomlist::modelFields() const
{
    using M = QBModelRoomlist;
    static const ModelFields fields = [] {
        ModelFields f = table<M>(nullptr, {{"gid", &M::gid}, {"image", &M::image}, {"views", &M::views},
                                           {"nickname", &M::nickname}, {"username", &M::username}});
        // Like QBModelChannelPage, it has cid without screenType.
        f.any<RoomListEntry>("cid", &RoomListEntry::cid);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<QBModelRoomlist>> QBModelRoomlist::parseJsonWithDictionary(const base::Value& reply)
{
    return roomlist::parse<QBModelRoomlist>(reply, true, true);
}

const ModelFields& QBLiveModel::modelFields() const
{
    using M = QBLiveModel;
    static const ModelFields fields = [] {
        ModelFields f = table<M>(nullptr, {{"is_tuijian", &M::is_tuijian}, {"id", &M::id}, {"gid", &M::gid},
                                           {"image", &M::image}, {"channel", &M::channel}, {"stream", &M::stream},
                                           {"is_index_top", &M::is_index_top}, {"is_live", &M::is_live},
                                           {"username", &M::username}, {"img", &M::img}, {"err_img", &M::err_img},
                                           {"head_img", &M::head_img}, {"gname", &M::gname}, {"views", &M::views},
                                           {"is_match", &M::is_match}});
        // Only these three are read as 64-bit integers; every other QBLiveModel field keeps the
        // raw value, and the type has no cid.
        f.int64<M>("width", &M::width).int64<M>("height", &M::height).int64<M>("total_page", &M::total_page);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<QBLiveModel>> QBLiveModel::parsingJSonWithData(const base::Value& reply)
{
    return BaseModel::parsingJSonWithData<QBLiveModel>(reply);
}

const ModelFields& QBModelSearch::modelFields() const
{
    using M = QBModelSearch;
    // Built on entryFields, so search results carry cid and screenType like the other room
    // entries.
    static const ModelFields fields =
        table<M>(&entryFields(), {{"uid", &M::uid}, {"image", &M::image}, {"channel", &M::channel},
                                  {"is_live", &M::is_live}, {"username", &M::username}, {"gname", &M::gname},
                                  {"views", &M::views}, {"gid", &M::gid}, {"nickname", &M::nickname}});
    return fields;
}

std::vector<std::shared_ptr<QBModelSearch>> QBModelSearch::parseJsonWithDictionary(const base::Value& reply)
{
    return roomlist::parse<QBModelSearch>(reply, true, true);
}
