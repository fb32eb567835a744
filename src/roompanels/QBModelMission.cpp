#include "roompanels/QBModelMission.h"

const ModelFields& QBModelMission::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("name", &QBModelMission::name)
            .text("icon", &QBModelMission::icon)
            .text("buttonTxt", &QBModelMission::buttonTxt)
            .int64("tid", &QBModelMission::tid)
            .int64("is_get", &QBModelMission::is_get)
            .text("complete_stat", &QBModelMission::complete_stat);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<QBModelMission>> QBModelMission::parseJsonWithDictionary(const base::Value& reply) {
    return parsingJSonWithData<QBModelMission>(reply);
}
