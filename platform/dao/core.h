#pragma once
// Inner workings shared by the database and the recordsets: the connection,
// its statement cache and error mapping, the keysets and row caches.
#include "platform/dao/dao.h"

#include <QHash>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace dao::detail {

inline constexpr int kApplicationId = 0x564C5831;   // "VLX1": a database of ours

// A prepared statement owned by its user (not cached).
struct Stmt
{
    sqlite3_stmt *st = nullptr;
    Stmt() = default;
    explicit Stmt(sqlite3_stmt *s) : st(s) {}
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    void reset(sqlite3_stmt *s = nullptr);
};

struct DbCore;
struct Description;

// The row ids of a keyed recordset, read as far as needed; shared by clones.
struct Keyset
{
    std::vector<long long> ids;
    unsigned long long version = 0;   // bumped when ids change other than by reading on
    unsigned long long generation = 0;   // bumped by a requery: rows read before it are stale
    std::unique_ptr<Stmt> pending;    // the keyset query, while not read to its end
    DbCore *db = nullptr;
    bool ensure(size_t index);        // true when ids[index] exists
    void drain();
    size_t known() const { return ids.size(); }
    bool done() const { return !pending; }
    long long indexOf(long long rowid) const;
    void remove(size_t index);
    void append(long long rowid);
};

// Rows of a read-only recordset, read as far as needed; shared by clones.
// The rows are kept as SQLite stored them (numbers, and the bytes of texts in
// one buffer) and become values only when read: counting the rows of a grid
// or walking past them makes no value and no string of each cell.
struct RowCache
{
    struct Stored
    {
        int storage = 5;        // SQLite's storage class (SQLITE_NULL)
        int size = 0;           // bytes of a text or blob
        union {
            long long i;
            double d;
            size_t offset;      // text or blob: where its bytes start in `bytes`
        };
        Stored() : i(0) {}
    };
    RowCache() = default;
    RowCache(const RowCache &) = delete;
    RowCache &operator=(const RowCache &) = delete;
    ~RowCache();
    size_t columns = 0;
    size_t count = 0;                 // rows read
    std::vector<Stored> cells;        // row after row
    std::string bytes;                // the texts and blobs
    size_t rowCount() const { return count; }
    // A cell as its column's type (as stored for a column with no declared type).
    QVariant value(size_t row, size_t col) const;
    std::vector<QVariant> row(size_t r) const;
    std::unique_ptr<Stmt> pending;
    QString sql;                      // the text of pending, to keep it for the next open
    std::shared_ptr<const Description> described;   // its columns, kept with it
    size_t expected = 0;              // rows the same text gave last time
    std::vector<int> types;
    DbCore *db = nullptr;
    bool ensure(size_t index);
    void drain();
    bool done() const { return !pending; }
    // Lets go of the statement: kept on the connection for the next open of
    // the same text while the connection is open.
    void finish();
};

// A batch of a snapshot's rows by row id, read with one statement, so that a
// walk takes the file's read lock once per batch instead of once per row.
struct RowWindow
{
    static constexpr int kRows = 128;
    std::unordered_map<long long, int> slot;   // row id -> index in rows, -1 when the row is gone
    std::vector<std::vector<QVariant>> rows;   // kept between batches for their storage
    unsigned long long dataVersion = 0;
    unsigned long long generation = 0;
};

struct DbCore : std::enable_shared_from_this<DbCore>
{
    sqlite3 *db = nullptr;
    Database *owner = nullptr;    // the Database object handed out for this connection
    QString path;
    QString connect;
    bool exclusive = false;
    bool readOnly = false;
    int schemaVersion = 0;
    int transLevel = 0;
    int recordsAffected = 0;
    unsigned long long fileId[2] = {0, 0};   // device and inode while it is open, for IsOpenHere
    unsigned long long dataVersion = 1;   // bumped by every write, commit and rollback
    QHash<QString, sqlite3_stmt *> cache;
    // Statements of read-only queries that their recordsets let go of, by
    // text, newest last: a grid that runs the same query again (a sort
    // toggled, a refresh) does not compile it again. Few are kept: each holds
    // a compiled view.
    // Each keeps the description of its columns and how many rows it gave,
    // which the next open of the same text takes instead of working them out.
    static constexpr size_t kSpareStatements = 8;
    struct Spare
    {
        QString sql;
        sqlite3_stmt *st = nullptr;
        std::shared_ptr<const Description> described;
        size_t rows = 0;
    };
    std::vector<Spare> spare;
    std::set<RsCore *> recordsets;
    std::vector<std::weak_ptr<Keyset>> pendingKeysets;
    std::vector<std::weak_ptr<RowCache>> pendingCaches;
    struct Column { QString name; QString decl; int type; int size; bool notNull; };
    QHash<QString, std::vector<Column>> columnsCache;

