#pragma once
// A settings-row record: what one row shows and does. Plain data; the cell that draws it decides the look.
#include <functional>
#include <memory>
#include <string>

class KeltoSettingItem {
public:
    virtual ~KeltoSettingItem() = default;

    std::string icon;      // image name at the row's left; empty for none
    std::string title;
    std::string subTitle;  // kind 5: the detail text; kind 7: the button state as a decimal number
    bool isSign = false;
    bool isSettingIcon = false;
    int buttonType = 0;
    int type = 0;          // row kind: 3 arrow, 4 switch, 5 detail, 6 sign-out, 7 state button
    int loadState = 0;
    std::function<void()> operation;
    std::function<void()> getbeans;
    std::function<void()> recentlyOperation;

    // An item of class T; texts are set when not empty, numbers when not zero.
    template <class T = KeltoSettingItem>
    static std::shared_ptr<T> itemWithIcon(const std::string& icon, const std::string& title,
                                           const std::string& subTitle, int buttonType, int type, int loadState) {
        auto item = std::make_shared<T>();
        if (!icon.empty()) item->icon = icon;
        if (!title.empty()) item->title = title;
        if (!subTitle.empty()) item->subTitle = subTitle;
        if (buttonType != 0) item->buttonType = buttonType;
        if (type != 0) item->type = type;
        if (loadState != 0) item->loadState = loadState;
        return item;
    }
};
