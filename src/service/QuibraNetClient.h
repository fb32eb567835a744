#pragma once
// The application's one HTTP session with the service: signs every request's query, sends GETs and
// multipart POSTs, reads the JSON reply and hands the outcome to the completion on the main loop,
// always on a later turn, in the order exchanges finish. It never reads the reply envelope.
#include "platform/base/Value.h"
#include "platform/net/HttpSession.h"
#include "service/JSONResponseSerializerWithData.h"
#include "service/QBNetError.h"

#include <functional>
#include <optional>
#include <string>

// The parsed reply (null when none) and the error (none on success, and none either when the
// refused reply's body was the text "null").
using QBHttpCompletion = std::function<void(const base::Value& result, const std::optional<QBNetError>& error)>;

class QuibraNetClient {
public:
    using Task = net::HttpSession::TaskId;

    static QuibraNetClient& sharedClient();

    // url: an endpoint URL ending in "?"; params are signed into the query.
    Task getJSON(const std::string& url, const base::Value& params, QBHttpCompletion completion);
    // query (null: only time and token) is signed; form fields travel unsigned in a multipart body.
    Task postJSON(const std::string& url, const base::Value& query, const base::Value& form,
                  QBHttpCompletion completion);

    // A URL for a path relative to the user-defaults key "API".
    static std::string getFullUrl(const std::string& path);

    const std::string& baseURL() const { return baseURL_; }
    net::HttpSession& session() { return *session_; }
    const JSONResponseSerializerWithData& responseSerializer() const { return serializer_; }

    // The "secretURL" log text: credentials, passwords and SMS codes (base::isCredentialParameter)
    // replaced by "***".
    static std::string maskedURL(const std::string& url);

    // Tests: send through another session (nullptr: the shared one).
    void setSession(net::HttpSession* session);

private:
    QuibraNetClient();
    void deliver(const net::HttpResponse& response, const QBHttpCompletion& completion) const;

    std::string baseURL_;
    net::HttpSession* session_;
    JSONResponseSerializerWithData serializer_;
};
