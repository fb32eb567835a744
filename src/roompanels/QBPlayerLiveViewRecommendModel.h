#pragma once
// A recommended room (/channels/getRec), and the process-wide holder of the previous room's id.
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class QBPlayerLiveViewRecommendModel : public BaseModel {
public:
    std::string cid;
    std::string gid;
    std::string username;
    std::string channel;
    std::string image;  // absolute cover address
    std::string views;

    // The one holder of lastCid; it lives in memory only.
    static QBPlayerLiveViewRecommendModel& sharedManager();
    const std::string& lastCid() const { return lastCid_; }
    void setLastCid(const std::string& cid) { lastCid_ = cid; }

    // One model per element of `data` of a reply with status 1; otherwise empty.
    static std::vector<std::shared_ptr<QBPlayerLiveViewRecommendModel>> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;

private:
    std::string lastCid_;
};
