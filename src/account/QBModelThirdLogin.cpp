/*
 * Fills a QBModelThirdLogin from a reply object through a field table. Most fields are copied as
 * text. The nickname flag, nickname and username also accept numbers. After the table is applied,
 * uid and is_password are rewritten as integers.
 */
#include "account/QBModelThirdLogin.h"

namespace {
// Flags and names are texts; a number counts as its decimal text, anything else as not set.
void assignTextOrNumber(std::string& field, const base::Value& v) {
    // For example, a nickname of 123 becomes "123", and a null or an object clears the field.
    if (v.is_string())
        field = v.get_ref<const std::string&>();
    else if (v.is_number())
        field = base::describe(v);
    else
        field.clear();
}

// One setter per member pointer, so a single helper serves all three number-tolerant fields.
template <std::string QBModelThirdLogin::*Member>
ModelFields::Setter textOrNumber() {
    return [](BaseModel& m, const base::Value& v) { assignTextOrNumber(static_cast<QBModelThirdLogin&>(m).*Member, v); };
}
} // namespace

const ModelFields& QBModelThirdLogin::modelFields() const {
    static const ModelFields fields = ModelFields()
        .text("uid", &QBModelThirdLogin::uid)
        .text("is_password", &QBModelThirdLogin::is_password)
        .custom("is_nickname", textOrNumber<&QBModelThirdLogin::is_nickname>())
        .custom("nickname", textOrNumber<&QBModelThirdLogin::nickname>())
        .custom("username", textOrNumber<&QBModelThirdLogin::username>())
        .text("code", &QBModelThirdLogin::code)
        .text("message", &QBModelThirdLogin::message);
    return fields;
}

std::shared_ptr<QBModelThirdLogin> QBModelThirdLogin::parseJsonWithDictionary(const base::Value& reply) {
    auto model = std::make_shared<QBModelThirdLogin>();
    if (!reply.is_object()) return model;
    model->setValuesForKeysWithDictionary(reply);
    // Runs after the table's text setters, so these integer forms replace whatever those setters
    // stored.
    if (reply.contains("is_password")) model->is_password = std::to_string(base::intValue(reply["is_password"]));
    if (reply.contains("uid")) model->uid = std::to_string(base::intValue(reply["uid"]));
    return model;
}
