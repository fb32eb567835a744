/*
 * Implements pull-to-refresh controls for a list. RefreshControl keeps a RefreshState and a label
 * whose text each subclass supplies, and beginRefreshing runs the action on the next pass of the
 * run loop. RefreshHeader sits at -kHeight above the content, turns to Pulling once the list is
 * dragged more than kHeight past its top, and starts refreshing on release. RefreshFooter sits at
 * the list's height, starts only from Idle, and has a NoMoreData state that blocks further loads
 * until resetNoMoreData. Each attach replaces any control of the same kind already on that list.
 */
#include "platform/kits/RefreshControl.h"

#include "platform/base/DateFormat.h"
#include "platform/base/RunLoop.h"

namespace kits {

RefreshControl::RefreshControl(std::function<void()> action) : action_(std::move(action)) {
    setBackgroundColor(ui::Color::clear());
    setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    stateLabel_ = ui::View::make<ui::Label>();
    stateLabel_->setFont(ui::Font::boldSystem(14));
    stateLabel_->setTextColor(ui::Color::rgb(90, 90, 90));
    stateLabel_->setTextAlignment(ui::TextAlignment::Center);
    stateLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addSubview(stateLabel_);
}

RefreshControl::~RefreshControl() { base::RunLoop::main().cancelAllPerforms(this); }

// Sets the label text again on every call, even when the state is unchanged.
void RefreshControl::setState(RefreshState s) {
    state_ = s;
    stateLabel_->setText(textFor(s));
}

void RefreshControl::beginRefreshing() {
    // A second begin while already refreshing queues no second action.
    if (isRefreshing()) return;
    setState(RefreshState::Refreshing);
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    // The action is deferred under the key "refresh", so an endRefreshing before it fires cancels
    // it. The weak lock skips a destroyed control, and the state check skips one that has left
    // Refreshing in the meantime.
    base::RunLoop::main().performAfterDelay(this, "refresh", 0, [this, weak] {
        auto keep = weak.lock();
        if (!keep || state_ != RefreshState::Refreshing) return;
        // count_ counts only actions that actually ran.
        ++count_;
        if (action_) action_();
    });
}

void RefreshControl::endRefreshing() {
    base::RunLoop::main().cancelPerform(this, "refresh");
    // A state other than Refreshing, such as NoMoreData or Pulling, is left as it is.
    if (isRefreshing()) setState(RefreshState::Idle);
}

void RefreshControl::describeDetails(std::string& out) const {
    // Indexed by the state's integer value, so this table must stay in the order of RefreshState.
    static const char* names[] = {"idle", "pulling", "refreshing", "willRefresh", "noMoreData"};
    out += std::string(" state=") + names[static_cast<int>(state_)];
}

RefreshHeader::RefreshHeader(std::function<void()> action) : RefreshControl(std::move(action)) {
    timeLabel_ = ui::View::make<ui::Label>();
    timeLabel_->setFont(ui::Font::boldSystem(12));
    timeLabel_->setTextColor(ui::Color::rgb(90, 90, 90));
    timeLabel_->setTextAlignment(ui::TextAlignment::Center);
    timeLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addSubview(timeLabel_);
    // Set here rather than in the base constructor because textFor is virtual: called during the
    // base constructor, it would not reach this class's text.
    setState(RefreshState::Idle);
    timeLabel_->setText("最后更新：无记录");
}

std::shared_ptr<RefreshHeader> RefreshHeader::of(const ui::View& list) {
    for (auto& v : list.subviews())
        if (auto h = std::dynamic_pointer_cast<RefreshHeader>(v)) return h;
    return nullptr;
}

std::shared_ptr<RefreshHeader> RefreshHeader::attach(ui::View& list, std::function<void()> action) {
    if (auto old = of(list)) old->removeFromSuperview();
    auto h = std::make_shared<RefreshHeader>(std::move(action));
    // Placed just above the content origin and spanning the list's width; the two labels split its
    // height in halves.
    h->setFrame(ui::Rect(0, -kHeight, list.width(), kHeight));
    h->stateLabel().setFrame(ui::Rect(0, 0, list.width(), kHeight / 2));
    h->timeLabel_->setFrame(ui::Rect(0, kHeight / 2, list.width(), kHeight / 2));
    list.addSubview(h);
    // Vertical bounce lets a list shorter than its frame still be dragged down to trigger a
    // refresh.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(&list)) scroll->setAlwaysBounceVertical(true);
    return h;
}

void RefreshHeader::scrollViewDidDrag(ui::ScrollView& list) {
    if (isRefreshing() || isHidden()) return;
    // Example: with a minimum offset y of 0, the header counts as pulled once the offset y goes
    // below -kHeight.
    const bool past = list.contentOffset().y < list.minimumContentOffset().y - kHeight;
    const RefreshState wanted = past ? RefreshState::Pulling : RefreshState::Idle;
    if (state() != wanted) setState(wanted);
}

void RefreshHeader::scrollViewDidEndDragging(ui::ScrollView&) {
    // Releasing while Pulling starts the refresh; if pull() refuses, the state returns to Idle.
    if (state() == RefreshState::Pulling && !pull()) setState(RefreshState::Idle);
}

void RefreshHeader::setLastUpdatedTimeLabelHidden(bool h) {
    lastUpdatedHidden_ = h;
    timeLabel_->setHidden(h);
    // The state label takes the full height when the time label is hidden, and the top half
    // otherwise.
    stateLabel().setFrame(ui::Rect(0, 0, width(), h ? kHeight : kHeight / 2));
}

bool RefreshHeader::pull() {
    // Unlike the footer, the header starts from any state except Refreshing, provided it is
    // visible.
    if (isRefreshing() || isHidden()) return false;
    beginRefreshing();
    return true;
}

void RefreshHeader::endRefreshingAt(double unixTime) {
    endRefreshing();
    // Formats the given Unix time as hours and minutes. The label is updated even if no refresh
    // was running.
    timeLabel_->setText("最后更新：" + base::formatDate(unixTime, "HH:mm"));
}

std::string RefreshHeader::textFor(RefreshState s) const {
    switch (s) {
    case RefreshState::Pulling: return "松开立即刷新";
    case RefreshState::Refreshing:
    case RefreshState::WillRefresh: return "正在刷新数据中...";
    default: return "下拉可以刷新";
    }
}

RefreshFooter::RefreshFooter(std::function<void()> action) : RefreshControl(std::move(action)) {
    setState(RefreshState::Idle);
}

std::shared_ptr<RefreshFooter> RefreshFooter::of(const ui::View& list) {
    for (auto& v : list.subviews())
        if (auto f = std::dynamic_pointer_cast<RefreshFooter>(v)) return f;
    return nullptr;
}

std::shared_ptr<RefreshFooter> RefreshFooter::attach(ui::View& list, std::function<void()> action) {
    if (auto old = of(list)) old->removeFromSuperview();
    auto f = std::make_shared<RefreshFooter>(std::move(action));
    // Placed at y = list.height, just below the list's frame, with the state label filling it.
    f->setFrame(ui::Rect(0, list.height(), list.width(), kHeight));
    f->stateLabel().setFrame(ui::Rect(0, 0, list.width(), kHeight));
    list.addSubview(f);
    return f;
}

void RefreshFooter::endRefreshingWithNoMoreData() {
    // Cancels a pending action and switches to NoMoreData from any state.
    base::RunLoop::main().cancelPerform(this, "refresh");
    setState(RefreshState::NoMoreData);
}

void RefreshFooter::resetNoMoreData() {
    if (state() == RefreshState::NoMoreData) setState(RefreshState::Idle);
}

bool RefreshFooter::pull() {
    // Only Idle can start a load, so NoMoreData, Pulling and Refreshing all refuse.
    if (isHidden() || state() != RefreshState::Idle) return false;
    beginRefreshing();
    return true;
}

std::string RefreshFooter::textFor(RefreshState s) const {
    switch (s) {
    case RefreshState::Refreshing:
    case RefreshState::WillRefresh: return "正在加载更多的数据...";
    case RefreshState::NoMoreData: return "已经全部加载完毕";
    default: return "点击或上拉加载更多";
    }
}

} // namespace kits
