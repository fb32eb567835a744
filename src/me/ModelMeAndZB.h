#pragma once
// One streamer the user gave gifts to, with the user's fan badge for them.
#include "service/BaseModel.h"

#include <memory>
#include <vector>

class ModelMeAndZB : public BaseModel {
public:
    std::string cid, lv, nick, note, score, surplus, is_sel, anchorNickName;
    // The reply's `data` objects when `data` is a non-empty array; otherwise empty.
    static std::vector<std::shared_ptr<ModelMeAndZB>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
