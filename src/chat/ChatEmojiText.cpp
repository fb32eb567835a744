/*
 * Reads the bundled emoji list and collects its codes. The delete key uses those codes to remove a
 * trailing emoji code whole.
 */
#include "chat/ChatEmojiText.h"

#include "platform/base/AppFolders.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Regex.h"
#include "platform/base/Utf16.h"

#include <algorithm>

base::Value ChatEmojiText::expressionList() {
    std::string path = base::AppFolders::pathForResource("expression.plist");
    if (path.empty()) return base::Value::array();
    auto list = base::PropertyList::readFile(path);
    // A file whose top level is not an array also yields an empty array.
    if (!list || !list->is_array()) return base::Value::array();
    return *list;
}

std::vector<std::string> ChatEmojiText::expressionCodes(const base::Value& list) {
    std::vector<std::string> codes;
    if (!list.is_array()) return codes;
    for (const auto& item : list) {
        const auto& chs = base::member(item, "chs");
        if (chs.is_string()) codes.push_back(chs.get<std::string>());
    }
    return codes;
}

std::string ChatEmojiText::deleteBackward(const std::string& text, const std::vector<std::string>& knownCodes) {
    if (text.empty()) return text;
    // Candidate codes look like "[f:12]" and match in any case.
    static const base::Regex code("(\\[f:\\d+\\])", base::Regex::CaseInsensitive);
    auto matches = code.matches(text);
    if (!matches.empty()) {
        size_t length = matches.back().range().length;
        size_t total = base::utf16Length(text);
        // The last match's UTF-16 length sizes the tail, and the tail is removed only when it is a
        // known code. So "hi[f:03]" gives "hi", while "[f:03]x" falls through and loses "x".
        if (length <= total) {
            std::string tail = base::utf16Substring(text, total - length, length);
            if (std::find(knownCodes.begin(), knownCodes.end(), tail) != knownCodes.end())
                return base::utf16Substring(text, 0, total - length);
        }
    }
    // One character as the user sees it, so an emoji made of several code units goes whole.
    return base::prefixCharacters(text, base::characterCount(text) - 1);
}
