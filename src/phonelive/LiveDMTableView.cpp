/*
 * Shows the streamer's chat as a table that is its own data source, delegate and chat-socket
 * delegate. Socket callbacks append messages to messageArray_, which feeds the row count, the
 * cells and the heights; each append reloads and scrolls to the end. Disconnect and error
 * callbacks drive a single repeating reconnect timer that a successful connect stops. timeInvalied
 * turns all later retries off through notConnect. OutLiveChatTableView only wraps one list and
 * keeps it sized to its bounds.
 */
#include "phonelive/LiveDMTableView.h"

#include "phonelive/LiveDMTableCell.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"

LiveDMTableView::LiveDMTableView(const ui::Rect& frame, ui::TableViewStyle style) : ui::TableView(frame, style) {
    // The casts pick this object's data-source and delegate bases, since it derives from several
    // interfaces.
    setDataSource(static_cast<ui::TableViewDataSource*>(this));
    setDelegate(static_cast<ui::TableViewDelegate*>(this));
    setBackgroundColor(ui::Color{0, 0, 0, 0.2});
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    layer().cornerRadius = 3;
    // Clipping makes the 3-point corner radius cut the rows as well.
    setClipsToBounds(true);
    setShowsVerticalScrollIndicator(false);

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, frame.width(), 30});
    connectLabel = std::make_shared<ui::Label>(ui::Rect{4, 0, frame.width() - 8, 30});
    connectLabel->setTextAlignment(ui::TextAlignment::Left);
    connectLabel->setTextColor(ui::Color{255, 0, 0, 1});
    connectLabel->setFont(ui::Font::boldSystem(15));
    connectLabel->setShadowColor(ui::Color::black());
    connectLabel->setShadowOffset({1, 1});
    connectLabel->setText("正在连接聊天服务器....");
    header->addSubview(connectLabel);
    setTableHeaderView(header);

    // The connection holds the list weakly through the list's own life token.
    std::shared_ptr<SocketChatDelegate> self(std::static_pointer_cast<void>(lifeToken().lock()),
                                             static_cast<SocketChatDelegate*>(this));
    socketModel = SocketChatModel::initWithDelegate(self);
}

LiveDMTableView::~LiveDMTableView() {
    stopTimer();
    if (socketModel) socketModel->dispose();
}

void LiveDMTableView::connetSocketWithCid(const std::string& cid) {
    // reconnect and sendMessageWithContent reuse this stored room, so this must run before them.
    cid_ = cid;
    socketModel->connect(cid_);
}

void LiveDMTableView::reconnect() { socketModel->connect(cid_); }

void LiveDMTableView::timeInvalied() {
    stopTimer();
    socketModel->dispose();
    // This flag makes disconnect and error callbacks that still arrive start no new timer.
    notConnect = true;
}

void LiveDMTableView::sendMessageWithContent(const std::string& content, const std::string&) {
    socketModel->sendMessage(content, cid_);
}

void LiveDMTableView::stopTimer() {
    // The timer is invalidated before it is released, so a scheduled tick cannot still fire.
    if (reconnectTimer) reconnectTimer->invalidate();
    reconnectTimer.reset();
}

void LiveDMTableView::reconnectNowAndEvery10s() {
    // Stopping first keeps at most one repeating timer. The connect happens at once, then again on
    // each 10 s tick.
    stopTimer();
    reconnect();
    // The weak handle stops the timer from keeping the list alive, and a tick after the list is
    // gone does nothing.
    ui::Weak<LiveDMTableView> weak(this);
    reconnectTimer = base::Timer::scheduled(kReconnectInterval, true, [weak](base::Timer&) {
        if (auto list = weak.get()) {
            list->connectLabel->setText("连接聊天服务器....");
            list->reconnect();
        }
    });
}

void LiveDMTableView::socketOnConnected() {
    // This ends the retries started by a disconnect or an error.
    stopTimer();
    connectLabel->setText("弹幕连接成功...");
}

void LiveDMTableView::socketOnDisconnected(int32_t code, const std::string&) {
    // A disconnect with the never-reached-connector code, or one after timeInvalied, starts no
    // retry.
    if (code == kSocketNeverReachedConnector || notConnect) return;
    reconnectNowAndEvery10s();
}

// A failed step (a token refused, a gate or login error) is treated like an unexpected disconnect, so the
// streamer does not stay without chat for the rest of the live. While a reconnect timer runs, its next tick
// is the retry: a step that keeps failing at once must not turn into a loop of immediate reconnects.
void LiveDMTableView::socketOnError(long long, const std::string&) {
    if (notConnect || (reconnectTimer && reconnectTimer->isValid())) return;
    reconnectNowAndEvery10s();
}

void LiveDMTableView::socketOnChatMessage(std::shared_ptr<ChatMsgVO> m) {
    base::log(base::format("户外直播间：《聊天》消息:(%@_%@)%@ %@ ", m->fan_name, m->fan_lv, m->username, m->content));
    appendMessage(m);
}

void LiveDMTableView::socketOnGiftMessage(std::shared_ptr<GiftMsgVO> m) {
    base::log(base::format("户外直播间：《送豆》消息:(%@_%@)%@ %@ ", m->fan_name, m->fan_lv, m->username, m->content));
    appendMessage(m);
}

void LiveDMTableView::socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> m) { appendMessage(m); }

void LiveDMTableView::appendMessage(const std::shared_ptr<SocketMessageVO>& message) {
    if (!message) return;
    messageArray_.push_back(message);
    // At 66 rows the oldest 15 are dropped, leaving 51, so the array never holds more than 65
    // after a call.
    if (messageArray_.size() > kMaxRows) messageArray_.erase(messageArray_.begin(), messageArray_.begin() + kCutRows);
    reloadData();
    // The message just pushed guarantees at least one row, so the last index is never negative.
    scrollToRowAtIndexPath({0, int(messageArray_.size()) - 1}, ui::TableViewScrollPosition::Bottom, false);
}

int LiveDMTableView::numberOfRowsInSection(ui::TableView&, int) { return int(messageArray_.size()); }

std::shared_ptr<ui::TableViewCell> LiveDMTableView::cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    auto cell = LiveDMTableCell::liveDMTableCellWithTableView(t);
    // A row outside the array returns the dequeued cell unchanged.
    if (size_t(ip.row) < messageArray_.size()) cell->getLiveTableWithSocketMessageVO(*messageArray_[size_t(ip.row)]);
    return cell;
}

std::optional<double> LiveDMTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    // Rows beyond the array get zero height.
    if (size_t(ip.row) >= messageArray_.size()) return 0.0;
    return LiveDMTableCell::rowHeight(*messageArray_[size_t(ip.row)]);
}

void LiveDMTableView::didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) {
    // The row is deselected at once, so a tap leaves no highlight.
    t.deselectRowAtIndexPath(ip, true);
}

OutLiveChatTableView::OutLiveChatTableView(const ui::Rect& frame) : ui::View(frame) {
    tableView = std::make_shared<LiveDMTableView>(bounds(), ui::TableViewStyle::Plain);
    tableView->setBackgroundColor(ui::Color::clear());
    addSubview(tableView);
}

void OutLiveChatTableView::layoutSubviews() {
    ui::View::layoutSubviews();
    // This keeps the list filling the container after every resize.
    tableView->setFrame(bounds());
}
