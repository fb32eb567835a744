#pragma once
// A thin wrapper over SQLite: open or create a database file, run statements with bound parameters, read
// rows with integer and text columns. A database that failed to open fails every statement and answers
// every query with no rows.
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace base {

// A bound parameter or a column value.
using SqlValue = std::variant<std::nullptr_t, long long, std::string>;

class SqlRow {
public:
    std::vector<std::string> names;
    std::vector<SqlValue> values;

    size_t size() const { return values.size(); }
    // An integer column as is, a text one by its leading digits; null is 0.
    long long integer(size_t column) const;
    long long integer(const std::string& name) const;
    // A text column as is, an integer one as its decimal text; null is empty.
    std::string text(size_t column) const;
    std::string text(const std::string& name) const;
    bool isNull(size_t column) const;

private:
    const SqlValue* byName(const std::string& name) const;
};

class SqliteDatabase {
public:
    // Opens the file, creating it owner-only when missing (a wider one is narrowed). A file that is not a database is moved aside (kept, logged)
    // and a new one is created in its place.
    explicit SqliteDatabase(const std::string& path);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // The last failure's text (empty after a success).
    const std::string& lastError() const { return lastError_; }

    // One statement; the parameters bind to its "?" in order. False on any failure.
    bool execute(const std::string& sql, const std::vector<SqlValue>& params = {});
    // The rows of one query, in result order; empty on any failure.
    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlValue>& params = {});

private:
    struct Statement;
    void open();
    std::unique_ptr<Statement> prepare(const std::string& sql, const std::vector<SqlValue>& params);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::string lastError_;
};

} // namespace base
