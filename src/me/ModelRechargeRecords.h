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
    static std::shared_ptr<ModelRechargeRecords> initWithOrderid(std::optional<std::string> orderid,
                                                                  std::optional<std::string> bodyString)
    {
        return std::make_shared<ModelRechargeRecords>(std::move(orderid), std::move(bodyString));
    }

    std::optional<std::string> orderid;    // the service's order id; may be absent
    std::optional<std::string> bodyString; // {"receipt-data":"..."} sent for verification
};
