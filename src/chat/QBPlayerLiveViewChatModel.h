#pragma once
// The emoji list: "[f:N]" codes to bundle image names, from the bundle's "expression.plist".
#include <map>
#include <string>

class QBPlayerLiveViewChatModel {
public:
    // code ("[f:N]") -> image name; later entries replace earlier ones; empty when the file is
    // missing or unreadable.
    static std::map<std::string, std::string> setChatEmojDicitonary();
};
