#pragma once
// Pull-to-refresh (header) and load-more (footer) controls attached to a list. The action runs on
// the run loop after refreshing begins (by a pull or by code) and the list stays refreshing until
// the owner ends it.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace kits {

enum class RefreshState { Idle, Pulling, Refreshing, WillRefresh, NoMoreData };

class RefreshControl : public ui::View {
public:
    explicit RefreshControl(std::function<void()> action);
    ~RefreshControl() override;

    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return state_ == RefreshState::Refreshing || state_ == RefreshState::WillRefresh; }
    RefreshState state() const { return state_; }
    void setRefreshingAction(std::function<void()> a) { action_ = std::move(a); }
    // How many times the action has run.
    int refreshCount() const { return count_; }
    ui::Label& stateLabel() { return *stateLabel_; }
    void describeDetails(std::string& out) const override;

protected:
    void setState(RefreshState s);
    virtual std::string textFor(RefreshState s) const = 0;

private:
    std::function<void()> action_;
    RefreshState state_ = RefreshState::Idle;
    int count_ = 0;
    std::shared_ptr<ui::Label> stateLabel_;
};

// A drag that pulls the content down past the header's height shows "release to refresh", and lifting the
// finger there begins refreshing, as a pull does.
class RefreshHeader : public RefreshControl, public ui::ScrollDragFollower {
public:
    static constexpr double kHeight = 54;
    explicit RefreshHeader(std::function<void()> action);
    // Attaches a header above `list`'s content (replacing one already there). A list that scrolls then bounces
    // vertically even when its content is short or empty, so that there is always something to pull.
    static std::shared_ptr<RefreshHeader> attach(ui::View& list, std::function<void()> action);
    static std::shared_ptr<RefreshHeader> of(const ui::View& list);

    bool isLastUpdatedTimeLabelHidden() const { return lastUpdatedHidden_; }
    void setLastUpdatedTimeLabelHidden(bool h);
    ui::Label& lastUpdatedTimeLabel() { return *timeLabel_; }
    // A user's pull past the threshold: begins refreshing unless already refreshing.
    bool pull();
    void endRefreshingAt(double unixTime);

    void scrollViewDidDrag(ui::ScrollView& list) override;
    void scrollViewDidEndDragging(ui::ScrollView& list) override;

protected:
    std::string textFor(RefreshState s) const override;

private:
    bool lastUpdatedHidden_ = false;
    std::shared_ptr<ui::Label> timeLabel_;
};

class RefreshFooter : public RefreshControl {
public:
    static constexpr double kHeight = 44;
    explicit RefreshFooter(std::function<void()> action);
    static std::shared_ptr<RefreshFooter> attach(ui::View& list, std::function<void()> action);
    static std::shared_ptr<RefreshFooter> of(const ui::View& list);

    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // A user's pull at the end of the list: only a shown, idle footer begins refreshing.
    bool pull();

protected:
    std::string textFor(RefreshState s) const override;
};

} // namespace kits
