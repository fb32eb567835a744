/*
 * Stores the channel tabs as property-list archives of title/urlString records in the library
 * folder, and parses the game list of a reply. read gives the file bytes to base::loadStoredFile
 * with a parser that accepts only an array in which every item has two text fields. write rebuilds
 * that same array and archives it under the same class tag, so a written file reads back through
 * read.
 */
#include "discovery/TouchViewModel.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"

namespace channelfiles {

// Two fixed files: the tabs in use and the other channels.
std::string inUsePath() { return base::AppFolders::library() + "/modelArray0.swh"; }
std::string otherPath() { return base::AppFolders::library() + "/modelArray1.swh"; }

ChannelList read(const std::string& path, base::StoredFileLoad* state)
{
    ChannelList list;
    // A damaged file is kept aside (the user's tab order is in it) and reads as no file at all.
    auto found = base::loadStoredFile(path, [&](const std::string& bytes) {
        base::Value root = base::PropertyList::unarchiveObject(bytes, kClassTag);
        if (!root.is_array()) return false;
        for (const auto& item : root) {
            const base::Value& title = base::member(item, "title");
            const base::Value& url = base::member(item, "urlString");
            if (!title.is_string() || !url.is_string()) {
                // One bad record rejects the whole file, and the list is cleared so no partial
                // list is returned. For example, three items where the second has no urlString
                // read as an empty list.
                list.clear();
                return false;
            }
            list.push_back(TouchViewModel::initWithTitle(title.get<std::string>(), url.get<std::string>()));
        }
        return true;
    });
    // Gets the load result whether the file was found, accepted or rejected.
    if (state) *state = found;
    return list;
}

bool write(const ChannelList& list, const std::string& path)
{
    base::Value root = base::Value::array();
    for (const auto& m : list) {
        // Null entries are skipped, so the file can hold fewer records than the list.
        if (!m) continue;
        root.push_back(base::Value{{"title", m->title}, {"urlString", m->urlString}});
    }
    return base::PropertyList::archiveRootObjectToFile(root, kClassTag, path);
}

} // namespace channelfiles

const ModelFields& ModelSubscribeInfo::modelFields() const
{
    using M = ModelSubscribeInfo;
    // Built once and shared by every instance.
    static const ModelFields f = ModelFields().any<M>("cname", &M::cname).any<M>("gid", &M::gid);
    return f;
}

std::vector<std::shared_ptr<ModelSubscribeInfo>> ModelSubscribeInfo::parsingJSonWithData(const base::Value& value)
{
    std::vector<std::shared_ptr<ModelSubscribeInfo>> out;
    // Takes the array itself, not the reply. Anything but an array gives an empty list; items that
    // are not objects are skipped, and order is kept.
    if (!value.is_array()) return out;
    for (const auto& item : value) {
        if (!item.is_object()) continue;
        auto m = std::make_shared<ModelSubscribeInfo>();
        m->setValuesForKeysWithDictionary(item);
        out.push_back(std::move(m));
    }
    return out;
}
