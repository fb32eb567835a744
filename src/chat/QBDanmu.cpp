#include "chat/QBDanmu.h"

#include "chat/QBDanmuHolder.h"
#include "chat/QBDanmuVO.h"
#include "platform/base/RunLoop.h"

QBDanmu::QBDanmu() : danmuHolder_(std::make_shared<QBDanmuHolder>()) {
    // The timer refers to the feeder only while the feeder lives: the destructor stops it.
    monitorTimer_ = base::Timer::scheduled(kFeedPeriod, true, [this](base::Timer&) { feed(); });
}

QBDanmu::~QBDanmu() { dispose(); }

void QBDanmu::addDanmu(const std::shared_ptr<QBDanmuVO>& vo) {
    if (!vo) return;
    auto& queue = vo->isMyself || vo->isAnthor ? SpecialDanmuList_ : danmuList_;
    queue.push_back(vo);
    if (danmuList_.size() > maxStoryDanmu) danmuList_.clear();
    // Without free lanes the priority queue would grow without end: it takes the same limit.
    if (SpecialDanmuList_.size() > maxStoryDanmu) SpecialDanmuList_.clear();
}

void QBDanmu::open() { danmuHolder_->setHidden(false); }

void QBDanmu::close() {
    danmuList_.clear();
    SpecialDanmuList_.clear();
    danmuHolder_->setHidden(true);
}

void QBDanmu::dispose() {
    if (monitorTimer_) monitorTimer_->invalidate();
    monitorTimer_.reset();
    danmuList_.clear();
    SpecialDanmuList_.clear();
}

bool QBDanmu::isDisposed() const { return !monitorTimer_; }

void QBDanmu::feed() {
    if (danmuList_.empty() && SpecialDanmuList_.empty()) return;
    if (danmuHolder_->isBusy()) return;
    auto& queue = SpecialDanmuList_.empty() ? danmuList_ : SpecialDanmuList_;
    auto vo = queue.front();
    queue.pop_front();
    danmuHolder_->addDanmu(vo);
}
