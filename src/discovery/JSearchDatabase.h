#pragma once
// The search history file: Documents/history.plist, an XML property list whose root is an array of texts,
// newest first, always written whole and atomically.
#include <string>
#include <vector>

// The history as one read of the file found it. `unread`: the file could not be opened or read, so these
// words are not its words, and no list made from them may replace it; a later read that gets through gives
// a list of its own that may.
struct JSearchHistory {
    std::vector<std::string> records;
    bool unread = false;
};

class JSearchDatabase {
public:
    static JSearchDatabase& share();

    static std::string historyPath();
    // A missing file is created holding an empty array; a file that is not an array is moved aside (kept,
    // logged) and a new empty one is created in its place. A file that could not be opened reads as no
    // words, marked unread.
    JSearchHistory readAllHistoryRecords();
    // Writes the whole list (it inserts nothing itself). False when the file could not be replaced, or when
    // the list was made from a read that did not get through.
    bool insertOneHistoryWithRecord(const JSearchHistory& history);
    bool insertOneHistoryWithRecord(const std::vector<std::string>& records);
};
