/*
 * Keeps the pending receipts as one archived list. decode() turns the file's bytes into records,
 * and encode() and write() turn a list back into the archive. Every change reads the stored list
 * through load() and then writes a whole new list. readForWrite() refuses to go on only when the
 * loader is stuck, so inserts and deletes never write over a store they could not read. Records
 * are matched by id when merging and deleting.
 */
#include "me/RechargeDatabase.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Crypto.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"

#include <random>
#include <set>

namespace {

const char* const kClassTag = "ModelRechargeRecords";

std::string newRecordId()
{
    // Two 64-bit draws from a generator seeded once per process are each written as 16 hex digits,
    // lowest nibble first, giving a 32-character id.
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 2; ++i) {
        auto n = rng();
        for (int j = 0; j < 16; ++j, n >>= 4) id += digits[n & 15];
    }
    return id;
}

base::Value encode(const RechargeDatabase::Records& records)
{
    base::Value list = base::Value::array();
    for (const auto& r : records) {
        // Null entries are dropped, and absent optional fields are left out of the item rather
        // than stored empty, while the id is always written.
        if (!r) continue;
        base::Value item = base::Value::object();
        item["id"] = r->recordId;
        if (r->uid) item["uid"] = *r->uid;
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

} // namespace

std::shared_ptr<ModelRechargeRecords> ModelRechargeRecords::initWithOrderid(std::optional<std::string> orderid,
                                                                            std::optional<std::string> bodyString,
                                                                            std::optional<std::string> uid)
{
    auto r = std::make_shared<ModelRechargeRecords>(std::move(orderid), std::move(bodyString));
    r->recordId = newRecordId();
    r->uid = std::move(uid);
    return r;
}

RechargeDatabase& RechargeDatabase::share()
{
    static RechargeDatabase instance;
    return instance;
}

std::string RechargeDatabase::path() { return base::AppFolders::documents() + "/QBRechargeRecords.plist"; }

std::optional<RechargeDatabase::Records> RechargeDatabase::decode(const std::string& bytes)
{
    if (bytes.empty()) return Records{};
    base::Value root = base::PropertyList::unarchiveObject(bytes, kClassTag);
    if (root.is_null()) {
        // An archive of ours that holds no root reads as an empty list; anything else is unreadable.
        auto archive = base::PropertyList::parse(bytes);
        if (archive && archive->is_object() && base::stringValue(base::member(*archive, "$class")) == kClassTag &&
            !archive->contains("$root"))
            return Records{};
        return std::nullopt;
    }
    if (!root.is_array()) return std::nullopt;
    Records records;
    records.reserve(root.size());
    size_t index = 0;
    for (auto& item : root) {
        // The texts are taken out of the decoded list, not copied: a store of thousands of receipts is read once.
        auto text = [&](const char* key) -> std::optional<std::string> {
            auto found = item.find(key);
            // A missing key, or a value that is not a string, reads as absent.
            if (found == item.end() || !found->is_string()) return std::nullopt;
            return std::move(found->get_ref<std::string&>());
        };
        auto r = std::make_shared<ModelRechargeRecords>(text("orderid"), text("bodyString"));
        r->uid = text("uid");
        // Files from before records had ids: a stable id from the position and texts, kept by the next write.
        r->recordId = text("id").value_or("");
        // For example, the third entry without an id gets "legacy-2-" plus the MD5 hex of its
        // order id, a newline and its body, with missing texts hashed as empty; the position keeps
        // two identical entries apart.
        if (r->recordId.empty())
            r->recordId = "legacy-" + std::to_string(index) + "-" +
                          base::md5Hex(r->orderid.value_or("") + "\n" + r->bodyString.value_or(""));
        records.push_back(std::move(r));
        ++index;
    }
    return records;
}

base::StoredFileLoad RechargeDatabase::load(Records& records)
{
    // A file that cannot be read is kept for whoever can still read it; the store starts again beside it.
    return base::loadStoredFile(path(), [&](const std::string& bytes) {
        auto decoded = decode(bytes);
        // records is replaced only when decoding succeeded, so a failed decode leaves the caller's
        // list empty.
        if (decoded) records = std::move(*decoded);
        return decoded.has_value();
    });
}

std::optional<RechargeDatabase::Records> RechargeDatabase::readForWrite()
{
    Records records;
    // A missing file reads as an empty list here and is not created; only a stuck load stops the
    // write.
    if (load(records) == base::StoredFileLoad::Stuck) return std::nullopt;
    return records;
}

std::optional<RechargeDatabase::Records> RechargeDatabase::readAllRechargeRecords()
{
    Records records;
    switch (load(records)) {
    case base::StoredFileLoad::Missing: return write({}) ? std::optional<Records>(Records{}) : std::nullopt;
    case base::StoredFileLoad::Stuck: return std::nullopt;
    default: return records;
    }
}

bool RechargeDatabase::insertOneRechargeRecord(const Records& records)
{
    auto stored = readForWrite();
    bool written = false;
    if (stored) {
        Records merged;
        std::set<std::string> ids;
        // The given records come first and win over stored ones with the same id: given [A, B]
        // with stored [B', C], the result is [A, B, C]. Duplicates inside the given list keep
        // their first copy.
        for (const auto& r : records)
            if (r && ids.insert(r->recordId).second) merged.push_back(r);
        for (const auto& r : *stored)
            if (ids.insert(r->recordId).second) merged.push_back(r);
        written = write(merged);
    }
    base::log(written ? "充值订单插入数据库成功" : "充值订单插入数据库失败");
    return written;
}

bool RechargeDatabase::deleteRechargeRecords(const std::vector<std::string>& recordIds)
{
    auto stored = readForWrite();
    if (!stored) return false;
    std::set<std::string> gone(recordIds.begin(), recordIds.end());
    Records kept;
    for (const auto& r : *stored)
        if (!gone.count(r->recordId)) kept.push_back(r);
    // When no stored id matches, nothing is written and the call still succeeds, as it does for an
    // empty id list.
    if (kept.size() == stored->size()) return true;
    bool written = write(kept);
    base::log(written ? "充值订单记录删除成功" : "充值订单记录删除失败");
    return written;
}

void RechargeDatabase::deleteAllRechargeRecords()
{
    // Writes the empty list directly, without loading the stored file first.
    base::log(write({}) ? "充值订单记录删除成功" : "充值订单记录删除失败");
}
