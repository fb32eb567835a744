#pragma once
// Base of the older room-detail record: fills its fields by name and ignores keys it has no field for.
#include "service/BaseModel.h"

class QBPlayerLiveViewBaseModel : public BaseModel {
public:
    QBPlayerLiveViewBaseModel() = default;
};
