#pragma once
// The view holding the comment lanes: lays them out over the comment area, picks a free lane at random
// and gives a lane without items in flight a random speed.
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QBDanmuChannel;
class QBDanmuVO;

class QBDanmuHolder : public ui::View {
public:
    // A uniformly random unsigned 32-bit number; tests install their own to fix lanes and speeds.
    using RandomSource = std::function<std::uint32_t()>;

    QBDanmuHolder();

    // Lays the lanes out over the area: one 40-point lane per whole 40 points of its height, from its top.
    // The lanes of the previous layout take no more comments and leave once their runs have ended.
    void initFrame(const ui::Rect& area);
    // Starts the comment in a free lane chosen at random; dropped when no lane is free.
    void addDanmu(const std::shared_ptr<QBDanmuVO>& vo);
    // No lane can take a comment (also when there are no lanes).
    bool isBusy() const;
    // A random integer in from..to.
    int getRandomNumber(int from, int to);

    const std::vector<std::shared_ptr<QBDanmuChannel>>& channelList() const { return channelList_; }
    int channelCount() const { return channelCount_; }

    void setRandomSource(RandomSource source) { random_ = std::move(source); }
    std::uint32_t nextRandom();

private:
    std::vector<std::shared_ptr<QBDanmuChannel>> channelList_;
    int channelCount_ = 0;
    RandomSource random_;
};
