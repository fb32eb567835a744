#pragma once
// A settings-row item with a task status; nothing creates it.
#include "app/KeltoSettingItem.h"

#include <memory>
#include <string>

class MissionItem : public KeltoSettingItem {
public:
    long long status = 0;

    // The base item of the first six values; the getbeans type is not kept.
    static std::shared_ptr<MissionItem> itemWithIcon(const std::string& icon, const std::string& title,
                                                     const std::string& subTitle, int buttonType, int type,
                                                     int loadState, int getbeansType) {
        (void)getbeansType;
        return KeltoSettingItem::itemWithIcon<MissionItem>(icon, title, subTitle, buttonType, type, loadState);
    }
};
