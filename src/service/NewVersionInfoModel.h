#pragma once
// The version-check reply as a model; no code builds or reads it.
#include "service/BaseModel.h"

class NewVersionInfoModel : public BaseModel {
public:
    std::string version;
    std::string url;
    std::string desc;
    long long Compuls = 0;

    // Fills a new instance by key from the reply's `data` (anything but an object fills nothing).
    static std::shared_ptr<NewVersionInfoModel> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
