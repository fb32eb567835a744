#pragma once
// Emoji codes in chat text, shared by every chat bar: the emoji list in its own order and the delete key.
#include "platform/base/Value.h"

#include <string>
#include <vector>

class ChatEmojiText {
public:
    ChatEmojiText() = delete;

    // The bundle's emoji list ("expression.plist"): its array of {chs, png} entries in list order; an
    // empty array when the file is missing or unreadable.
    static base::Value expressionList();
    // The `chs` code of every entry, in list order (entries without a text code are skipped).
    static std::vector<std::string> expressionCodes(const base::Value& list);

    // The delete key: when the text ends in a code the list holds, the whole code goes; otherwise the
    // last character. An empty text stays empty.
    static std::string deleteBackward(const std::string& text, const std::vector<std::string>& knownCodes);
};
