#pragma once
// Text tests shared by the form screens: blank/empty checks and the anchored pattern tests.
#include "platform/base/Value.h"

#include <optional>
#include <string>

class NSStringExtension {
public:
    // YES when the text holds at least one match of the pattern (case-sensitive, no options).
    static bool match(const std::string& text, const std::string& pattern);
    static bool isQQ(const std::string& text);
    static bool isPhoneNumber(const std::string& text);
    static bool isIPAddress(const std::string& text);
    static bool isNickname(const std::string& text);
    // Size in whole MiB of the file, or of every non-folder entry below the folder; 0 when absent.
    static long long fileSize(const std::string& path);

    // Absent, JSON null, or only spaces/tabs (line breaks count as content).
    static bool isBlankString(const base::Value& object);
    static bool isBlankString(const std::string& text) { return isBlankString(base::Value(text)); }
    static bool isBlankString(const char* text) { return text ? isBlankString(std::string(text)) : true; }
    // Absent, or only spaces, tabs and line breaks.
    static bool isEmpty(const std::optional<std::string>& text);
};
