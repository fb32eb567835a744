/*
 * Parses the live-reminder reply into subscribed-streamer models. A model's fields come from a
 * five-entry text table passed through BaseModel's key-by-key filling. The list parser skips the
 * room being watched, which is why it does not reuse the inherited parser.
 */
#include "roompanels/SubscribleModel.h"

// The table is built on the first call only (a function-local static) and shared by every instance
// afterwards. All five keys are text fields, so a numeric roomID is stored as its decimal text.
const ModelFields& SubscribleModel::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("roomID", &SubscribleModel::roomID)
            .text("gid", &SubscribleModel::gid)
            .text("anchorName", &SubscribleModel::anchorName)
            .text("subscribeCount", &SubscribleModel::subscribeCount)
            .text("icon", &SubscribleModel::icon);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<SubscribleModel>> SubscribleModel::parseJsonWithDictionary(const base::Value& reply,
                                                                                       const std::string& roomID) {
    std::vector<std::shared_ptr<SubscribleModel>> list;
    // A reply that is not an object, or whose data is missing or not an array, yields an empty
    // list. A data text is not logged here, unlike the inherited parser.
    if (!reply.is_object()) return list;
    const base::Value& data = base::member(reply, "data");
    if (!data.is_array()) return list;
    for (const auto& item : data) {
        if (!item.is_object()) continue;
        // The streamer of the room being watched is never announced.
        if (base::describe(base::member(item, "roomID")) == roomID) continue;
        auto model = std::make_shared<SubscribleModel>();
        model->setValuesForKeysWithDictionary(item);
        list.push_back(std::move(model));
    }
    return list;
}
