#pragma once
// The room-list entries every discovery list is built from, their parsers and room-id rules, and the game
// entry of the categories tab. Fields a cell shows "only when a text" keep the reply's value unchanged.
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The address of an entry's picture: an http(s) address as given, a path relative to the service through
// the application's one join.
std::string pictureURL(const std::string& text);

// What opening a room needs of any entry.
class RoomListEntry : public BaseModel {
public:
    base::Value cid;          // the room id; null when the entry has none
    long long screenType = 0; // 1 landscape phone live, 2 portrait phone live, else a stream room

    // The room id as text, or nothing when the entry has none.
    std::optional<std::string> roomId() const;
    // Entries whose reply carries no room kind always open the stream room.
    virtual bool hasScreenType() const { return true; }

protected:
    const ModelFields& modelFields() const override;
    // The two fields every entry with a room kind declares.
    static const ModelFields& entryFields();
};

namespace roomlist {
// The array a parser reads: `list` inside `data`, or `data` itself; null when it is not a non-empty array.
const base::Value* sourceArray(const base::Value& reply, bool listInsideData);

// One new T per object of the source array, in order; with idWins, an item's `id` (as text) replaces its `cid`.
template <class T>
std::vector<std::shared_ptr<T>> parse(const base::Value& reply, bool listInsideData, bool idWins) {
    std::vector<std::shared_ptr<T>> out;
    const base::Value* items = sourceArray(reply, listInsideData);
    if (!items) return out;
    out.reserve(items->size());
    for (const auto& item : *items) {
        if (!item.is_object()) continue;
        auto entry = std::make_shared<T>();
        entry->setValuesForKeysWithDictionary(item);
        if (idWins) {
            auto id = item.find("id");
            if (id != item.end() && !id->is_null()) entry->cid = base::describe(*id);
        }
        out.push_back(std::move(entry));
    }
    return out;
}
} // namespace roomlist

// A room of the live tab (/channels/channelpage with a page only). No room kind: always the stream room.
class QBModelChannelPage : public RoomListEntry {
public:
    base::Value gid, img, channel, is_live, username, gname, views;
    bool hasScreenType() const override { return false; }
    static std::vector<std::shared_ptr<QBModelChannelPage>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A room of a game (/channels/channelpage with gid): the room id is the item's `cid` alone.
class NewRoomListModel : public RoomListEntry {
public:
    base::Value id, uid, image, channel, is_live, username, img, head_img, gname, views, gid, nickname;
    static std::vector<std::shared_ptr<NewRoomListModel>> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A watched room with its current state (/channels/getChannelIsLive).
class NewRecentlyWatchModel : public RoomListEntry {
public:
    base::Value gid, channel, uid, views, img, is_live, username;
    static std::vector<std::shared_ptr<NewRecentlyWatchModel>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A subscribed room (/user/getUsersSubscribe).
class NewSubscribeListModel : public RoomListEntry {
public:
    base::Value channel, nickname, image, views, is_live, gid, uid;
    static std::vector<std::shared_ptr<NewSubscribeListModel>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A game of the categories tab (/channels/getGameList).
class QBModelGamelist : public BaseModel {
public:
    base::Value gid, cname, images;
    static std::vector<std::shared_ptr<QBModelGamelist>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

class QBModelRoomlist : public RoomListEntry {
public:
    base::Value gid, image, views, nickname, username;
    bool hasScreenType() const override { return false; }
    static std::vector<std::shared_ptr<QBModelRoomlist>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

class QBLiveModel : public BaseModel {
public:
    base::Value is_tuijian, id, gid, image, channel, stream, is_index_top, is_live, username, img, err_img, head_img,
        gname, views, is_match;
    long long width = 0, height = 0, total_page = 0;
    static std::vector<std::shared_ptr<QBLiveModel>> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A search result (/channels/getSearchList): `id` wins over `cid`.
class QBModelSearch : public RoomListEntry {
public:
    base::Value uid, image, channel, is_live, username, gname, views, gid, nickname;
    static std::vector<std::shared_ptr<QBModelSearch>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
