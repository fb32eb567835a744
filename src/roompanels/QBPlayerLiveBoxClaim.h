#pragma once
// Claiming a treasure box, for every host of a box: the request and the rows that apply its reply.
#include "platform/base/Value.h"

#include <memory>
#include <string>

class QBPlayerLiveBoxView;

class QBPlayerLiveBoxClaim {
public:
    // Claims the box with the key (null: no key is sent) in room cid, then applies the reply. A host
    // without the room's detail does not call this.
    static void claim(const std::shared_ptr<QBPlayerLiveBoxView>& box, const base::Value& key, const std::string& cid);
    // Applies one claim reply (null: transport failure, nothing changes). "7" removes the box through its
    // delegate; a box taken off the screen is not restarted.
    static void applyReply(const std::shared_ptr<QBPlayerLiveBoxView>& box, const base::Value& reply);
};
