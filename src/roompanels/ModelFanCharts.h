#pragma once
// One fan of a room's ranking (/channels/getRankListAll, /channels/getRankListWeek).
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class ModelFanCharts : public BaseModel {
public:
    std::string fanname;   // name on the fan-level badge
    std::string nickname;
    int status = 0;        // 1 up, 2 down, 3 unchanged
    int fan_lv = 0;        // picks the badge image
    int paiming = 0;       // place, picks the rank image

    // The fans of a reply's `data` array, in order; anything else gives an empty list.
    static std::vector<std::shared_ptr<ModelFanCharts>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
