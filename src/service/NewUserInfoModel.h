#pragma once
// A second user model of the service; no screen builds it.
#include "service/BaseModel.h"

class NewUserInfoModel : public BaseModel {
public:
    std::string uid, credits_2, username, email, avatar, level, phone, vip_level, vip, rank, name, account,
        money_one, money_two, subTitle, mobile, stream_url, stream_url_cn, id, channel;
    long long dy = 0;
    long long gk = 0;
    base::Value live_type;  // object, or null

    // Fills a new instance from the reply's `data` (whatever it is: anything but an object fills nothing).
    static std::shared_ptr<NewUserInfoModel> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
