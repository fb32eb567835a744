#pragma once
// The record of one phone-made live as the viewer room knows it: the room detail of
// /channels/channelDetail, with the stream room's fields. Unlike the stream room's record its parsing
// chooses no stream and seeds no box: the viewer room picks its stream itself. An empty text field means
// the reply did not carry it.
#include "platform/base/Value.h"
#include "room/QBModelLive.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class QBModelOutPlayLive : public QBModelLive {
public:
    // A new record from a whole reply; empty when the reply has no `data` object. Never null.
    static std::shared_ptr<QBModelOutPlayLive> parseJsonWithDictionary(const base::Value& reply);

    // The URL a viewer plays: the line of cdn_key, HD on Wi-Fi and SD on a cellular network, the other quality
    // when the line lacks it. Empty when there is none.
    std::string viewerPlayUrl() const;

protected:
    // The stream room's fields, and streamUrl only when the reply carries it.
    const ModelFields& modelFields() const override;
};

// One viewer of a viewer list.
class ModelOutliveViewsInfo : public BaseModel {
public:
    std::string img;
    std::string head_img;
    std::string name;
    std::string is_mobile;
    long long is_room = 0;
    long long uid = 0;

    static std::shared_ptr<ModelOutliveViewsInfo> parsingJSonWithDictionary(const base::Value& dictionary);

protected:
    const ModelFields& modelFields() const override;
};

// One reply of a viewer list.
class ModelOutliveViewData : public BaseModel {
public:
    std::vector<std::shared_ptr<ModelOutliveViewsInfo>> user;
    long long num = 0;
    long long real_num = 0;

    static std::shared_ptr<ModelOutliveViewData> parsingJSonWithDictionary(const base::Value& dictionary);

protected:
    const ModelFields& modelFields() const override;
};
