/*
 * Builds the field tables that map gift-list reply keys onto the three model classes. Each table
 * is built once, in a function-local static, on the first call and then shared. The parsers create
 * a new model and pass the reply to setValuesForKeysWithDictionary, which works from that table.
 */
#include "gifts/ModelGiftData.h"

const ModelFields& ModelGiftDetail::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("id", &ModelGiftDetail::giftID)
            .custom("name", [](BaseModel& m, const base::Value& v) {
                auto& g = static_cast<ModelGiftDetail&>(m);
                // A non-text value such as the number 5 leaves name empty and hasName false.
                g.hasName = v.is_string();
                if (g.hasName) g.name = v.get<std::string>();
            })
            .custom("img", [](BaseModel& m, const base::Value& v) {
                auto& g = static_cast<ModelGiftDetail&>(m);
                // Same rule as name: only a text value sets img.
                g.hasImg = v.is_string();
                if (g.hasImg) g.img = v.get<std::string>();
            })
            .text("price1", &ModelGiftDetail::price1)
            .text("price2", &ModelGiftDetail::price2)
            .text("price3", &ModelGiftDetail::price3)
            .text("pos", &ModelGiftDetail::pos);
        return f;
    }();
    return fields;
}

std::shared_ptr<ModelGiftDetail> ModelGiftDetail::parsingJSonWithDictionary(const base::Value& dict) {
    auto gift = std::make_shared<ModelGiftDetail>();
    gift->setValuesForKeysWithDictionary(dict);
    return gift;
}

const ModelFields& ModelGiftData::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        // status and is_mobile go into 64-bit integers.
        f.int64("status", &ModelGiftData::status)
            .int64("is_mobile", &ModelGiftData::is_mobile)
            .object("money", &ModelGiftData::money)
            .custom("data", [](BaseModel& m, const base::Value& v) {
                auto& d = static_cast<ModelGiftData&>(m);
                // An object or text under "data" leaves the gift list empty and dataIsArray false.
                d.dataIsArray = v.is_array();
                if (!d.dataIsArray) return;
                // Reply order is kept and non-object elements are skipped: [{...}, 3, {...}] gives
                // two gifts.
                for (const auto& item : v)
                    if (item.is_object()) d.data.push_back(ModelGiftDetail::parsingJSonWithDictionary(item));
            });
        return f;
    }();
    return fields;
}

std::shared_ptr<ModelGiftData> ModelGiftData::parsingJSonWithGiftData(const base::Value& reply) {
    auto model = std::make_shared<ModelGiftData>();
    model->setValuesForKeysWithDictionary(reply);
    return model;
}

const ModelFields& GiftModel::modelFields() const {
    static const ModelFields fields = [] {
        ModelFields f;
        // The lists under "data" and "money" are kept as raw values rather than parsed into gift
        // models.
        f.text("img", &GiftModel::img)
            .text("id", &GiftModel::id)
            .text("name", &GiftModel::name)
            .text("price1", &GiftModel::price1)
            .text("price2", &GiftModel::price2)
            .text("price3", &GiftModel::price3)
            .array("data", &GiftModel::data)
            .array("money", &GiftModel::money);
        return f;
    }();
    return fields;
}
