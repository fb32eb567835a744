#pragma once
// One pending in-app purchase whose receipt the service has not confirmed yet.
#include <memory>
#include <optional>
#include <string>

class ModelRechargeRecords {
public:
    ModelRechargeRecords() = default;
    ModelRechargeRecords(std::optional<std::string> orderid, std::optional<std::string> bodyString)
        : orderid(std::move(orderid)), bodyString(std::move(bodyString)) {}
    // A new record gets an id of its own and the buyer's uid (absent when nobody is signed in).
    static std::shared_ptr<ModelRechargeRecords> initWithOrderid(std::optional<std::string> orderid,
                                                                  std::optional<std::string> bodyString,
                                                                  std::optional<std::string> uid = std::nullopt);

    std::string recordId;                  // "id": tells two records with the same texts apart
    std::optional<std::string> uid;        // the buyer; absent in files written before records carried it
    std::optional<std::string> orderid;    // the service's order id; may be absent
    std::optional<std::string> bodyString; // {"receipt-data":"..."} sent for verification
};
