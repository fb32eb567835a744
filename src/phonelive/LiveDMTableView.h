#pragma once
// The streamer's chat list over the camera picture: its own chat connection to the streamer's room, one row
// per chat line, bean gift or paid gift (at most 65), a connection line in the header, and a reconnect every
// 10 s after an unexpected disconnect.
#include "chat/SocketChatModel.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

class LiveDMTableView : public ui::TableView,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public SocketChatDelegate {
public:
    static constexpr size_t kMaxRows = 65;
    static constexpr size_t kCutRows = 15;
    static constexpr double kReconnectInterval = 10.0;

    LiveDMTableView(const ui::Rect& frame, ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~LiveDMTableView() override;

    void connetSocketWithCid(const std::string& cid);
    void reconnect();
    // Ends the list's life: no timer, no connection, late disconnects ignored.
    void timeInvalied();
    // Sends a chat line to this list's room (the room argument is not used).
    void sendMessageWithContent(const std::string& content, const std::string& cid);

    // One message in: a row appended, the oldest 15 dropped above 65, reloaded and scrolled to the end.
    void appendMessage(const std::shared_ptr<SocketMessageVO>& message);

    std::shared_ptr<ui::Label> connectLabel;
    std::shared_ptr<SocketChatModel> socketModel;
    std::shared_ptr<base::Timer> reconnectTimer;
    bool notConnect = false;
    std::vector<std::shared_ptr<SocketMessageVO>>& messageArray() { return messageArray_; }
    const std::string& cid() const { return cid_; }

    // Table data source and delegate.
    using ui::TableView::cellForRowAtIndexPath;
    using ui::TableView::numberOfRowsInSection;
    int numberOfRowsInSection(ui::TableView& t, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;
    void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override;

    // SocketChatDelegate
    void socketOnConnected() override;
    void socketOnDisconnected(int32_t code, const std::string& reason) override;
    void socketOnError(long long code, const std::string& error) override;
    void socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) override;
    void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) override;
    void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) override;
    void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> message) override {}

private:
    void stopTimer();
    void reconnectNowAndEvery10s();
    std::vector<std::shared_ptr<SocketMessageVO>> messageArray_;
    std::string cid_;
};

// A plain container holding one streamer chat list that fills its bounds.
class OutLiveChatTableView : public ui::View {
public:
    explicit OutLiveChatTableView(const ui::Rect& frame);
    void layoutSubviews() override;
    std::shared_ptr<LiveDMTableView> tableView;
};
