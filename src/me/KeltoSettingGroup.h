#pragma once
// A group of settings rows.
#include "app/KeltoSettingItem.h"

#include <memory>
#include <string>
#include <vector>

class KeltoSettingGroup {
public:
    std::string header;
    std::string footer;
    std::vector<std::shared_ptr<KeltoSettingItem>> items;
};
