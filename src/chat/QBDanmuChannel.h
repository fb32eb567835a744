#pragma once
// One comment lane: runs its comments right to left at one speed, is free again once the newest has
// cleared the right edge by 10 points, and keeps finished items in a pool for reuse.
#include "platform/ui/View.h"

#include <deque>
#include <memory>

namespace base { class Timer; }
class QBDanmuItem;
class QBDanmuVO;

class QBDanmuChannel : public ui::View {
public:
    static constexpr double kHeight = 40;
    static constexpr double kFreeGap = 10;
    static constexpr size_t kPoolLimit = 30;  // trimmed when it holds more
    static constexpr size_t kPoolKeep = 20;   // ... down to this many

    QBDanmuChannel();
    ~QBDanmuChannel() override;

    // Starts the comment in this lane (the holder has chosen the lane and its speed).
    void addDamu(const std::shared_ptr<QBDanmuVO>& vo);

    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    bool isBusy() const { return isBusy_; }
    void setIsBusy(bool b) { isBusy_ = b; }
    const std::deque<std::shared_ptr<QBDanmuItem>>& danmuItemList() const { return danmuItemList_; }
    const std::deque<std::shared_ptr<QBDanmuItem>>& pool() const { return pool_; }

    // A pooled item restyled for the comment, or a new one added to the lane.
    std::shared_ptr<QBDanmuItem> getDanmuItem(const std::shared_ptr<QBDanmuVO>& vo);
    // Back to the pool, hidden; the pool is trimmed from its oldest end when it passes its limit.
    void giveBackItem(const std::shared_ptr<QBDanmuItem>& item);
    // The end of the oldest item's run.
    void animationDidStop();
    // The newest item has cleared the right edge by the free gap.
    void onItemOutOfBorder();

    // A lane dropped by a new layout: it takes no new items and leaves its holder after its last run.
    void retire();
    bool isRetired() const { return retired_; }

    // Run length and free-again delay of an item of `itemWidth` in a lane of `laneWidth` at `speed`.
    static float runDuration(double laneWidth, double itemWidth, float speed);
    static double freeAgainDelay(float duration, double laneWidth, double itemWidth);

private:
    void leaveHolderIfDone();

    float speed_ = 0;
    bool isBusy_ = false;
    bool retired_ = false;
    std::deque<std::shared_ptr<QBDanmuItem>> danmuItemList_;
    std::deque<std::shared_ptr<QBDanmuItem>> pool_;
    std::shared_ptr<base::Timer> freeTimer_;
};
