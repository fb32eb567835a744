/*
 * Sends a multipart form POST. The query parameters are signed with HttpEncryptHelper into the
 * address, and the form body is built from the post parameters with the fixed boundary. Content
 * type and length headers are set before the connection starts through the given session.
 */
#include "service/HttpPostHelper.h"

#include "service/HttpEncryptHelper.h"

std::string HttpPostHelper::multipartBody(const base::Value& postParams) {
    const std::string boundaryLine = std::string("--") + kBoundary;
    std::string body;
    if (postParams.is_object()) {
        for (auto it = postParams.begin(); it != postParams.end(); ++it) {
            // The picture never goes in the form.
            if (it.key() == "pic") continue;
            body += boundaryLine + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + it.key() + "\"\r\n\r\n";
            // Example: {"a":"1"} gives "--AaB03x\r\nContent-Disposition: form-data;
            // name=\"a\"\r\n\r\n1\r\n" and then the closing "\r\n--AaB03x--".
            body += HttpEncryptHelper::textForm(it.value()) + "\r\n";
        }
    }
    // Written even when there are no parts, so an empty form is "\r\n--AaB03x--".
    body += "\r\n" + boundaryLine + "--";
    return body;
}

std::shared_ptr<net::URLConnection> HttpPostHelper::post(const std::string& url, const base::Value& queryParams,
                                                         const base::Value& postParams,
                                                         std::weak_ptr<net::URLConnectionDelegate> target,
                                                         net::HttpSession& session) {
    std::string signedURL =
        HttpEncryptHelper::getEncryptedURL(url, queryParams.is_object() ? queryParams : base::Value::object());
    net::HttpSession::Request request;
    request.method = "POST";
    request.body = multipartBody(postParams);
    request.headers = {{"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary},
                       {"Content-Length", std::to_string(request.body.size())}};
    return net::URLConnection::connectionWithRequest(signedURL, std::move(request), std::move(target), true, session);
}
