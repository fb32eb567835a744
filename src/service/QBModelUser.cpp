/*
 * Maps the user-info reply onto QBModelUser through a static field table, then takes the room id
 * from the reply's `id` key.
 */
#include "service/QBModelUser.h"

const ModelFields& QBModelUser::modelFields() const {
    // Built on the first call and shared by every instance.
    static const ModelFields fields = ModelFields()
        .text("uid", &QBModelUser::uid)
        .text("username", &QBModelUser::username)
        .text("avatar", &QBModelUser::avatar)
        .text("channel", &QBModelUser::channel)
        .text("email", &QBModelUser::email)
        .text("mobile", &QBModelUser::mobile)
        .text("cid", &QBModelUser::cid)
        .text("money_one_get", &QBModelUser::money_one_get)
        .text("money_two_get", &QBModelUser::money_two_get)
        .text("stream_address", &QBModelUser::stream_address)
        .text("stream_url", &QBModelUser::stream_url)
        .text("stream_url_cn", &QBModelUser::stream_url_cn)
        .int64("ye", &QBModelUser::ye)
        .int64("poor", &QBModelUser::poor)
        .array("live_type", &QBModelUser::live_type);
    return fields;
}

std::shared_ptr<QBModelUser> QBModelUser::parseJsonWithDictionary(const base::Value& reply) {
    auto user = std::make_shared<QBModelUser>();
    const base::Value& data = base::member(reply, "data");
    // Any other `data`, or none, returns the record with every field at its default.
    if (!data.is_object()) return user;
    user->setValuesForKeysWithDictionary(data);
    // An `id` key holding null also counts as found, so it empties cid.
    auto id = data.find("id");
    // `id` wins over a `cid` key; a value that is not text or a number leaves no room id.
    if (id != data.end()) {
        user->cid.clear();
        ModelFields::assignText(user->cid, *id);
    }
    return user;
}
