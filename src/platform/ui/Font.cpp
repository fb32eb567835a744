/*
 * Builds named fonts, inferring bold when the name contains "Bold" or "bold", and describes a font
 * as an optional "bold " prefix plus its size.
 */
#include "platform/ui/Font.h"

#include <cstdio>

namespace ui {

Font Font::named(const std::string& name, double size) {
    return {size, name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos, name};
}

std::string Font::describe() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", size);
    return std::string(bold ? "bold " : "") + buf;
}

} // namespace ui
