#pragma once
// One task row of the missions list; tid 100 is the sign-in entry.
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class QBModelMission : public BaseModel {
public:
    std::string name;
    std::string icon;
    std::string buttonTxt;
    long long tid = 0;
    long long is_get = 0;
    std::string complete_stat;

    // One model per object of the reply's non-empty `data` array, in order; otherwise empty.
    static std::vector<std::shared_ptr<QBModelMission>> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
