/*
 * Runs comments across one lane and tells the holder when the lane can take another. addDamu
 * places an item just past the right edge and animates it to just past the left edge. It also arms
 * a one-shot timer that clears isBusy_ once the item has moved its own width plus the gap. The
 * animation's end hands the oldest item back to the pool, and a weak life token keeps both
 * callbacks from running after the lane is gone.
 */
#include "chat/QBDanmuChannel.h"

#include "chat/QBDanmuItem.h"
#include "platform/base/RunLoop.h"

QBDanmuChannel::QBDanmuChannel() { setBackgroundColor(ui::Color::clear()); }

QBDanmuChannel::~QBDanmuChannel() {
    if (freeTimer_) freeTimer_->invalidate();
}

// The item travels from x = laneWidth to x = -itemWidth: a lane of 375, an item of 125 and a speed
// of 200 give 500 / 200 = 2.5 s.
float QBDanmuChannel::runDuration(double laneWidth, double itemWidth, float speed) {
    return static_cast<float>((laneWidth + itemWidth) / double(speed));
}

// This is the time to move itemWidth + kFreeGap at the run's speed, written as a share of the run:
// 2.5 * 135 / 500 = 0.675 s for the example above.
double QBDanmuChannel::freeAgainDelay(float duration, double laneWidth, double itemWidth) {
    return double(duration) * (itemWidth + kFreeGap) / (laneWidth + itemWidth);
}

void QBDanmuChannel::addDamu(const std::shared_ptr<QBDanmuVO>& vo) {
    isBusy_ = true;
    auto item = getDanmuItem(vo);
    ui::Rect f = item->frame();
    double laneWidth = width();
    item->setFrame({laneWidth, f.y(), f.width(), f.height()});
    danmuItemList_.push_back(item);

    // A speed of 0 gives a zero-length run and a zero delay, so the lane frees at once.
    float duration = speed_ > 0 ? runDuration(laneWidth, f.width(), speed_) : 0.f;
    std::weak_ptr<void> alive = lifeToken();
    ui::View::animate(
        duration, 0, ui::AnimationOptionCurveLinear,
        [&] { item->setFrame({-f.width(), f.y(), f.width(), f.height()}); },
        [this, alive](bool) {
            if (!alive.expired()) animationDidStop();
        });

    // One free-again timer is pending per lane at most; the new item's timer replaces any older
    // one.
    if (freeTimer_) freeTimer_->invalidate();
    freeTimer_ = base::Timer::scheduled(freeAgainDelay(duration, laneWidth, f.width()), false,
                                        [this, alive](base::Timer&) {
                                            if (!alive.expired()) onItemOutOfBorder();
                                        });
}

std::shared_ptr<QBDanmuItem> QBDanmuChannel::getDanmuItem(const std::shared_ptr<QBDanmuVO>& vo) {
    if (!pool_.empty()) {
        auto item = pool_.front();
        pool_.pop_front();
        item->danmuItemStyle(vo);
        item->setHidden(false);
        return item;
    }
    auto item = std::make_shared<QBDanmuItem>(vo);
    addSubview(item);
    return item;
}

void QBDanmuChannel::giveBackItem(const std::shared_ptr<QBDanmuItem>& item) {
    pool_.push_back(item);
    item->setHidden(true);
    if (pool_.size() > kPoolLimit) {
        while (pool_.size() > kPoolKeep) {
            pool_.front()->removeFromSuperview();
            pool_.pop_front();
        }
    }
}

void QBDanmuChannel::animationDidStop() {
    // A lane's items share one speed, which is set only while none is in flight, and each starts
    // after the previous one has cleared the gap. Runs therefore end in start order, and the front
    // is the one that finished.
    if (danmuItemList_.empty()) return;
    auto item = danmuItemList_.front();
    danmuItemList_.pop_front();
    giveBackItem(item);
    leaveHolderIfDone();
}

void QBDanmuChannel::onItemOutOfBorder() {
    freeTimer_.reset();
    isBusy_ = false;
}

void QBDanmuChannel::retire() {
    retired_ = true;
    leaveHolderIfDone();
}

void QBDanmuChannel::leaveHolderIfDone() {
    // A retired lane leaves only after its last run; one still in a view is removed here, whether
    // retire or the last animation end comes later.
    if (!retired_ || !danmuItemList_.empty() || !superview()) return;
    auto keep = self();  // the holder may hold the last reference
    removeFromSuperview();
}
