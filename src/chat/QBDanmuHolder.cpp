/*
 * Owns the lanes and hands each comment to one that is not busy. initFrame replaces the lanes and
 * lets the old ones finish through retire. addDanmu picks uniformly among the free lanes and gives
 * a speed only to a lane with nothing in flight, so every item in one lane moves alike.
 */
#include "chat/QBDanmuHolder.h"

#include "chat/QBDanmuChannel.h"

#include <random>

QBDanmuHolder::QBDanmuHolder() { setBackgroundColor(ui::Color::clear()); }

std::uint32_t QBDanmuHolder::nextRandom() {
    if (random_) return random_();
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<std::uint32_t>(engine());
}

int QBDanmuHolder::getRandomNumber(int from, int to) {
    // The range is inclusive: for 2..6, a random value of 7 gives 7 % 5 = 2 and so 4, which
    // addDanmu turns into a speed of 160.
    return from + int(nextRandom() % std::uint32_t(to - from + 1));
}

void QBDanmuHolder::initFrame(const ui::Rect& area) {
    for (const auto& lane : channelList_) lane->retire();
    channelList_.clear();
    // The height is truncated to whole lanes: 130 points gives 3 lanes, at y, y + 40 and y + 80.
    channelCount_ = int(static_cast<float>(area.height())) / int(QBDanmuChannel::kHeight);
    if (channelCount_ < 0) channelCount_ = 0;
    for (int i = 0; i < channelCount_; ++i) {
        auto lane = std::make_shared<QBDanmuChannel>();
        lane->setFrame({0, area.y() + QBDanmuChannel::kHeight * i, area.width(), QBDanmuChannel::kHeight});
        addSubview(lane);
        channelList_.push_back(lane);
    }
}

bool QBDanmuHolder::isBusy() const {
    for (const auto& lane : channelList_)
        if (!lane->isBusy()) return false;
    return true;
}

void QBDanmuHolder::addDanmu(const std::shared_ptr<QBDanmuVO>& vo) {
    std::vector<QBDanmuChannel*> free;
    for (const auto& lane : channelList_)
        if (!lane->isBusy()) free.push_back(lane.get());
    if (free.empty()) return;
    QBDanmuChannel* lane = free[nextRandom() % free.size()];
    if (lane->danmuItemList().empty()) lane->setSpeed(float(getRandomNumber(2, 6) * 40));
    lane->addDamu(vo);
}
