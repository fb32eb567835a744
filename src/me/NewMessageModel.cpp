/*
 * Parses the message list reply. modelFields binds seven string keys used by
 * setValuesForKeysWithDictionary. parsingJSonWithData walks data.messageList, builds one model for
 * each object entry, and stamps each model with the reply's page count.
 */
#include "me/NewMessageModel.h"

const ModelFields& NewMessageModel::modelFields() const
{
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("title", &NewMessageModel::title)
            .text("message", &NewMessageModel::message)
            .text("time", &NewMessageModel::time)
            .text("sendBy", &NewMessageModel::sendBy)
            .text("token", &NewMessageModel::token)
            .text("timeStamp", &NewMessageModel::timeStamp)
            .text("readStatus", &NewMessageModel::readStatus);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<NewMessageModel>> NewMessageModel::parsingJSonWithData(const base::Value& reply)
{
    std::vector<std::shared_ptr<NewMessageModel>> list;
    const base::Value& data = base::member(reply, "data");
    const base::Value& items = base::member(data, "messageList");
    // Anything other than an array under messageList gives an empty list.
    if (!items.is_array()) return list;
    const base::Value& pages = base::member(data, "total_page");
    for (const auto& item : items) {
        // Entries that are not objects are skipped, so the list can be shorter than messageList.
        if (!item.is_object()) continue;
        auto m = std::make_shared<NewMessageModel>();
        m->setValuesForKeysWithDictionary(item);
        // If total_page is missing, the model keeps its default of 0.
        if (!pages.is_null()) m->total_page = base::intValue(pages);
        list.push_back(std::move(m));
    }
    return list;
}
