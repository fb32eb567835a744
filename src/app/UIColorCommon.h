#pragma once
// Colours from text: "#rrggbb", "0xrrggbb" or "rrggbb", trimmed, any case; anything else is clear.
#include "platform/ui/Color.h"

#include <string>

class UIColorCommon {
public:
    static ui::Color colorWithHexString(const std::string& color, double alpha);
    static ui::Color colorWithHexString(const std::string& color) { return colorWithHexString(color, 1.0); }
};
