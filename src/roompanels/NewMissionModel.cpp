/*
 * Maps task JSON keys onto NewMissionModel's text, 64-bit integer and flag fields through a table
 * built once and shared by every instance.
 */
#include "roompanels/NewMissionModel.h"

const ModelFields& NewMissionModel::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("name", &NewMissionModel::name)
            .text("tips", &NewMissionModel::tips)
            .text("ico", &NewMissionModel::ico)
            .int64("status", &NewMissionModel::status)
            .int64("task_id", &NewMissionModel::task_id)
            .int64("tid", &NewMissionModel::tid)
            .flag("isSign", &NewMissionModel::isSign)
            .flag("isSettingIcon", &NewMissionModel::isSettingIcon);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<NewMissionModel>> NewMissionModel::parseJsonWithData(const base::Value& reply) {
    // No shape check is made here; the reply goes straight to the shared parser.
    return parsingJSonWithData<NewMissionModel>(reply);
}
