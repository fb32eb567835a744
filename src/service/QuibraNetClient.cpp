/*
 * Carries a request from a built parameter dictionary to its completion. getJSON or postJSON signs
 * the parameters into the URL through HttpEncryptHelper, logs the URL with credential values
 * masked and hands it to the HttpSession. Each session reply goes through deliver, which turns a
 * failure with no reply into a transport error and passes anything else to the JSON serializer. It
 * then calls the completion with either a result or an error.
 */
#include "service/QuibraNetClient.h"

#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/base/UserDefaults.h"
#include "service/HttpConstant.h"
#include "service/HttpEncryptHelper.h"

#include <utility>
#include <vector>

QuibraNetClient& QuibraNetClient::sharedClient() {
    static QuibraNetClient client;  // thread-safe, once
    return client;
}

QuibraNetClient::QuibraNetClient() : baseURL_(HttpConstant::baseURL()), session_(&net::HttpSession::shared()) {}

void QuibraNetClient::setSession(net::HttpSession* session) {
    // A null session restores the shared one, so session_ is never null.
    session_ = session ? session : &net::HttpSession::shared();
}

std::string QuibraNetClient::maskedURL(const std::string& url) {
    size_t q = url.find('?');
    if (q == std::string::npos) return url;
    std::string out = url.substr(0, q + 1);
    size_t pos = q + 1;
    // The <= bound lets a trailing & produce a final empty item, so "p?a=1&" comes back as
    // "p?a=1&".
    while (pos <= url.size()) {
        size_t amp = url.find('&', pos);
        if (amp == std::string::npos) amp = url.size();
        std::string item = url.substr(pos, amp - pos);
        size_t eq = item.find('=');
        // Only items that contain = and have a credential key are masked, to key=***. Other items,
        // and items without =, pass through unchanged.
        if (eq != std::string::npos && base::isCredentialParameter(item.substr(0, eq))) item = item.substr(0, eq + 1) + "***";
        out += item;
        if (amp == url.size()) break;
        out += '&';
        pos = amp + 1;
    }
    return out;
}

void QuibraNetClient::deliver(const net::HttpResponse& response, const QBHttpCompletion& completion) const {
    std::optional<QBNetError> error;
    base::Value result;
    // A reply with a status is still read even if an error is also set, so the serializer reports
    // on its status or body.
    if (response.error && response.status == 0) {
        // No reply at all: connection refused, time-out, cancelled...
        QBNetError e;
        e.domain = kQBNetErrorDomainTransport;
        e.code = response.error->code;
        e.userInfo["NSLocalizedDescription"] = response.error->message;
        error = std::move(e);
    } else {
        result = serializer_.responseObjectForResponse(response, &error);
    }
    if (error) {
        // The result is cleared on any error, so the completion never receives both.
        result = base::Value();
        const base::Value& body = error->bodyText();
        // A refused reply whose body is exactly the text null counts as success, giving a null
        // result and no error.
        if (body.is_string() && body.get_ref<const std::string&>() == "null") error.reset();
    }
    // The session already calls here on the main loop, on a later turn, in arrival order.
    if (completion) completion(result, error);
}

QuibraNetClient::Task QuibraNetClient::getJSON(const std::string& url, const base::Value& params,
                                               QBHttpCompletion completion) {
    std::string signedURL = HttpEncryptHelper::getEncryptedURL(url, params);
    base::log("secretURL:\n" + maskedURL(signedURL));
    // Capturing this relies on the client outliving the request; the shared instance is a
    // function-local static.
    return session_->get(signedURL, [this, completion = std::move(completion)](const net::HttpResponse& r) {
        deliver(r, completion);
    });
}

QuibraNetClient::Task QuibraNetClient::postJSON(const std::string& url, const base::Value& query,
                                                const base::Value& form, QBHttpCompletion completion) {
    // A query that is not an object, such as the V() that posts pass, is signed as an empty
    // dictionary.
    std::string signedURL = HttpEncryptHelper::getEncryptedURL(url, query.is_object() ? query : base::Value::object());
    base::log("secretURL:\n" + maskedURL(signedURL));
    std::vector<std::pair<std::string, std::string>> fields;
    if (form.is_object())
        for (auto it = form.begin(); it != form.end(); ++it)
            fields.emplace_back(it.key(), HttpEncryptHelper::textForm(it.value()));
    return session_->postMultipart(signedURL, fields, {},
                                   [this, completion = std::move(completion)](const net::HttpResponse& r) {
                                       deliver(r, completion);
                                   });
}

std::string QuibraNetClient::getFullUrl(const std::string& path) {
    // The base is read from the "API" user default on each call.
    std::string base = base::UserDefaults::standard().stringForKey("API");
    std::string encoded;
    // Keep the path's separators; encode the rest.
    size_t pos = 0;
    // Each slash-separated segment is encoded on its own, so "x/y/" keeps both slashes and ends
    // with an empty segment; an empty path gives one empty segment.
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        encoded += base::percentEncode(path.substr(pos, slash - pos));
        if (slash == path.size()) break;
        encoded += '/';
        pos = slash + 1;
    }
    return base::joinUrl(base, encoded);
}
