#pragma once
// Gift-list reply models: the whole reply, one gift, and the older gift record nothing creates.
#include "service/BaseModel.h"

#include <memory>
#include <string>
#include <vector>

// One gift of the list; every field is text ("%@" of what the reply gives).
class ModelGiftDetail : public BaseModel {
public:
    std::string giftID;  // key "id"
    std::string name;
    std::string img;     // absolute image address
    std::string price1;  // 晶币
    std::string price2;  // 晶豆
    std::string price3;  // 仙豆
    std::string pos;
    // Which fields the reply carried as texts (a missing or non-text name or picture is left out).
    bool hasName = false;
    bool hasImg = false;

    static std::shared_ptr<ModelGiftDetail> parsingJSonWithDictionary(const base::Value& dict);

protected:
    const ModelFields& modelFields() const override;
};

// The whole gift-list reply.
class ModelGiftData : public BaseModel {
public:
    long long status = 0;
    // The gifts, in reply order; non-object elements skipped.
    std::vector<std::shared_ptr<ModelGiftDetail>> data;
    bool dataIsArray = false;
    base::Value money;  // object with money_one_get, money_two_get; null when absent or not an object
    long long is_mobile = 0;

    static std::shared_ptr<ModelGiftData> parsingJSonWithGiftData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};

// The second gift record: plain accessors only.
class GiftModel : public BaseModel {
public:
    std::string img;
    std::string id;
    std::string name;
    std::string price1;
    std::string price2;
    std::string price3;
    base::Value data = base::Value::array();
    base::Value money = base::Value::array();

protected:
    const ModelFields& modelFields() const override;
};
