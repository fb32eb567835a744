#include "room/PlayManager.h"

#include "platform/base/UserDefaults.h"

namespace {

constexpr const char* kLiveStreamType = "kLiveStreamType";
constexpr const char* kSoftDecoding = "kSoftDecoding";
constexpr const char* kLivingRoomCids = "kLivingRoomCids";
constexpr const char* kLivingRoomBoxTime = "kLivingRoomBoxTime";
constexpr const char* kRegularSleep = "kRegularSleep";
constexpr const char* kBarrageType = "kBarrageType";
constexpr const char* kDMSwitchAction = "kDMSwitchAction";
constexpr const char* kRefreshStreamView = "kRefreshStreamView";

base::UserDefaults& defaults() { return base::UserDefaults::standard(); }

void store(const char* key, const base::Value& value) {
    defaults().setObject(value, key);
    defaults().synchronize();
}

} // namespace

base::Value PlayManager::getLiveStreamType() { return defaults().objectForKey(kLiveStreamType); }
void PlayManager::setLiveStreamType(const base::Value& type) { store(kLiveStreamType, type); }
void PlayManager::removeLiveStreamType() { defaults().removeObjectForKey(kLiveStreamType); }

bool PlayManager::getSoftDecoding() { return defaults().boolForKey(kSoftDecoding); }
void PlayManager::setSoftDecoding(bool soft) { store(kSoftDecoding, soft); }

void PlayManager::addWatchingLivingRoomCid(const base::Value& cid) {
    if (cid.is_null()) return;
    // Worked out from the stored list inside the store: settings that cannot be read yet would give an empty
    // list, and storing that with this room alone would replace the whole history.
    defaults().update([cid](base::Value& values) {
        const base::Value& stored = base::member(values, kLivingRoomCids);
        base::Value list = base::Value::array();
        list.push_back(cid);
        if (stored.is_array())
            for (const auto& item : stored)
                if (item != cid) list.push_back(item);
        while (list.size() > kMaxWatchingRooms) list.erase(list.size() - 1);
        values[kLivingRoomCids] = std::move(list);
    });
    defaults().synchronize();
}

base::Value PlayManager::getWatchingLivingRoomCids() { return defaults().objectForKey(kLivingRoomCids); }

base::Value PlayManager::getLivingRoomBoxKey() { return defaults().objectForKey(kLivingRoomBoxTime); }
void PlayManager::setLivingRoomBoxKey(const base::Value& state) { store(kLivingRoomBoxTime, state); }
void PlayManager::removeLivingRoomBoxKey() { defaults().removeObjectForKey(kLivingRoomBoxTime); }

int PlayManager::getRegularSleep() { return static_cast<int>(defaults().integerForKey(kRegularSleep)); }
void PlayManager::setRegularSleep(int seconds) { store(kRegularSleep, seconds); }

base::Value PlayManager::getBarrageType() { return defaults().objectForKey(kBarrageType); }
void PlayManager::setBarrageType(const base::Value& type) { store(kBarrageType, type); }

void PlayManager::setSwitch(bool on) { store(kDMSwitchAction, on); }
bool PlayManager::getSwitch() { return defaults().boolForKey(kDMSwitchAction); }
// Only a present key goes (here and for the CDN line): the store itself leaves an absent one alone, and keeps
// the removal for settings it could not read yet to say.
void PlayManager::removeSwitch() { defaults().removeObjectForKey(kDMSwitchAction); }

base::Value PlayManager::getRefreshStreamView() { return defaults().objectForKey(kRefreshStreamView); }
void PlayManager::setRefreshStreamView(const base::Value& index) { store(kRefreshStreamView, index); }
void PlayManager::removeRefreshStreamView() { defaults().removeObjectForKey(kRefreshStreamView); }
