#pragma once
// A hand-built multipart POST over a plain URL connection: the query is signed, the form travels in
// the body, and the target hears the reply as it arrives.
#include "platform/base/Value.h"
#include "platform/net/URLConnection.h"

#include <memory>
#include <string>

class HttpPostHelper {
public:
    static constexpr const char* kBoundary = "AaB03x";

    // url: an endpoint address ending in "?"; queryParams are signed into the query (anything but an
    // object signs no parameters); postParams (an object) become the form parts, "pic" left out.
    // Returns the started connection (it keeps itself alive while loading).
    static std::shared_ptr<net::URLConnection> post(const std::string& url, const base::Value& queryParams,
                                                    const base::Value& postParams,
                                                    std::weak_ptr<net::URLConnectionDelegate> target,
                                                    net::HttpSession& session = net::HttpSession::shared());

    // The body for the form parameters, in their key order.
    static std::string multipartBody(const base::Value& postParams);
};
