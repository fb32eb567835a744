#pragma once
// The signed-in user's record, built from the user-info reply.
#include "service/BaseModel.h"

class QBModelUser : public BaseModel {
public:
    std::string uid;
    std::string username;
    std::string avatar;
    std::string channel;
    std::string email;
    std::string mobile;
    std::string cid;  // own room id, from the reply's `id`
    std::string money_one_get;
    std::string money_two_get;
    std::string stream_address;
    std::string stream_url;
    std::string stream_url_cn;
    long long ye = 0;
    long long poor = 0;
    base::Value live_type;  // array, or null when the reply has none

    // Whole reply in; always a record, empty unless the reply's `data` is an object.
    static std::shared_ptr<QBModelUser> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