    ~DbCore();
    bool isOpen() const { return db != nullptr; }
    void requireOpen() const;
    // A cached statement, reset and unbound, ready for use.
    sqlite3_stmt *cached(const QString &sql);
    sqlite3_stmt *prepareOwned(const QString &sql);
    // A statement of that text owned by the caller: a spare one when kept
    // (with what was kept with it), else prepared.
    sqlite3_stmt *takeSpare(const QString &sql, std::shared_ptr<const Description> *described = nullptr,
                            size_t *rows = nullptr);
    // Keeps a statement the caller is done with (reset and unbound) as a spare.
    void giveBack(const QString &sql, sqlite3_stmt *st, std::shared_ptr<const Description> described = {},
                  size_t rows = 0);
    void dropSpares();
    // Raises the engine error for an SQLite result code.
    [[noreturn]] void fail(int rc, const QString &context = QString()) const;
    void exec(const char *sql);
    // Reads every pending keyset and row cache to its end (before a write or a
    // rollback, so no half-read query sees the change).
    void settlePending();
    void wrote() { ++dataVersion; }
    bool isTable(const QString &name) const;
    bool isView(const QString &name) const;
    QString objectName(const QString &name) const;   // the stored spelling of a table or view, empty when none
    QString objectType(const QString &name) const;   // "table" or "view", empty when neither
    const std::vector<Column> &columns(const QString &table);
    void close();
    // Transactions of the workspace.
    void begin(int level);
    void commit(int level);
    void rollback(int level);
};

// Maps an SQLite error to the engine's number and raises it.
[[noreturn]] void RaiseSqlite(sqlite3 *db, int rc, const QString &context = QString());

// An open under every rule of Workspace::OpenDatabase (shape, lock, our
// application id, schema version); the password only when checkPassword.
std::shared_ptr<DbCore> OpenCore(const QString &path, bool exclusive, bool readOnly, const QString &connect,
                                 bool checkPassword);
// The first column of the first row of a PRAGMA (0 when it has none).
int PragmaInt(DbCore &c, const char *sql);

struct ColInfo
{
    QString name;
    int type = dbText;
    int size = 0;
    QString table;      // base table, empty when computed
    QString origin;     // base column
    bool updatable = false;
    bool required = false;
    bool typeFromValue = false;
};

// The columns of a statement, as its recordsets name and type them.
struct Description
{
    std::vector<ColInfo> cols;
    QHash<QString, int> byName;   // lower-case name -> first column with it
};

// What a recordset and its clones share.
struct Shared
{
    enum Kind { Keyed, Lazy } kind = Keyed;
    QString source;
    QString sql;              // translated SQL of the rows
    int type = dbOpenDynaset;
    bool updatable = false;
    QString table;            // keyed: the base table
    QString fromTable;        // keyed: FROM clause naming the table (with alias)
    QString tableRef;         // keyed: how columns are qualified
    QString projection;
    QString keysetSql;
    QString fetchSql;
    QString batchSql;         // keyed snapshots: the rows of up to RowWindow::kRows ids at once
    QVariantList params;
    std::vector<ColInfo> cols;
    QHash<QString, int> byName;   // lower-case name -> first column with it
    std::shared_ptr<Keyset> keyset;
    std::shared_ptr<RowCache> cache;
    // The last criteria searched and its matching row ids (keyed).
    QString findCriteria;
    unsigned long long findVersion = 0;
    std::unordered_set<long long> findSet;
    // The INSERT and UPDATE texts by the set of columns written.
    QHash<QByteArray, QString> insertSql, updateSql;
    // Prepared criteria (lazy).
    QString lazyCriteria;
    std::unique_ptr<Stmt> lazyStmt;
};

struct RsCore
{
    std::shared_ptr<DbCore> db;
    std::shared_ptr<Shared> sh;
    Recordset *owner = nullptr;
    bool open = true;

    enum class Pos { None, Bof, Eof, Row, Deleted };
    Pos pos = Pos::Bof;
    long long idx = -1;           // index in the keyset or cache
    long long rowid = 0;          // keyed: the current row's id
    unsigned long long ksVersion = 0;

    std::vector<QVariant> row;    // the current row's values
    bool rowValid = false;
    long long rowFor = -1;
    unsigned long long rowVersion = 0;
    RowWindow window;             // snapshots only

    int editMode = dbEditNone;
    std::vector<QVariant> buf;    // stored forms
    std::vector<bool> dirty;
    QByteArray lastModified;
    bool noMatch = false;

    std::vector<std::unique_ptr<Field>> fields;
    std::map<int, Recordset::Listener> listeners;
    int nextListener = 1;

    void requireOpen() const;
    void notify(Recordset::Event e);
    void sync();
    size_t count(bool all);
    bool isCurrent();
    void requireCurrent();
    void loadRow();
    bool rowExists(long long id);
    bool windowCurrent() const;
    void fillWindow(long long index, int dir);
    void settle(long long target, int dir);
    void goBof();
    void goEof();
    QByteArray bookmarkOf(long long index) const;
    void cancelEdit() { editMode = dbEditNone; buf.clear(); dirty.clear(); }
    QVariant value(int col);
    void setValue(int col, const QVariant &v);
    void buildFields(Recordset *rs);
    bool matches(const QString &criteria, long long index);
    void find(const QString &criteria, bool forward, bool fromEnd);
    void closeCore();
};

} // namespace dao::detail
