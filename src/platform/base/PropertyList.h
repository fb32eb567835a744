#pragma once
// Property lists (XML read through libxml2 and written through libplist; the binary format read and written here)
// as base::Value, and keyed archives.
//
// Reading maps: dictionary -> object, array -> array, string -> text, integer -> integer (signed 64-bit),
// real -> float, boolean -> bool, date -> number of Unix seconds (float), data -> its base64 text,
// uid -> integer. Values nest at most 256 levels; deeper ones are refused when read and cut when written.
// Writing maps the other way; a property list has no null, so null members and null array items are left out.
// Whole numbers are written as integers, other numbers as reals.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/StoredFile.h"
#include "platform/base/Value.h"

namespace base {

class PropertyList {
public:
    enum class Format { Xml, Binary };

    // nullopt when the bytes are not a property list (either format is detected), nest too deep, or (XML)
    // declare or use entities other than XML's own or give a tag more than a few attributes.
    static std::optional<Value> parse(const std::string& bytes);
    // nullopt when the file is missing, unreadable or not a property list.
    static std::optional<Value> readFile(const std::string& path);

    static std::string serialize(const Value& value, Format format = Format::Xml);
    // Atomic: writes a temporary file beside the target and renames it over the target.
    static bool writeFile(const Value& value, const std::string& path, Format format = Format::Xml);
    // An array of texts, built straight from the texts (long lists rewritten whole on every change). It reads
    // back as the same list as writing it as a Value would, though the binary bytes can differ.
    static std::string serializeTexts(const std::vector<std::string>& texts, Format format = Format::Xml);
    static bool writeTexts(const std::vector<std::string>& texts, const std::string& path, Format format = Format::Xml);

    // Keyed archives: a binary property list holding a plain dictionary (or an array of dictionaries)
    // with a class tag. Unarchiving checks the archive's shape and tag: anything else gives null.
    static std::string archiveObject(const Value& root, const std::string& classTag);
    static Value unarchiveObject(const std::string& bytes, const std::string& classTag);
    static bool archiveRootObjectToFile(const Value& root, const std::string& classTag, const std::string& path);
    static Value unarchiveObjectWithFile(const std::string& path, const std::string& classTag);
};

} // namespace base
