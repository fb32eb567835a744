#pragma once
// One live room as the service describes it in /channels/channelDetail. Filling it also chooses the
// stream URL (CDN line, stored quality, network kind, room default) and seeds the stored treasure-box
// countdown of the signed-in user.
#include <string>

#include "platform/base/Value.h"
#include "service/BaseModel.h"

class QBModelLive : public BaseModel {
public:
    std::string cid;
    std::string channel;
    std::string channel_uid;  // JSON "uid"
    std::string content;
    std::string gid;
    std::string views;
    std::string is_live;
    std::string is_desrc;
    std::string desrc_count;
    std::string username;
    std::string headimg;
    std::string gname;
    std::string defaultBitRate;
    int cdn_key = 0;
    std::string cdn_count;
    base::Value streamList;  // array of lines: {"BD"|"SD"|"HD": url}
    std::string experience;
    int next_key = 0;
    int next_times = 0;
    std::string is_activity;
    std::string activity_url;
    std::string activity_img;
    // Chosen by getLiveStreamUrl; empty when no usable URL was found.
    std::string streamUrl;

    // Fills the record from the whole reply (its `data` object). Returns the record.
    QBModelLive& parseJsonWithDictionary(const base::Value& reply);
    // The stream choice over the CDN lines.
    void getLiveStreamUrl(const base::Value& lines);

protected:
    const ModelFields& modelFields() const override;

private:
    void seedTreasureBox();
};
