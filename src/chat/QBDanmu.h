#pragma once
// The scrolling-comment feeder: a normal and a priority queue (the streamer's and the viewer's own
// lines) and a 0.05 s feed timer that hands one comment at a time to the lane holder when a lane is free.
// The owner calls dispose when it goes; the feeder never keeps itself alive.
#include <deque>
#include <memory>

namespace base { class Timer; }
class QBDanmuHolder;
class QBDanmuVO;

class QBDanmu {
public:
    static constexpr double kFeedPeriod = 0.05;
    static constexpr size_t maxStoryDanmu = 100;

    // init: empty queues, the holder, and the feed timer running.
    QBDanmu();
    ~QBDanmu();
    QBDanmu(const QBDanmu&) = delete;
    QBDanmu& operator=(const QBDanmu&) = delete;

    // Queues the comment; a queue that passes 100 comments is emptied.
    void addDanmu(const std::shared_ptr<QBDanmuVO>& vo);
    // Shows the holder.
    void open();
    // Empties both queues and hides the holder.
    void close();
    // Stops the feed timer and empties both queues; nothing is fed afterwards.
    void dispose();
    bool isDisposed() const;

    const std::shared_ptr<QBDanmuHolder>& danmuHolder() const { return danmuHolder_; }
    const std::deque<std::shared_ptr<QBDanmuVO>>& danmuList() const { return danmuList_; }
    const std::deque<std::shared_ptr<QBDanmuVO>>& SpecialDanmuList() const { return SpecialDanmuList_; }
    const std::shared_ptr<base::Timer>& monitorTimer() const { return monitorTimer_; }

    // One feed tick (the timer's action).
    void feed();

private:
    std::deque<std::shared_ptr<QBDanmuVO>> danmuList_;
    std::deque<std::shared_ptr<QBDanmuVO>> SpecialDanmuList_;
    std::shared_ptr<QBDanmuHolder> danmuHolder_;
    std::shared_ptr<base::Timer> monitorTimer_;
};
