/*
 * Maps each JSON key to the string member of the same name for the two record models.
 */
#include "me/AccountRecords.h"

const ModelFields& ModelRechargeRecord::modelFields() const
{
    // The table is built once, on the first call, in a function-local static and then shared by
    // every instance; C++ makes that first initialisation thread-safe.
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("acount", &ModelRechargeRecord::acount)
            .text("pay_money", &ModelRechargeRecord::pay_money)
            .text("status", &ModelRechargeRecord::status)
            .text("createts", &ModelRechargeRecord::createts)
            .text("updatets", &ModelRechargeRecord::updatets)
            .text("date", &ModelRechargeRecord::date);
        return f;
    }();
    return fields;
}

const ModelFields& ModelConsumeDetail::modelFields() const
{
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("channelid", &ModelConsumeDetail::channelid)
            .text("other_uid", &ModelConsumeDetail::other_uid)
            .text("memberpay_type_act", &ModelConsumeDetail::memberpay_type_act)
            .text("amount", &ModelConsumeDetail::amount)
            .text("addtime", &ModelConsumeDetail::addtime);
        return f;
    }();
    return fields;
}
