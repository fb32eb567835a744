#pragma once
// A subscribed streamer who is live now (/user/liveRemind); also a row of the local room table.
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class SubscribleModel : public BaseModel {
public:
    std::string roomID;
    std::string gid;
    std::string anchorName;
    std::string subscribeCount;
    std::string icon;  // absolute avatar address

    // The entries of the reply's `data` array, without the room being watched (roomID).
    static std::vector<std::shared_ptr<SubscribleModel>> parseJsonWithDictionary(const base::Value& reply,
                                                                                 const std::string& roomID);

protected:
    const ModelFields& modelFields() const override;
};
