#pragma once
// The entries of the home recommend page: banners, hot lives and the game sections with their rooms.
#include "discovery/RoomListEntries.h"

#include <memory>
#include <vector>

// A banner; `img_url` is a room id (phone live, or `is_channel` 1) or a web address.
class ModelBanner : public BaseModel {
public:
    base::Value image, img_title, img_url;
    long long screenType = 0;
    long long is_channel = 0;
    static std::vector<std::shared_ptr<ModelBanner>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A hot live room.
class QBModelHomeRecommend : public RoomListEntry {
public:
    base::Value gid, image, channel;
    static std::vector<std::shared_ptr<QBModelHomeRecommend>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

class ModelHotLive : public BaseModel {
public:
    base::Value id, gid, uid, image, channel;
    long long screenType = 0;
    static std::vector<std::shared_ptr<ModelHotLive>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// A room of a game section: `cid` is the text of the item's `id`.
class MainPageCellModel : public RoomListEntry {
public:
    base::Value is_live, channel, gid, image, views, nickname;

protected:
    const ModelFields& modelFields() const override;
};

// A game section.
class MainPageModel : public BaseModel {
public:
    base::Value icon, gid, cname;
    std::vector<std::shared_ptr<MainPageCellModel>> data;
    static std::vector<std::shared_ptr<MainPageModel>> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
