#pragma once
// One room's chat connection: chat token over HTTP, gate lookup, connector login, pushes turned into
// room messages for the delegate, chat error texts, and chat lines sent over HTTP. Main thread only.
#include "PomeloClient.h"
#include "SocketMessageVO.h"
#include "SocketTokenProxy.h"
#include "SendMessageProxy.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The owner of a chat connection. Every operation is optional: the default bodies do nothing.
class SocketChatDelegate {
public:
    virtual ~SocketChatDelegate() = default;
    virtual void socketOnError(long long code, const std::string& error) {}
    virtual void socketOnChatMessage(std::shared_ptr<ChatMsgVO> message) {}
    virtual void socketOnGiftMessage(std::shared_ptr<GiftMsgVO> message) {}
    virtual void socketOnNewGiftMessage(std::shared_ptr<NewGifMsgVO> message) {}
    virtual void socketOnConnected() {}
    virtual void socketOnDisconnected(int32_t code, const std::string& reason) {}
    virtual void socketOnSendMessageSuccess(std::shared_ptr<ChatMsgVO> message) {}
};

constexpr const char* kDmIsConnectedKey = "dmIsConnected";
constexpr int32_t kSocketNeverReachedConnector = 50000;

class SocketChatModel : public PomeloDelegate,
                        public tokenDelegate,
                        public SendMessageDelegate,
                        public std::enable_shared_from_this<SocketChatModel> {
public:
    // The plain initialiser: no delegate, no room.
    static std::shared_ptr<SocketChatModel> create();
    static std::shared_ptr<SocketChatModel> initWithDelegate(std::weak_ptr<SocketChatDelegate> delegate);
    SocketChatModel();
    ~SocketChatModel() override;

    // Starts (or restarts) the connection to a room.
    void connect(const std::string& cid);
    // Posts a chat line; no room id means the room of the last connect().
    void sendMessage(const std::string& text, const std::optional<std::string>& cid = std::nullopt);
    // Closes the connection and removes dmIsConnected.
    void disconnect();
    // Drops the delegate, cancels the steps under way, then disconnect().
    void dispose();

    std::shared_ptr<SocketChatDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SocketChatDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<PomeloClient>& client() const { return client_; }
    const std::string& cid() const { return cid_; }
    const std::string& uid() const { return uid_; }
    bool loginOK() const { return loginOK_; }

    // Reports a chat error code with its text.
    void errorHandle(long long code);
    static std::string errorText(long long code);
    // Parses a JSON text into an object; logs "json解析失败：%@" and gives nothing otherwise.
    static std::optional<base::Value> dictionaryWithJsonString(const std::string& text);
    static void removeKeyDMIsConnected();

    // tokenDelegate
    void onTokenError(long long code) override;
    void onTokenSuccess(const TokenBackVO& token) override;
    // SendMessageDelegate
    void onMessageBack(const base::Value& reply) override;
    void onMessageError(long long code) override;
    // PomeloDelegate
    void pomeloDidReceivePush(PomeloClient& client, const PomeloMessage& message) override;
    void pomeloDidConnect(PomeloClient& client) override;
    void pomeloDidDisconnect(PomeloClient& client, const PomeloError& error) override;

private:
    void sendMessageToChannel(const std::string& text, const std::string& channel);
    void startGate(const std::string& host, long long port, const std::string& token, const std::string& uid);
    void connectorReply(const base::Value& reply, const std::string& token);
    void dispatchSystemNotice(const base::Value& msgContent);
    void deliverSystemLine(const std::string& line);

    std::weak_ptr<SocketChatDelegate> delegate_;
    std::shared_ptr<PomeloClient> client_;
    std::shared_ptr<SocketTokenProxy> tokenProxy_;
    std::shared_ptr<SendMessageProxy> messageProxy_;
    std::string cid_;
    std::string uid_;
    bool loginOK_ = false;
    bool loggedIn_ = false;  // this connection stored dmIsConnected
    uint64_t attempt_ = 0;  // a new connect() or dispose() retires the callbacks of the steps before it
};
