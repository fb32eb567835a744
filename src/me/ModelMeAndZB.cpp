/*
 * Maps the reply about streamers the user gave gifts to onto ModelMeAndZB. modelFields binds eight
 * JSON keys to string members. parseJsonWithDictionary checks that data is a non-empty array
 * before passing the whole reply to the shared parsing template.
 */
#include "me/ModelMeAndZB.h"

const ModelFields& ModelMeAndZB::modelFields() const
{
    // The field table is built once, on first use, and all instances share it.
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("cid", &ModelMeAndZB::cid)
            .text("lv", &ModelMeAndZB::lv)
            .text("nick", &ModelMeAndZB::nick)
            .text("note", &ModelMeAndZB::note)
            .text("score", &ModelMeAndZB::score)
            .text("surplus", &ModelMeAndZB::surplus)
            .text("is_sel", &ModelMeAndZB::is_sel)
            .text("anchorNickName", &ModelMeAndZB::anchorNickName);
        return f;
    }();
    return fields;
}

std::vector<std::shared_ptr<ModelMeAndZB>> ModelMeAndZB::parseJsonWithDictionary(const base::Value& reply)
{
    const base::Value& data = base::member(reply, "data");
    // A missing, non-array or empty data field gives an empty vector without parsing.
    if (!data.is_array() || data.empty()) return {};
    return parsingJSonWithData<ModelMeAndZB>(reply);
}
