/*
 * Maps one recommended-room JSON object onto the six text fields. It also accepts a reply only
 * when its status is 1.
 */
#include "roompanels/QBPlayerLiveViewRecommendModel.h"

const ModelFields& QBPlayerLiveViewRecommendModel::modelFields() const {
    // The field table is built once, on first use, and shared by every instance.
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("cid", &QBPlayerLiveViewRecommendModel::cid)
            .text("gid", &QBPlayerLiveViewRecommendModel::gid)
            .text("username", &QBPlayerLiveViewRecommendModel::username)
            .text("channel", &QBPlayerLiveViewRecommendModel::channel)
            .text("image", &QBPlayerLiveViewRecommendModel::image)
            .text("views", &QBPlayerLiveViewRecommendModel::views);
        return f;
    }();
    return fields;
}

// A function-local static, so every caller gets the same object and the same lastCid_.
QBPlayerLiveViewRecommendModel& QBPlayerLiveViewRecommendModel::sharedManager() {
    static QBPlayerLiveViewRecommendModel shared;
    return shared;
}

std::vector<std::shared_ptr<QBPlayerLiveViewRecommendModel>>
QBPlayerLiveViewRecommendModel::parsingJSonWithData(const base::Value& reply) {
    // A non-object reply, or any status other than 1, yields an empty list before the base parser
    // runs.
    if (!reply.is_object() || base::intValue(base::member(reply, "status")) != 1) return {};
    return BaseModel::parsingJSonWithData<QBPlayerLiveViewRecommendModel>(reply);
}
