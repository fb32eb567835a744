/*
 * Holds a task's name, tip text, icon path, three 64-bit integers and two flags; modelFields gives
 * the base class the keys to fill them from.
 */
#pragma once
// A task record of the same family; nothing creates it.
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class NewMissionModel : public BaseModel {
public:
    std::string name;
    std::string tips;
    std::string ico;
    long long status = 0;
    long long task_id = 0;
    long long tid = 0;
    bool isSign = false;
    bool isSettingIcon = false;

    static std::vector<std::shared_ptr<NewMissionModel>> parseJsonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
