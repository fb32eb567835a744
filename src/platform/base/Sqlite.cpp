/*
 * Wraps SQLite connections and the rows they return. The constructor opens the file, probes it
 * once, and on a file SQLite rejects moves it aside and opens again at the same path. Every
 * statement goes through prepare, which compiles and binds it into a Statement. execute then steps
 * that Statement to the end and discards rows, while query copies each row into an SqlRow.
 * lastError_ is set by each failure and cleared by a successful execute or query. A failed open
 * leaves db_ null, so every prepare afterwards fails with "database not open".
 */
#include "platform/base/Sqlite.h"

#include "platform/base/AppFolders.h"
#include "platform/base/Log.h"
#include "platform/base/StoredFile.h"

#include <sqlite3.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {
// strtoll skips leading whitespace, takes a sign and stops at the first non-digit: "42 apples"
// gives 42, "abc" gives 0.
long long leadingInteger(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }
} // namespace

long long SqlRow::integer(size_t column) const
{
    // Out-of-range columns and null values both read as 0, never as an error.
    if (column >= values.size()) return 0;
    const SqlValue& v = values[column];
    if (auto* n = std::get_if<long long>(&v)) return *n;
    if (auto* s = std::get_if<std::string>(&v)) return leadingInteger(*s);
    return 0;
}

std::string SqlRow::text(size_t column) const
{
    if (column >= values.size()) return {};
    const SqlValue& v = values[column];
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    // An integer column turns into its decimal text, so 7 reads as "7".
    if (auto* n = std::get_if<long long>(&v)) return std::to_string(*n);
    return {};
}

bool SqlRow::isNull(size_t column) const
{
    // An index past the end counts as null, which matches integer() and text() returning 0 or
    // empty there.
    return column >= values.size() || std::holds_alternative<std::nullptr_t>(values[column]);
}

const SqlValue* SqlRow::byName(const std::string& name) const
{
    // With duplicate column names the first one wins; the loop stops at the shorter of names and
    // values.
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i] == name) return &values[i];
    return nullptr;
}

long long SqlRow::integer(const std::string& name) const
{
    const SqlValue* v = byName(name);
    // The pointer difference gives back the index, so name lookups reuse the index overload and
    // convert the same way.
    return v ? integer(static_cast<size_t>(v - values.data())) : 0;
}

std::string SqlRow::text(const std::string& name) const
{
    const SqlValue* v = byName(name);
    return v ? text(static_cast<size_t>(v - values.data())) : std::string();
}

struct SqliteDatabase::Statement {
    sqlite3_stmt* stmt = nullptr;
    // sqlite3_finalize accepts null, so every early return from prepare releases a half-built
    // Statement.
    ~Statement() { sqlite3_finalize(stmt); }
};

SqliteDatabase::SqliteDatabase(const std::string& path) : path_(path)
{
    open();
    // SQLite opens any file and fails only at the first statement: a file that is not a database (or whose
    // schema is damaged) is found here, kept aside, and a new database takes its place.
    if (!db_) return;
    int rc = sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    // Only "not a database" and "corrupt" count as unreadable; other errors, such as a locked
    // file, keep the file in place.
    if (rc != SQLITE_NOTADB && rc != SQLITE_CORRUPT) return;
    sqlite3_close(db_);
    db_ = nullptr;
    // After a successful move the second open creates a new, empty database at the original path.
    moveUnreadableAside(path);
    open();
}

void SqliteDatabase::open()
{
    // SQLite would create the file with the umask's mode and give its journal the file's: the rooms a user
    // keeps are theirs alone, so the file is made (or narrowed to) owner-only first.
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd >= 0) {
        struct stat st {};
        // Only a regular file with group or other bits is narrowed, for example 0644 to 0600; this
        // descriptor is closed before SQLite opens its own.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) ::fchmod(fd, 0600);
        ::close(fd);
    }
    sqlite3* db = nullptr;
    // NOMUTEX means SQLite does not serialize this connection, so one object must not be used by
    // two threads at once.
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle that carries the message; otherwise the error
        // code's text is used, and the close below accepts null.
        lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const std::string leftAlone = AppFolders::leftAlone(path_);
        base::log("database not opened: " + AppFolders::givenPath(path_) + ": " +
                  (leftAlone.empty() ? lastError_ : leftAlone + ", and nothing is kept there"));
        sqlite3_close(db);
        return;
    }
    db_ = db;
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

std::unique_ptr<SqliteDatabase::Statement> SqliteDatabase::prepare(const std::string& sql, const std::vector<SqlValue>& params)
{
    if (!db_) {
        lastError_ = "database not open";
        return nullptr;
    }
    auto st = std::make_unique<Statement>();
    // Only the first statement in sql is compiled. Empty or comment-only SQL succeeds with a null
    // stmt and is treated as a failure.
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st->stmt, nullptr) != SQLITE_OK || !st->stmt) {
        lastError_ = sqlite3_errmsg(db_);
        return nullptr;
    }
    // Counts must match exactly: two "?" with one parameter fails before anything is bound.
    if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(st->stmt)) {
        lastError_ = "parameter count does not match the statement";
        return nullptr;
    }
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite parameter indices start at 1.
        int index = static_cast<int>(i) + 1, rc = SQLITE_OK;
        if (auto* n = std::get_if<long long>(&params[i])) rc = sqlite3_bind_int64(st->stmt, index, *n);
        else if (auto* s = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text(st->stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else rc = sqlite3_bind_null(st->stmt, index);
        if (rc != SQLITE_OK) {
            lastError_ = sqlite3_errmsg(db_);
            return nullptr;
        }
    }
    return st;
}

bool SqliteDatabase::execute(const std::string& sql, const std::vector<SqlValue>& params)
{
    auto st = prepare(sql, params);
    if (!st) return false;
    int rc;
    // Rows a statement yields are stepped through and dropped; only the final code matters.
    while ((rc = sqlite3_step(st->stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        return false;
    }
    lastError_.clear();
    return true;
}

std::vector<SqlRow> SqliteDatabase::query(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::vector<SqlRow> rows;
    auto st = prepare(sql, params);
    if (!st) return rows;
    // Column names are read once per query and copied into each row.
    int columns = sqlite3_column_count(st->stmt);
    std::vector<std::string> names;
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(st->stmt, c);
        names.emplace_back(name ? name : "");
    }
    int rc;
    while ((rc = sqlite3_step(st->stmt)) == SQLITE_ROW) {
        SqlRow row;
        row.names = names;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st->stmt, c)) {
            case SQLITE_INTEGER: row.values.emplace_back(static_cast<long long>(sqlite3_column_int64(st->stmt, c))); break;
            case SQLITE_NULL: row.values.emplace_back(nullptr); break;
            // Anything not integer or null is read as text: a float becomes its text form and a
            // blob its raw bytes. The byte count is taken after the text call so it measures the
            // converted value.
            default: {
                const unsigned char* text = sqlite3_column_text(st->stmt, c);
                int bytes = sqlite3_column_bytes(st->stmt, c);
                row.values.emplace_back(text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
                                             : std::string());
            }
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        lastError_ = sqlite3_errmsg(db_);
        // A step error drops the rows already collected, so the caller gets empty rather than a
        // partial result.
        return {};
    }
    lastError_.clear();
    return rows;
}

} // namespace base
