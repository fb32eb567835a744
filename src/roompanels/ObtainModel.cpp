/*
 * Fills a new ObtainModel's three text fields from the reply's data object, using a key table
 * built once and shared by every instance.
 */
#include "roompanels/ObtainModel.h"

const ModelFields& ObtainModel::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("next_times", &ObtainModel::next_times).text("today_date", &ObtainModel::today_date).text("ye", &ObtainModel::ye);
        return f;
    }();
    return fields;
}

std::shared_ptr<ObtainModel> ObtainModel::parseJsonWithData(const base::Value& reply) {
    auto model = std::make_shared<ObtainModel>();
    model->setValuesForKeysWithDictionary(base::member(reply, "data"));
    return model;
}
