#pragma once
// The room record of the earlier room screens: the room-detail reply's `data`, the room id taken from the
// reply's top level, and whether the first stream line offers a known quality.
#include "platform/base/Value.h"
#include "service/BaseModel.h"

#include <memory>
#include <string>

class NewLiveinfoModel : public BaseModel {
public:
    // A new record, never none; a reply without `data` gives an empty one.
    static std::shared_ptr<NewLiveinfoModel> parsingJSonWithData(const base::Value& reply);

    bool hasSHStream = false;
    std::string id;
    std::string cid;
    std::string channel;
    std::string gid;
    std::string eid;
    std::string tel;
    std::string username;
    std::string content;
    std::string stream;
    std::string videos;
    std::string ad_cnt;
    std::string views;
    std::string status;
    std::string is_live;
    std::string stream_key;
    std::string user_img;
    std::string gname;
    std::string head_img;
    std::string img;
    long long use_m3u8 = 0;
    base::Value streamList = base::Value::array();  // element n: line n, quality key -> URL
    std::string is_new;
    std::string desrc_count;
    std::string channel_uid;
    long long poor = 0;
    std::string ye;
    std::string next_times;
    long long cdn_key = 0;
    long long is_desrc = 0;
    std::string credits_2_get_vip;
    long long is_outLive = 0;
    std::string activity_img;
    std::string activity_url;
    std::string is_activity;

    // Which fields the reply gave (a field of a record is "a text" only when it came as one).
    bool has(const std::string& key) const { return given_.contains(key); }
    void setValueForKey(const std::string& key, const base::Value& value) override;

    // Line `line`'s URL for a quality key; empty when the line or the key is missing.
    std::string streamURL(long line, const std::string& key) const;
    size_t lineCount() const { return streamList.is_array() ? streamList.size() : 0; }

protected:
    const ModelFields& modelFields() const override;

private:
    base::Value given_ = base::Value::object();
};
