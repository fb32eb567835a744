#pragma once
// The application-wide toast.
#include <memory>
#include <optional>
#include <string>

namespace ui {
class View;
}

class ContentManager {
public:
    // A text-only hint for 1.0 s on the view (callers pass the key window); absent or empty text shows nothing.
    static void showHint(const std::optional<std::string>& hint, const std::shared_ptr<ui::View>& view);
    // Day of the month of today, as decimal text.
    static std::string getCurrentDay();
};
