/*
 * Fills the record from a reply's data through a table that maps keys to members by type: text,
 * 64-bit integer, flag and array. The table is built once and shared by every instance.
 */
#include "room/QBPlayerLiveViewModel.h"

std::shared_ptr<QBPlayerLiveViewModel> QBPlayerLiveViewModel::parsingJsonWithDictionary(const base::Value& reply) {
    auto model = std::make_shared<QBPlayerLiveViewModel>();
    const base::Value& data = base::member(reply, "data");
    model->setValuesForKeysWithDictionary(data);
    // Runs after the general fill, so data's id replaces any cid that data carried.
    ModelFields::assignText(model->cid, base::member(data, "id"));
    // Reset after the fill, so the streamList registered below never keeps what data sent.
    model->streamList = base::Value::array();
    return model;
}

const ModelFields& QBPlayerLiveViewModel::modelFields() const {
    using M = QBPlayerLiveViewModel;
    // A function-local static, built on first call and reused afterwards.
    static const ModelFields fields = [] {
        ModelFields f;
        for (auto [key, member] : std::initializer_list<std::pair<const char*, std::string M::*>>{
                 {"id", &M::id}, {"cid", &M::cid}, {"channel", &M::channel}, {"gid", &M::gid}, {"eid", &M::eid},
                 {"tel", &M::tel}, {"username", &M::username}, {"content", &M::content}, {"stream", &M::stream},
                 {"videos", &M::videos}, {"ad_cnt", &M::ad_cnt}, {"views", &M::views}, {"status", &M::status},
                 {"is_live", &M::is_live}, {"stream_key", &M::stream_key}, {"user_img", &M::user_img},
                 {"gname", &M::gname}, {"head_img", &M::head_img}, {"img", &M::img}, {"is_new", &M::is_new},
                 {"desrc_count", &M::desrc_count}, {"channel_uid", &M::channel_uid}, {"ye", &M::ye},
                 {"next_times", &M::next_times}, {"credits_2_get_vip", &M::credits_2_get_vip}})
            f.text(key, member);
        for (auto [key, member] : std::initializer_list<std::pair<const char*, long long M::*>>{
                 {"use_m3u8", &M::use_m3u8}, {"poor", &M::poor}, {"cdn_key", &M::cdn_key}, {"is_desrc", &M::is_desrc}})
            f.int64(key, member);
        f.flag("hasSHStream", &M::hasSHStream);
        f.array("streamList", &M::streamList);
        return f;
    }();
    return fields;
}
