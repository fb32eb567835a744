#pragma once
// A bare chat client for the sample chat server: shows its chat, enter and leave pushes on labels and
// sends entries and chat lines typed into alerts. Nothing in the application creates it.
#include "PomeloClient.h"

#include <memory>
#include <string>

namespace ui { class AlertView; class Label; }

// The sample server's fixed address, ids and token (a setting, so no build carries it as a literal).
struct PomeloSampleSettings {
    std::string host = "127.0.0.1";
    int port = 3014;
    std::string channelId = "1";
    std::string userId = "1";
    std::string token = "sample-token";
};

class Pomelo : public PomeloDelegate, public std::enable_shared_from_this<Pomelo> {
public:
    static std::shared_ptr<Pomelo> create(PomeloSampleSettings settings = {});
    explicit Pomelo(PomeloSampleSettings settings);
    ~Pomelo() override;

    // Labels for the pushes; held weakly, a gone label just misses the text.
    std::weak_ptr<ui::Label> chatLabel;     // "<from> said to <target>"
    std::weak_ptr<ui::Label> contentLabel;  // the pushed chat text
    std::weak_ptr<ui::Label> userLabel;     // "user enter : ..." / "user leave : ..."
    std::weak_ptr<ui::Label> hostLabel;     // the shown host name, sent as `from`

    // Gate lookup, then login at the returned connector.
    void connect();
    void onQueryRequest();
    // Ask for a text in an alert, then send it.
    void onSendEntry();
    void onSendChat();

    const std::shared_ptr<PomeloClient>& client() const { return client_; }
    const PomeloSampleSettings& settings() const { return settings_; }

private:
    void registerListeners();
    base::Value userFields() const;
    std::shared_ptr<ui::AlertView> askText(const std::string& title, const std::string& button,
                                           std::function<void(const std::string&)> send);

    PomeloSampleSettings settings_;
    std::shared_ptr<PomeloClient> client_;
};
