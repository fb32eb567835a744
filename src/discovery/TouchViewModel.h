#pragma once
// One home channel tab, the two channel files that keep the tabs in use and the other ones, and the game
// entry of the channel reply.
#include "platform/base/StoredFile.h"
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

class TouchViewModel {
public:
    TouchViewModel() = default;
    TouchViewModel(std::string title, std::string urlString) : title(std::move(title)), urlString(std::move(urlString)) {}
    static std::shared_ptr<TouchViewModel> initWithTitle(const std::string& title, const std::string& urlString)
    {
        return std::make_shared<TouchViewModel>(title, urlString);
    }

    std::string title;
    std::string urlString;  // the game id; "0" for the recommend tab
};

using ChannelList = std::vector<std::shared_ptr<TouchViewModel>>;

namespace channelfiles {
inline constexpr const char* kClassTag = "TouchViewModel";
// Library/modelArray0.swh (tabs in use) and Library/modelArray1.swh (the other channels).
std::string inUsePath();
std::string otherPath();
// Anything but an archive of an array of records with two texts reads as no channels; such a file is moved
// aside (kept, logged), so the screens go on as without a file. `state`, when asked for, tells how the file
// was found: Stuck is one that could not be read, which may hold the user's order and must not be written over.
ChannelList read(const std::string& path, base::StoredFileLoad* state = nullptr);
// Written whole and atomically; false when the file could not be replaced.
bool write(const ChannelList& list, const std::string& path);
} // namespace channelfiles

// A game of the /User/get_games reply.
class ModelSubscribeInfo : public BaseModel {
public:
    base::Value cname, gid;
    static std::vector<std::shared_ptr<ModelSubscribeInfo>> parsingJSonWithData(const base::Value& value);

protected:
    const ModelFields& modelFields() const override;
};
