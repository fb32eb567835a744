/*
 * Reads the bundled emoji property list into a code-to-image map, skipping any entry whose chs or
 * png is not a string. A missing path, or a file that is not an array, gives an empty map.
 */
#include "QBPlayerLiveViewChatModel.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"

std::map<std::string, std::string> QBPlayerLiveViewChatModel::setChatEmojDicitonary() {
    std::map<std::string, std::string> map;
    std::string path = base::AppFolders::pathForResource("expression.plist");
    if (path.empty()) return map;
    auto list = base::PropertyList::readFile(path);
    if (!list || !list->is_array()) return map;
    for (const auto& item : *list) {
        const auto& chs = base::member(item, "chs");
        const auto& png = base::member(item, "png");
        if (!chs.is_string() || !png.is_string()) continue;
        map[chs.get<std::string>()] = png.get<std::string>();
    }
    return map;
}
