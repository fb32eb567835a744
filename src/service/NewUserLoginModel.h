#pragma once
// A login model of the service with no fields; no screen uses it.
#include "service/BaseModel.h"

class NewUserLoginModel : public BaseModel {
public:
    // Returns its argument unchanged.
    static base::Value parseJsonWithData(const base::Value& reply) { return reply; }
};
