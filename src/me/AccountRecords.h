#pragma once
// The records of the account-records screen: recharges and spending, filled by key as text.
#include "service/BaseModel.h"

class ModelRechargeRecord : public BaseModel {
public:
    std::string acount, pay_money, status, createts, updatets, date;

protected:
    const ModelFields& modelFields() const override;
};

class ModelConsumeDetail : public BaseModel {
public:
    std::string channelid, other_uid, memberpay_type_act, amount, addtime;

protected:
    const ModelFields& modelFields() const override;
};
