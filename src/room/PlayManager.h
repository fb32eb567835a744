#pragma once
// The viewer's player and room settings across rooms and launches, in the user-defaults store.
// Class operations only. Setters flush the store; removers do not.
#include "platform/base/Value.h"

#include <string>

class PlayManager {
public:
    PlayManager() = delete;

    // Stream quality key "BD", "SD" or "HD"; null when absent.
    static base::Value getLiveStreamType();
    static void setLiveStreamType(const base::Value& type);
    static void removeLiveStreamType();

    // Software decoding; NO when absent.
    static bool getSoftDecoding();
    static void setSoftDecoding(bool soft);

    // Recently watched room ids, newest first, at most 20.
    static void addWatchingLivingRoomCid(const base::Value& cid);
    static base::Value getWatchingLivingRoomCids();  // array, or null when absent

    // Treasure-box state {next_key, next_times}; null when absent.
    static base::Value getLivingRoomBoxKey();
    static void setLivingRoomBoxKey(const base::Value& state);
    static void removeLivingRoomBoxKey();

    // Sleep-timer length in seconds; 0 when absent.
    static int getRegularSleep();
    static void setRegularSleep(int seconds);

    // Scrolling-comment area "0", "1" or "2"; null when absent.
    static base::Value getBarrageType();
    static void setBarrageType(const base::Value& type);

    // Scrolling comments on/off; NO when absent.
    static void setSwitch(bool on);
    static bool getSwitch();
    static void removeSwitch();

    // The CDN line picked in the stream chooser ("%d"); null when absent.
    static base::Value getRefreshStreamView();
    static void setRefreshStreamView(const base::Value& index);
    static void removeRefreshStreamView();

    static constexpr size_t kMaxWatchingRooms = 20;
};
