/*
 * Reads the room-detail reply into a NewLiveinfoModel. modelFields maps each JSON key to a member
 * of the same name, as text, a 64-bit integer or an array. setValueForKey records which declared
 * keys arrived as scalars. parsingJSonWithData fills the record from the reply's data object,
 * takes cid from the reply's top-level id, and checks the first stream line for a known quality.
 * streamURL then reads one URL out of streamList with bounds and type checks.
 */
#include "legacyroom/NewLiveinfoModel.h"


const ModelFields& NewLiveinfoModel::modelFields() const {
    // Built once on first use and shared by every record. The key strings must match the reply
    // exactly.
    static const ModelFields fields = [] {
        using M = NewLiveinfoModel;
        ModelFields f;
        f.text("id", &M::id)
            .text("cid", &M::cid)
            .text("channel", &M::channel)
            .text("gid", &M::gid)
            .text("eid", &M::eid)
            .text("tel", &M::tel)
            .text("username", &M::username)
            .text("content", &M::content)
            .text("stream", &M::stream)
            .text("videos", &M::videos)
            .text("ad_cnt", &M::ad_cnt)
            .text("views", &M::views)
            .text("status", &M::status)
            .text("is_live", &M::is_live)
            .text("stream_key", &M::stream_key)
            .text("user_img", &M::user_img)
            .text("gname", &M::gname)
            .text("head_img", &M::head_img)
            .text("img", &M::img)
            .int64("use_m3u8", &M::use_m3u8)
            .array("streamList", &M::streamList)
            .text("is_new", &M::is_new)
            .text("desrc_count", &M::desrc_count)
            .text("channel_uid", &M::channel_uid)
            .int64("poor", &M::poor)
            .text("ye", &M::ye)
            .text("next_times", &M::next_times)
            .int64("cdn_key", &M::cdn_key)
            .int64("is_desrc", &M::is_desrc)
            .text("credits_2_get_vip", &M::credits_2_get_vip)
            .int64("is_outLive", &M::is_outLive)
            .text("activity_img", &M::activity_img)
            .text("activity_url", &M::activity_url)
            .text("is_activity", &M::is_activity);
        return f;
    }();
    return fields;
}

void NewLiveinfoModel::setValueForKey(const std::string& key, const base::Value& value) {
    BaseModel::setValueForKey(key, value);
    // given_ marks only declared keys that came as a string, number or boolean. An array such as
    // streamList, or a null, is never marked, so has("streamList") stays false.
    if (modelFields().declares(key) && (value.is_string() || value.is_number() || value.is_boolean()))
        given_[key] = true;
}

std::shared_ptr<NewLiveinfoModel> NewLiveinfoModel::parsingJSonWithData(const base::Value& reply) {
    auto model = std::make_shared<NewLiveinfoModel>();
    // A reply that is not an object gives an empty record.
    if (!reply.is_object()) return model;
    auto data = reply.find("data");
    if (data != reply.end() && data->is_object()) model->setValuesForKeysWithDictionary(*data);
    auto id = reply.find("id");
    // A non-null top-level id replaces any cid from data, as text, and counts as given.
    if (id != reply.end() && !id->is_null()) {
        model->cid = base::describe(*id);
        model->given_["cid"] = true;
    }
    const auto& lines = model->streamList;
    if (lines.is_array() && !lines.empty() && lines[0].is_object()) {
        for (auto it = lines[0].begin(); it != lines[0].end(); ++it)
            if (it.key() == "SD" || it.key() == "HD" || it.key() == "BD") model->hasSHStream = true;
    }
    return model;
}

std::string NewLiveinfoModel::streamURL(long line, const std::string& key) const {
    if (line < 0 || !streamList.is_array() || size_t(line) >= streamList.size()) return {};
    const auto& l = streamList[size_t(line)];
    if (!l.is_object()) return {};
    auto it = l.find(key);
    // A key whose value is not a string also gives an empty string.
    if (it == l.end() || !it->is_string()) return {};
    return it->get<std::string>();
}
