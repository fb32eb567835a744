/*
 * Binds each reply key to its NewUserInfoModel member in one table and fills a new model from the
 * reply's `data`. Twenty keys are read as text, `dy` and `gk` as integers and `live_type` as an
 * object.
 */
#include "service/NewUserInfoModel.h"

const ModelFields& NewUserInfoModel::modelFields() const {
    using M = NewUserInfoModel;
    // Built on the first call and reused afterwards, so every instance shares this one table.
    static const ModelFields fields = ModelFields()
        .text("uid", &M::uid).text("credits_2", &M::credits_2).text("username", &M::username)
        .text("email", &M::email).text("avatar", &M::avatar).text("level", &M::level).text("phone", &M::phone)
        .text("vip_level", &M::vip_level).text("vip", &M::vip).text("rank", &M::rank).text("name", &M::name)
        .text("account", &M::account).text("money_one", &M::money_one).text("money_two", &M::money_two)
        .text("subTitle", &M::subTitle).text("mobile", &M::mobile).text("stream_url", &M::stream_url)
        .text("stream_url_cn", &M::stream_url_cn).text("id", &M::id).text("channel", &M::channel)
        .int64("dy", &M::dy).int64("gk", &M::gk)
        .object("live_type", &M::live_type);
    return fields;
}

std::shared_ptr<NewUserInfoModel> NewUserInfoModel::parsingJSonWithData(const base::Value& reply) {
    auto model = std::make_shared<NewUserInfoModel>();
    model->setValuesForKeysWithDictionary(base::member(reply, "data"));
    return model;
}
