/*
 * Binds `version`, `url` and `desc` as text and `Compuls` as an integer, then fills a new model
 * from the reply's `data`.
 */
#include "service/NewVersionInfoModel.h"

const ModelFields& NewVersionInfoModel::modelFields() const {
    using M = NewVersionInfoModel;
    static const ModelFields fields = ModelFields()
        .text("version", &M::version)
        .text("url", &M::url)
        .text("desc", &M::desc)
        .int64("Compuls", &M::Compuls);
    return fields;
}

std::shared_ptr<NewVersionInfoModel> NewVersionInfoModel::parseJsonWithDictionary(const base::Value& reply) {
    auto model = std::make_shared<NewVersionInfoModel>();
    model->setValuesForKeysWithDictionary(base::member(reply, "data"));
    return model;
}
