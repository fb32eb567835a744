#pragma once
// Chat endpoints of the service double: /user/getToken hands out the chat peer's gate address and
// a token the peer accepts; /user/sendmsg pushes accepted lines into the room through the peer.
// The peer's control port comes from setChatPeer() or QUIBRA_CHAT_CONTROL ("host:port" or a port).
#include "platform/base/Value.h"

#include <optional>
#include <string>

namespace sandbox {

void setChatPeer(const std::string& host, int controlPort);
// Posts a control request to the chat peer; nullopt when no peer is set or it does not answer.
std::optional<base::Value> callPeer(const std::string& path, const base::Value& body);
// Tests: answer the next token requests with this body as is (nullopt: the normal answer).
void setTokenReplyOverride(std::optional<std::string> body);
// Tests: answer the next sends with this reply (nullopt: the normal answer).
void setSendReplyOverride(std::optional<base::Value> reply);

} // namespace sandbox
