#include "me/RechargeDatabase.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"

#include <filesystem>

namespace {

const char* const kClassTag = "ModelRechargeRecords";

base::Value encode(const RechargeDatabase::Records& records)
{
    base::Value list = base::Value::array();
    for (const auto& r : records) {
        if (!r) continue;
        base::Value item = base::Value::object();
        if (r->orderid) item["orderid"] = *r->orderid;
        if (r->bodyString) item["bodyString"] = *r->bodyString;
        list.push_back(std::move(item));
    }
    return list;
}

bool write(const RechargeDatabase::Records& records)
{
    return base::PropertyList::archiveRootObjectToFile(encode(records), kClassTag, RechargeDatabase::path());
}

RechargeDatabase::Records decode(const base::Value& root)
{
    RechargeDatabase::Records records;
    if (!root.is_array()) return records;
    for (const auto& item : root) {
        if (!item.is_object()) continue;
        auto text = [&](const char* key) -> std::optional<std::string> {
            const auto& v = base::member(item, key);
            if (v.is_string()) return v.get<std::string>();
            return std::nullopt;
        };
        records.push_back(ModelRechargeRecords::initWithOrderid(text("orderid"), text("bodyString")));
    }
    return records;
}

} // namespace

RechargeDatabase& RechargeDatabase::share()
{
    static RechargeDatabase instance;
    return instance;
}

std::string RechargeDatabase::path() { return base::AppFolders::documents() + "/QBRechargeRecords.plist"; }

std::optional<RechargeDatabase::Records> RechargeDatabase::readAllRechargeRecords()
{
    std::error_code ec;
    if (!std::filesystem::exists(path(), ec)) {
        if (!write({})) return std::nullopt;
        return Records{};
    }
    return decode(base::PropertyList::unarchiveObjectWithFile(path(), kClassTag));
}

void RechargeDatabase::insertOneRechargeRecord(const Records& records)
{
    base::log(write(records) ? "充值订单插入数据库成功" : "充值订单插入数据库失败");
}

void RechargeDatabase::deleteAllRechargeRecords()
{
    base::log(write({}) ? "充值订单记录删除成功" : "充值订单记录删除失败");
}
