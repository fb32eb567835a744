#pragma once
// The service's answer to a QQ sign-in: the account behind the QQ identity and whether it still
// needs a password or a nickname. Read from the top level of the reply, not from `data`.
#include "service/BaseModel.h"

#include <memory>
#include <string>

class QBModelThirdLogin : public BaseModel {
public:
    std::string uid;
    std::string is_password;
    std::string is_nickname;
    std::string nickname;
    std::string username;
    std::string code;
    std::string message;

    // Always a model; empty unless the reply is an object. `is_password` and `uid`, when present, become
    // the decimal text of their integer value, so 1 and "1" read alike.
    static std::shared_ptr<QBModelThirdLogin> parseJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
