#pragma once
// The search history file: Documents/history.plist, an XML property list whose root is an array of texts,
// newest first, always written whole and atomically.
#include <string>
#include <vector>

class JSearchDatabase {
public:
    static JSearchDatabase& share();

    static std::string historyPath();
    // A missing file is created holding an empty array; a file that is not an array is moved aside (kept,
    // logged) and a new empty one is created in its place. A file that could not be opened reads as no
    // words, and is not written over until a later read gets through.
    std::vector<std::string> readAllHistoryRecords();
    // Writes the whole list (it inserts nothing itself). False when the file could not be replaced.
    bool insertOneHistoryWithRecord(const std::vector<std::string>& records);

private:
    std::string unreadPath_;  // the history whose last read could not get through
};
