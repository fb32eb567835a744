/*
 * Maps ranking JSON keys onto ModelFanCharts through a key table built once in a function-local
 * static and shared by every instance.
 */
#include "roompanels/ModelFanCharts.h"

const ModelFields& ModelFanCharts::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("fanname", &ModelFanCharts::fanname)
            .text("nickname", &ModelFanCharts::nickname)
            .int32("status", &ModelFanCharts::status)
            .int32("fan_lv", &ModelFanCharts::fan_lv)
            .int32("paiming", &ModelFanCharts::paiming);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<ModelFanCharts>> ModelFanCharts::parseJsonWithDictionary(const base::Value& reply) {
    // Anything other than an object whose data member is an array yields an empty list before
    // parsing.
    if (!reply.is_object() || !base::member(reply, "data").is_array()) return {};
    return parsingJSonWithData<ModelFanCharts>(reply);
}
