#pragma once
// What every account screen does with a reply: read its status and message, toast on the key window.
#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class View;
}

namespace account {

std::shared_ptr<ui::View> keyWindow();
// The application toast on the key window; nothing for an absent or empty text.
void toast(const std::optional<std::string>& text);
// The reply's `message` as it prints, absent when the reply has none.
std::optional<std::string> messageOf(const base::Value& reply);
// `status` read as an integer is 1 (the number and the text both count).
bool statusIsOne(const base::Value& reply);
// No transport error and `status` 1.
template <class E>
bool succeeded(const base::Value& reply, const E& error) {
    return !error && statusIsOne(reply);
}

} // namespace account
