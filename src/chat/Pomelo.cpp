/*
 * Drives a sample chat over PomeloClient. Build it with create, because listener registration uses
 * weak_from_this, which is empty inside the constructor. Server pushes ("onChat", "onAdd",
 * "onLeave") write into weakly held labels. connect goes from the gate lookup to the connector and
 * then logs in, and the send methods ask for text in an alert before making their requests. Every
 * callback holds the object weakly, so replies that arrive after it is destroyed are dropped.
 */
#include "Pomelo.h"

#include "platform/base/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kSampleRoom = "channel";

// A label that no longer exists is skipped.
void show(const std::weak_ptr<ui::Label>& label, const std::string& text) {
    if (auto l = label.lock()) l->setText(text);
}

// Strings come back as they are, null as empty text, and any other value as base::describe renders
// it.
std::string text(const base::Value& body, const char* key) {
    const base::Value& v = base::member(body, key);
    return v.is_string() ? v.get<std::string>() : (v.is_null() ? std::string() : base::describe(v));
}
} // namespace

std::shared_ptr<Pomelo> Pomelo::create(PomeloSampleSettings settings) {
    auto p = std::make_shared<Pomelo>(std::move(settings));
    p->client_->setDelegate(p);
    p->registerListeners();
    return p;
}

Pomelo::Pomelo(PomeloSampleSettings settings)
    : settings_(std::move(settings)), client_(PomeloClient::create({})) {}

// All of the client's listeners are removed on destruction.
Pomelo::~Pomelo() { client_->offAll(); }

void Pomelo::registerListeners() {
    std::weak_ptr<Pomelo> self = weak_from_this();
    client_->on("onChat", [self](const base::Value& body) {
        auto p = self.lock();
        if (!p) return;
        std::string target = text(body, "target");
        if (target == "*") target = "AllPeople";
        show(p->chatLabel, text(body, "from") + " said to " + target);
        show(p->contentLabel, text(body, "msg"));
    });
    client_->on("onAdd", [self](const base::Value& body) {
        if (auto p = self.lock()) show(p->userLabel, "user enter : " + text(body, "user"));
    });
    client_->on("onLeave", [self](const base::Value& body) {
        if (auto p = self.lock()) show(p->userLabel, "user leave : " + text(body, "user"));
    });
}

base::Value Pomelo::userFields() const {
    return {{"channelId", settings_.channelId}, {"userId", settings_.userId}};
}

void Pomelo::connect() {
    // Any existing connection is dropped first, so calling connect again starts over from the
    // gate.
    client_->disconnect();
    std::weak_ptr<Pomelo> self = weak_from_this();
    client_->connect(settings_.host, settings_.port, [self](const base::Value&) {
        auto p = self.lock();
        if (!p) return;
        base::Value params = p->userFields();
        params["log"] = "true";
        p->client_->request("gate.gateHandler.lookupConnector", params, [self](const base::Value& reply) {
            auto p = self.lock();
            // The gate lookup counts only a reply code of 0 as success.
            if (!p || base::intValue(base::member(reply, "code")) != 0) return;
            std::string host = text(reply, "host");
            // The port is read through its text form and kept only within 1..65535, so the int
            // cast cannot overflow. An empty host or an out-of-range port stops here.
            long long port = base::intValue(base::Value(text(reply, "port")));
            if (host.empty() || port <= 0 || port > 65535) {
                base::log("sample chat: gate gave no connector address");
                return;
            }
            // The gate connection is closed before the connector connection is opened.
            p->client_->disconnect();
            p->client_->connect(host, static_cast<int>(port), [self](const base::Value&) {
                auto p = self.lock();
                if (!p) return;
                base::Value login = p->userFields();
                // Only the login request carries the token, on top of the channel and user ids.
                login["token"] = p->settings_.token;
                p->client_->request("connector.connectorHandler.login", login, [](const base::Value& reply) {
                    base::log("sample chat login: " + base::describe(reply));
                });
            });
        });
    });
}

void Pomelo::onQueryRequest() {
    std::weak_ptr<Pomelo> self = weak_from_this();
    client_->request("gate.gateHandler.queryEntry", userFields(), [self](const base::Value& reply) {
        auto p = self.lock();
        // Here only code 200 counts as success, and the new connection opens with no callback, so
        // no login follows.
        if (!p || base::intValue(base::member(reply, "code")) != 200) return;
        std::string host = text(reply, "host");
        long long port = base::intValue(base::Value(text(reply, "port")));
        if (host.empty() || port <= 0 || port > 65535) return;
        p->client_->disconnect();
        p->client_->connect(host, static_cast<int>(port));
    });
}

std::shared_ptr<ui::AlertView> Pomelo::askText(const std::string& title, const std::string& button,
                                               std::function<void(const std::string&)> send) {
    auto alert = ui::AlertView::make(title, "", {}, button);
    auto field = std::make_shared<ui::TextField>();
    alert->addSubview(field);
    std::weak_ptr<ui::TextField> weakField = field;
    // The handler ignores which button was pressed and sends the field's text, which may be empty.
    alert->showWithHandler([weakField, send = std::move(send)](ui::AlertView&, long) {
        if (auto f = weakField.lock()) send(f->text());
    });
    return alert;
}

void Pomelo::onSendEntry() {
    std::weak_ptr<Pomelo> self = weak_from_this();
    askText("input name", "OK", [self](const std::string& name) {
        auto p = self.lock();
        if (!p) return;
        // Joins the fixed room under the typed name; the reply is only logged.
        p->client_->request("connector.entryHandler.enter", {{"username", name}, {"rid", kSampleRoom}},
                            [](const base::Value& reply) { base::log("sample chat enter: " + base::describe(reply)); });
    });
}

void Pomelo::onSendChat() {
    std::weak_ptr<Pomelo> self = weak_from_this();
    askText("chat content", "Send", [self](const std::string& content) {
        auto p = self.lock();
        if (!p) return;
        std::string from;
        // The sender name is the host label's text, or empty once that label is gone.
        if (auto l = p->hostLabel.lock()) from = l->text();
        p->client_->request("chat.chatHandler.send",
                            {{"content", content}, {"rid", kSampleRoom}, {"target", "*"}, {"from", from}},
                            [](const base::Value& reply) { base::log("sample chat send: " + base::describe(reply)); });
    });
}
