#pragma once
// An emoji image placed in chat text: remembers the position of its character in the text it was made
// for, and lays every emoji out at the same 15 x 15 size, its bottom 2.5 points below the baseline.
#include "platform/ui/AttributedString.h"

#include <cstdint>
#include <string>

struct TQTextAttachment : ui::TextAttachment {
    struct Range {
        uint64_t location = 0;
        uint64_t length = 0;
        bool operator==(const Range&) const = default;
    };
    Range range;

    TQTextAttachment();
    TQTextAttachment(const std::string& imageName, Range r);

    // The bounds the layout asks for, whatever the line or position.
    static ui::Rect attachmentBounds() { return {0, -2.5, 15, 15}; }
};
