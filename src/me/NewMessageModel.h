#pragma once
// One personal message of the message list reply.
#include "service/BaseModel.h"

#include <memory>
#include <vector>

class NewMessageModel : public BaseModel {
public:
    std::string title;
    std::string message;
    std::string time;
    std::string sendBy;
    std::string token;
    std::string timeStamp;
    std::string readStatus;
    long long total_page = 0;

    // The reply's `data.messageList` objects (others skipped), each with the reply's `total_page`.
    static std::vector<std::shared_ptr<NewMessageModel>> parsingJSonWithData(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
