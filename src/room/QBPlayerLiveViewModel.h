#pragma once
// A room-detail record of an older shape than QBModelLive. No screen builds it.
#include "room/QBPlayerLiveViewBaseModel.h"

#include <memory>
#include <string>

class QBPlayerLiveViewModel : public QBPlayerLiveViewBaseModel {
public:
    std::string id, cid, channel, gid, eid, tel, username, content, stream, videos, ad_cnt, views, status, is_live,
        stream_key, user_img, gname, head_img, img, is_new, desrc_count, channel_uid, ye, next_times,
        credits_2_get_vip;
    long long use_m3u8 = 0, poor = 0, cdn_key = 0, is_desrc = 0;
    bool hasSHStream = false;
    base::Value streamList = base::Value::array();

    // A new record filled from a reply's `data` object: every field named by a key of `data`, `cid`
    // from its `id`, and an empty stream list whatever `data` holds.
    static std::shared_ptr<QBPlayerLiveViewModel> parsingJsonWithDictionary(const base::Value& reply);

protected:
    const ModelFields& modelFields() const override;
};
