/*
 * Implements the text tests by compiling the pattern on each call and asking for a first match.
 * fileSize uses filesystem error codes instead of exceptions, so failures give zero or a partial
 * total. The blank checks trim the text and then test whether anything is left.
 */
#include "app/NSStringExtension.h"

#include "platform/base/Regex.h"
#include "platform/base/Utf16.h"

#include <filesystem>

bool NSStringExtension::match(const std::string& text, const std::string& pattern)
{
    return base::Regex(pattern).firstMatch(text).has_value();
}

// The first digit is 1–9, followed by 4 to 10 more digits, so 5 to 11 digits in all. "12345"
// passes and "01234" fails.
bool NSStringExtension::isQQ(const std::string& text) { return match(text, R"(^[1-9]\d{4,10}$)"); }

// Eleven digits starting with 1, whose second digit is 3, 5, 7 or 8; "13812345678" passes.
bool NSStringExtension::isPhoneNumber(const std::string& text) { return match(text, R"(^1[3578]\d{9}$)"); }

bool NSStringExtension::isIPAddress(const std::string& text)
{
    // Only the shape is tested: four dot-separated groups of one to three digits each.
    return match(text, R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)");
}

bool NSStringExtension::isNickname(const std::string& text)
{
    // The result is negated: any occurrence of exe, insert or create, or of @, # or $, rejects the
    // name, so "tom#1" fails.
    return !match(text, R"(^.*(?=exe|insert|create|[@#$]).*$)");
}

long long NSStringExtension::fileSize(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing path, or one whose existence can't be checked, counts as 0.
    if (!fs::exists(path, ec)) return 0;
    unsigned long long bytes = 0;
    if (fs::is_directory(path, ec)) {
        // Folders that can't be opened are skipped. Any other iterator error ends the walk,
        // keeping the total so far.
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code entryError;
            // Folder entries add nothing themselves; only the files below them count.
            if (it->is_directory(entryError)) continue;
            auto size = it->file_size(entryError);
            // An entry whose size can't be read is left out of the total.
            if (!entryError) bytes += size;
        }
    } else {
        auto size = fs::file_size(path, ec);
        if (!ec) bytes = size;
    }
    // Whole MiB are counted by integer division: 1,572,864 bytes (1.5 MiB) gives 1, and anything
    // below 1,048,576 bytes gives 0.
    return static_cast<long long>(bytes / 1048576ULL);
}

bool NSStringExtension::isBlankString(const base::Value& object)
{
    if (object.is_null()) return true;
    // Values that are neither null nor strings, such as numbers, never count as blank.
    if (!object.is_string()) return false;
    return base::trimBlanks(object.get<std::string>()).empty();
}

bool NSStringExtension::isEmpty(const std::optional<std::string>& text)
{
    if (!text) return true;
    // The true argument also trims line breaks, unlike isBlankString.
    return base::trimBlanks(*text, true).empty();
}
