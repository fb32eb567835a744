#pragma once
// A box-claim reply model; nothing creates it.
#include "service/BaseModel.h"

#include <memory>
#include <string>

class ObtainModel : public BaseModel {
public:
    std::string next_times;
    std::string today_date;
    std::string ye;

    // A new model filled from the reply's `data` object.
    static std::shared_ptr<ObtainModel> parseJsonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
