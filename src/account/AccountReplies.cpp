/*
 * Helpers each account screen uses to read a reply's status and message and to toast on the key
 * window.
 */
#include "account/AccountReplies.h"

#include "app/ContentManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace account {

std::shared_ptr<ui::View> keyWindow() { return ui::Application::shared().keyWindow(); }

void toast(const std::optional<std::string>& text) { ContentManager::showHint(text, keyWindow()); }

std::optional<std::string> messageOf(const base::Value& reply) {
    const base::Value& m = base::member(reply, "message");
    // A null message gives no text, so toast then shows nothing.
    if (m.is_null()) return std::nullopt;
    return base::describe(m);
}

bool statusIsOne(const base::Value& reply) { return base::intValue(base::member(reply, "status")) == 1; }

} // namespace account
