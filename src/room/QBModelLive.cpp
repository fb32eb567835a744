/*
 * Maps the channel-detail reply onto the record, then derives the stream URL and the stored
 * treasure-box state from the fields just filled. parseJsonWithDictionary fills members through
 * the table in modelFields and copies "uid" into channel_uid separately. It runs getLiveStreamUrl
 * only when the reply carries streamList, and it always finishes with seedTreasureBox. Both
 * derived steps read and write PlayManager's stored settings, so cdn_key, defaultBitRate, next_key
 * and next_times must be assigned before they run.
 */
#include "room/QBModelLive.h"

#include "app/AppGlobals.h"
#include "platform/base/Format.h"
#include "room/PlayManager.h"
#include "service/UserManager.h"

const ModelFields& QBModelLive::modelFields() const {
    // The table is built on the first call and shared by every instance. text binds string
    // members, int32 binds int members, and any keeps streamList as a raw value.
    static const ModelFields fields = [] {
        ModelFields f;
        f.text("cid", &QBModelLive::cid)
            .text("channel", &QBModelLive::channel)
            .text("content", &QBModelLive::content)
            .text("gid", &QBModelLive::gid)
            .text("views", &QBModelLive::views)
            .text("is_live", &QBModelLive::is_live)
            .text("is_desrc", &QBModelLive::is_desrc)
            .text("desrc_count", &QBModelLive::desrc_count)
            .text("username", &QBModelLive::username)
            .text("headimg", &QBModelLive::headimg)
            .text("gname", &QBModelLive::gname)
            .text("defaultBitRate", &QBModelLive::defaultBitRate)
            .int32("cdn_key", &QBModelLive::cdn_key)
            .text("cdn_count", &QBModelLive::cdn_count)
            .any("streamList", &QBModelLive::streamList)
            .text("experience", &QBModelLive::experience)
            .int32("next_key", &QBModelLive::next_key)
            .int32("next_times", &QBModelLive::next_times)
            .text("is_activity", &QBModelLive::is_activity)
            .text("activity_url", &QBModelLive::activity_url)
            .text("activity_img", &QBModelLive::activity_img);
        return f;
    }();
    return fields;
}

QBModelLive& QBModelLive::parseJsonWithDictionary(const base::Value& reply) {
    const base::Value& data = base::member(reply, "data");
    // A reply without an object "data" leaves the whole record untouched, including streamUrl.
    if (!data.is_object()) return *this;
    setValuesForKeysWithDictionary(data);
    ModelFields::assignText(channel_uid, base::member(data, "uid"));
    // When data has no streamList, getLiveStreamUrl does not run, so streamUrl keeps whatever it
    // held before.
    if (base::hasMember(data, "streamList")) getLiveStreamUrl(streamList);
    seedTreasureBox();
    return *this;
}

namespace {
// The URL a line offers for a quality key; empty when the line has none (or it is not text).
std::string urlFor(const base::Value& line, const std::string& key) {
    // An empty key returns nothing, so a blank stored quality or a blank room default never looks
    // up an empty member name.
    if (key.empty()) return {};
    return base::stringValue(base::member(line, key));
}
} // namespace

void QBModelLive::getLiveStreamUrl(const base::Value& lines) {
    // Cleared first, so every early return leaves streamUrl empty.
    streamUrl.clear();
    // A line index outside the list, or a line that is not an object, chooses nothing and stores nothing.
    if (!lines.is_array() || cdn_key < 0 || static_cast<size_t>(cdn_key) >= lines.size()) return;
    const base::Value& line = lines[static_cast<size_t>(cdn_key)];
    if (!line.is_object()) return;

    // The stored quality wins whenever the line has a URL for it, and no setting is written. For
    // example, stored "HD" with line {"HD": u} gives u.
    std::string stored = base::stringValue(PlayManager::getLiveStreamType());
    std::string url = urlFor(line, stored);
    if (!url.empty()) {
        streamUrl = url;
        return;
    }
    url = urlFor(line, "BD");
    // Only on a cellular network does "BD" come next. When it is used, it is also stored as the
    // quality for later rooms.
    if (isCellularNetwork && !url.empty()) {
        streamUrl = url;
        PlayManager::setLiveStreamType("BD");
        return;
    }
    if (defaultBitRate.empty()) return;
    // The room default is stored as the quality even when the line has no URL for it; streamUrl
    // then stays empty.
    streamUrl = urlFor(line, defaultBitRate);
    PlayManager::setLiveStreamType(defaultBitRate);
}

void QBModelLive::seedTreasureBox() {
    if (next_key == 0 || next_times == 0 || UserManager::getUid().empty()) return;
    base::Value stored = PlayManager::getLivingRoomBoxKey();
    const base::Value& storedTimes = base::member(stored, "next_times");
    // The stored state is replaced when nothing is stored, or when next_key is 1 and the new time
    // is shorter. For example, stored times 300 with next_key 1 and next_times 120 is replaced;
    // with next_key 2 it is kept.
    bool replace = storedTimes.is_null() ||
                   (next_key == 1 && static_cast<long long>(next_times) < base::intValue(storedTimes));
    if (!replace) return;
    base::Value state = base::Value::object();
    // Both values are stored as decimal text.
    state["next_key"] = base::format("%d", next_key);
    state["next_times"] = base::format("%d", next_times);
    PlayManager::setLivingRoomBoxKey(state);
}
