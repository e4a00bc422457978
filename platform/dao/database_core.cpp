/*
 * Runs the SQLite side of the data layer: it prepares, keeps and reuses statements, reads results
 * lazily and turns SQLite failures into Error exceptions. Keyset and RowCache step a pending
 * statement just as far as a requested index needs. A RowCache that reaches the end passes its
 * statement to DbCore::giveBack, and takeSpare can hand it out again. DbCore also looks up schema
 * objects and nests transactions by level, with savepoints inside the outermost one. Before a
 * transaction begins or ends, settlePending reads the registered keysets and caches to their end.
 */
#include "platform/dao/core.h"
#include "platform/dao/dialect.h"
#include "platform/dao/native.h"
#include "platform/dao/swap.h"
#include "platform/dao/values.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits>
#include <unistd.h>

namespace dao {
namespace detail {

// ---- Statements and errors ----------------------------------------------------------

Stmt::~Stmt()
{
    if (st)
        sqlite3_finalize(st);
}

// Takes ownership of s and finalizes the statement held so far; null just empties the holder.
// Unlike sqlite3_reset, this destroys the old statement instead of rewinding it.
void Stmt::reset(sqlite3_stmt *s)
{
    if (st)
        sqlite3_finalize(st);
    st = s;
}

namespace {

// "no such column: T.x" -> x
QString afterColon(const QString &msg)
{
    QString s = msg.section(QLatin1Char(':'), 1).trimmed();
    // A qualified name keeps its last part, so "NOT NULL constraint failed: T.x" also yields x.
    if (s.contains(QLatin1Char('.')))
        s = s.section(QLatin1Char('.'), -1);
    return s;
}

} // namespace

// Ends in a throw on every path. The result code decides first; the message text is examined just
// for codes the switch does not handle.
void RaiseSqlite(sqlite3 *db, int rc, const QString &context)
{
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // The message names the file, also where the caller gave no context.
    auto fileName = [&] {
        const char *f = context.isEmpty() && db ? sqlite3_db_filename(db, "main") : nullptr;
        return f ? QString::fromUtf8(f) : context;
    };
    // The low byte is the primary code and the bits above it carry detail, so SQLITE_IOERR_FSYNC
    // is handled as SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        switch (ext) {
        case SQLITE_CONSTRAINT_FOREIGNKEY: throw Error(errRelatedRecordRequired);
        case SQLITE_CONSTRAINT_NOTNULL: throw Error(errRequiredField, afterColon(msg));
        default: throw Error(errDuplicateKey);
        }
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw Error(3050, context);
    case SQLITE_READONLY: throw Error(errNotUpdatable);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: throw Error(errCorrupt, fileName());
    case SQLITE_FULL: throw Error(3026);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: throw Error(errReadOnlyFile, context);
    // A write or sync the disk refused is no matter of permissions.
    case SQLITE_IOERR: throw Error(errDiskIo, fileName());
    default: break;
    }
    // The message has the form vx:number:text. From "vx:6:a:b" come n = 6 and the text "a:b",
    // since the section from 2 on keeps later colons.
    if (msg.startsWith(QLatin1String("vx:"))) {
        // A conversion inside one of our SQL functions.
        const int n = msg.section(QLatin1Char(':'), 1, 1).toInt();
        if (n == vb::errTypeMismatch)
            throw Error(errTypeMismatchInCriteria);
        throw Error(n, msg.section(QLatin1Char(':'), 2), QStringLiteral("DAO"));
    }
    if (msg.startsWith(QLatin1String("no such table")) || msg.startsWith(QLatin1String("no such view")))
        throw Error(errTableNotFound, afterColon(msg));
    if (msg.startsWith(QLatin1String("no such column")))
        throw Error(errUnknownName, afterColon(msg));
    // "table T already exists" split at blanks gives T as word 1, counted from 0.
    if (msg.contains(QLatin1String("already exists")))
        throw Error(3010, msg.section(QLatin1Char(' '), 1, 1));
    throw Error(errSyntax, context.isEmpty() ? msg : context);
}

// ---- Keysets and row caches --------------------------------------------------------------

bool Keyset::ensure(size_t index)
{
    // Steps the query until ids holds index or the rows run out, so a large result costs only as
    // much as is read of it. False means the result has no such position.
    while (index >= ids.size() && pending) {
        const int rc = sqlite3_step(pending->st);
        if (rc == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(pending->st, 0));
        } else {
            // The reader is dropped before the error is raised, so a later call works with the ids
            // already read and does not step a failed statement again.
            pending.reset();
            if (rc != SQLITE_DONE && db)
                RaiseSqlite(db->db, rc);
        }
    }
    return index < ids.size();
}

void Keyset::drain()
{
    // No list can reach this index, so ensure goes on until the query is finished.
    ensure(size_t(-1) / 2);
}

// Searches the ids read so far without stepping the query, so -1 can also mean that the row has
// not been reached yet. Call drain first for a final answer.
long long Keyset::indexOf(long long rowid) const
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == rowid)
            return static_cast<long long>(i);
    return -1;
}

void Keyset::remove(size_t index)
{
    if (index < ids.size()) {
        // Later ids move down one place, which makes positions held elsewhere stale; the changed
        // version shows it.
        ids.erase(ids.begin() + static_cast<long>(index));
        ++version;
    }
}

void Keyset::append(long long rowid)
{
    // The rest of the query has to come in first; otherwise ids read later would land behind the
    // new one.
    drain();
    ids.push_back(rowid);
    ++version;
}

namespace {

// The row storage of the last read-only recordset to go, kept for the next
// one: a grid that moves from athlete to athlete reads each one's rows into
// memory already in use instead of memory the system must hand out afresh.
// Large stores are let go. Never destroyed: a recordset may outlive the
// statics of the program at its end.
struct SpareRows
{
    // Limits for a store to be kept: 1 << 18 is 262144 cells, 1 << 22 is 4194304 bytes. Both are
    // compared with the capacity, not with the part in use.
    static constexpr size_t kCells = 1 << 18;
    static constexpr size_t kBytes = 1 << 22;
    QMutex lock;
    std::vector<RowCache::Stored> cells;
    std::string bytes;
};
SpareRows &spareRows()
{
    static SpareRows *spare = new SpareRows;
    return *spare;
}

} // namespace

// Offers both stores to spareRows, independently of each other. A swap happens only when this
// store is larger than the spare one; the smaller one it replaces is freed with this object.
// clear() leaves the capacity in place, which is what the next cache gains.
RowCache::~RowCache()
{
    const bool keepCells = cells.capacity() <= SpareRows::kCells;
    const bool keepBytes = bytes.capacity() <= SpareRows::kBytes;
    if (!keepCells && !keepBytes)
        return;
    SpareRows &spare = spareRows();
    QMutexLocker hold(&spare.lock);
    if (keepCells && cells.capacity() > spare.cells.capacity()) {
        cells.clear();
        spare.cells.swap(cells);
    }
    if (keepBytes && bytes.capacity() > spare.bytes.capacity()) {
        bytes.clear();
        spare.bytes.swap(bytes);
    }
}

bool RowCache::ensure(size_t index)
{
    // Rows lie one after another in cells, with text and blob content in bytes. A cell stores an
    // offset, not a pointer, because bytes may move when it grows.
    while (index >= count && pending) {
        sqlite3_stmt *st = pending->st;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const size_t n = static_cast<size_t>(sqlite3_column_count(st));
            if (count == 0) {
                columns = n;
                // The spare stores are fetched at the first row, so an empty result leaves them
                // for another cache.
                if (cells.empty() && bytes.empty()) {
                    SpareRows &spare = spareRows();
                    QMutexLocker hold(&spare.lock);
                    if (spare.cells.capacity() > cells.capacity())
                        cells.swap(spare.cells);
                    if (spare.bytes.capacity() > bytes.capacity())
                        bytes.swap(spare.bytes);
                }
                // Room for as many rows as last time, so the rows are not moved as they come.
                if (expected > 0)
                    cells.reserve(expected * columns);
            }
            // Every row keeps the first row's columns, those the recordset has fields for.
            const size_t at = cells.size();
            cells.resize(at + columns);
            for (size_t c = 0; c < columns && c < n; ++c) {
                const values::Cell v = values::CellOf(st, static_cast<int>(c));
                Stored &k = cells[at + c];
                k.storage = v.storage;
                if (v.storage == SQLITE_INTEGER) {
                    k.i = v.i;
                } else if (v.storage == SQLITE_FLOAT) {
                    k.d = v.d;
                } else if (v.storage == SQLITE_TEXT || v.storage == SQLITE_BLOB) {
                    k.offset = bytes.size();
                    k.size = v.size;
                    // A zero-length blob can come with a null pointer, and append wants a valid
                    // one even for length 0.
                    bytes.append(v.bytes ? v.bytes : "", static_cast<size_t>(v.size));
                }
            }
            ++count;
        } else {
            // A failed statement is dropped and reported; one that ran to its end goes through
            // finish to be reused.
            if (rc != SQLITE_DONE) {
                pending.reset();
                if (db)
                    RaiseSqlite(db->db, rc);
            } else {
                finish();
            }
        }
    }
    return index < count;
}

// Does not step the query, so a row not yet loaded gives an invalid QVariant just like one past
// the end. With 3 columns, row 2 and column 1 are cell 2 * 3 + 1 = 7.
QVariant RowCache::value(size_t row, size_t col) const
{
    if (row >= count || col >= columns)
        return QVariant();
    const Stored &k = cells[row * columns + col];
    values::Cell v;
    v.storage = k.storage;
    if (k.storage == SQLITE_INTEGER) {
        v.i = k.i;
    } else if (k.storage == SQLITE_FLOAT) {
        v.d = k.d;
    } else if (k.storage == SQLITE_TEXT || k.storage == SQLITE_BLOB) {
        v.bytes = bytes.data() + k.offset;
        v.size = k.size;
    }
    return values::FromCell(v, col < types.size() ? types[col] : 0);
}

std::vector<QVariant> RowCache::row(size_t r) const
{
    std::vector<QVariant> values(columns);
    for (size_t c = 0; c < columns; ++c)
        values[c] = value(r, c);
    return values;
}

void RowCache::finish()
{
    if (!pending)
        return;
    if (db && db->isOpen() && !sql.isEmpty()) {
        sqlite3_stmt *st = pending->st;
        // The statement leaves its holder before giveBack receives it; otherwise the holder's
        // destructor would finalize a statement that now belongs to the spares.
        pending->st = nullptr;
        db->giveBack(sql, st, described, count);
    }
    pending.reset();
}

void RowCache::drain()
{
    ensure(size_t(-1) / 2);
}

// ---- Connection: statement keeping and schema ------------------------------------------

void DbCore::requireOpen() const
{
    if (!db)
        throw Error(errObjectClosed);
}

// The statement belongs to the cache, so the caller must not finalize it. The same SQL gives the
// same statement, rewound and unbound: a caller must be done with its rows before that text is
// asked for again.
sqlite3_stmt *DbCore::cached(const QString &sql)
{
    requireOpen();
    auto it = cache.constFind(sql);
    if (it != cache.constEnd()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt *st = prepareOwned(sql);
    cache.insert(sql, st);
    return st;
}

// The caller becomes the owner, so two readers of the same SQL get two statements. described and
// rows are filled only when a spare is found; after a fresh prepare they keep what the caller put
// in.
sqlite3_stmt *DbCore::takeSpare(const QString &sql, std::shared_ptr<const Description> *described, size_t *rows)
{
    requireOpen();
    for (auto it = spare.end(); it != spare.begin();) {
        --it;
        if (it->sql == sql) {
            sqlite3_stmt *st = it->st;
            if (described)
                *described = std::move(it->described);
            if (rows)
                *rows = it->rows;
            spare.erase(it);
            return st;
        }
    }
    return prepareOwned(sql);
}

void DbCore::giveBack(const QString &sql, sqlite3_stmt *st, std::shared_ptr<const Description> described, size_t rows)
{
    if (!st)
        return;
    // A statement that failed or met a changed schema is not worth keeping.
    if (!db || sqlite3_reset(st) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_clear_bindings(st);
    // The oldest entry stands at the front and makes room for the new one.
    if (spare.size() >= kSpareStatements) {
        sqlite3_finalize(spare.front().st);
        spare.erase(spare.begin());
    }
    spare.push_back({sql, st, std::move(described), rows});
}

// sqlite3_close refuses a connection that still has prepared statements, so the spares have to go
// before it.
void DbCore::dropSpares()
{
    for (auto &s : spare)
        sqlite3_finalize(s.st);
    spare.clear();
}

// The caller owns the result and finalizes it or passes it to giveBack. tail points into u, so the
// UTF-8 copy has to live until the scan below is over.
sqlite3_stmt *DbCore::prepareOwned(const QString &sql)
{
    requireOpen();
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, u.constData(), u.size(), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) {
        if (st)
            sqlite3_finalize(st);
        RaiseSqlite(db, rc);
    }
    // SQLite would prepare the first statement and leave the rest unread.
    for (; tail && *tail; ++tail) {
        // "SELECT 1; ;" passes, while "SELECT 1; DELETE FROM T" is refused, and so is a comment
        // after the semicolon.
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            if (st)
                sqlite3_finalize(st);
            throw Error(errTextAfterStatement);
        }
    }
    // Blank or comment-only text prepares without an error but yields no statement.
    if (!st)
        throw Error(errSyntax, sql);
    return st;
}

void DbCore::fail(int rc, const QString &context) const
{
    RaiseSqlite(db, rc, context);
}

// Unlike prepareOwned, this runs every statement in the text, and result rows are dropped.
void DbCore::exec(const char *sql)
{
    requireOpen();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        RaiseSqlite(db, rc);
}

// Keeps half-read SELECTs from spanning a transaction boundary, where a rollback could abort them.
// The lists hold weak pointers, so readers already gone are skipped.
void DbCore::settlePending()
{
    if (pendingKeysets.empty() && pendingCaches.empty())
        return;
    for (auto &w : pendingKeysets)
        if (auto k = w.lock())
            k->drain();
    pendingKeysets.clear();
    for (auto &w : pendingCaches)
        if (auto c = w.lock())
            c->drain();
    pendingCaches.clear();
}

QString DbCore::objectName(const QString &name) const
{
    requireOpen();
    // cached changes the cache, hence the const_cast. The answer is the name as the schema spells
    // it, or an empty string when nothing matches.
    sqlite3_stmt *st = const_cast<DbCore *>(this)->cached(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"));
    values::Bind(st, 1, name);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    // A statement left on its row would keep its read transaction open. The text is copied before
    // this, as the pointer from column_text ends with the reset.
    sqlite3_reset(st);
    return out;
}

bool DbCore::isTable(const QString &name) const
{
    return objectType(name) == QLatin1String("table");
}

bool DbCore::isView(const QString &name) const
{
    return objectType(name) == QLatin1String("view");
}

// Gives "table", "view" or an empty string, so isTable and isView are both false for an unknown
// name.
QString DbCore::objectType(const QString &name) const
{
    requireOpen();
    sqlite3_stmt *st = const_cast<DbCore *>(this)->cached(QStringLiteral(
        "SELECT type FROM sqlite_master WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"));
    values::Bind(st, 1, name);
    QString out;
    if (sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    return out;
}

// The reference points into columnsCache, so it must not be kept across a change to that cache.
// Spellings that differ in case share an entry.
const std::vector<DbCore::Column> &DbCore::columns(const QString &table)
{
    const QString key = table.toLower();
    auto it = columnsCache.constFind(key);
    if (it != columnsCache.constEnd())
        return it.value();
    std::vector<Column> cols;
    sqlite3_stmt *st = prepareOwned(QStringLiteral("PRAGMA table_info(%1)").arg(dialect::QuoteIdent(table)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        Column c;
        c.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        c.decl = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        c.type = values::DaoTypeFromDecl(c.decl, &c.size);
        c.notNull = sqlite3_column_int(st, 3) != 0;
        cols.push_back(c);
    }
    sqlite3_finalize(st);
    return columnsCache.insert(key, cols).value();
}

// ---- Transactions ------------------------------------------------------------------------

void DbCore::begin(int level)
{
    // level is the depth before the call: 0 opens a real transaction and sets transLevel to 1, 1
    // opens savepoint vx_t1 and sets it to 2. commit and rollback take the depth after it, so
    // commit(2) releases vx_t1.
    requireOpen();
    settlePending();
    // IMMEDIATE takes the write lock at once, so a rival writer shows up here and not in the
    // middle of the work. A read-only connection could not get that lock.
    if (level == 0)
        exec(readOnly || exclusive ? "BEGIN" : "BEGIN IMMEDIATE");
    else
        exec(QStringLiteral("SAVEPOINT vx_t%1").arg(level).toUtf8().constData());
    transLevel = level + 1;
}

void DbCore::commit(int level)
{
    requireOpen();
    // A level other than the innermost open one is ignored without an error.
    if (transLevel != level)
        return;
    settlePending();
    if (level == 1) {
        try {
            exec("COMMIT");
        } catch (...) {
            // SQLite may have ended the transaction itself (a disk error while
            // committing): there is nothing left here to roll back, whether the
            // rows reached the file or not.
            if (sqlite3_get_autocommit(db)) {
                transLevel = 0;
                wrote();
            }
            // If SQLite still has the transaction open, as after a busy COMMIT, transLevel stays 1
            // and the caller can retry or roll back.
            throw;
        }
    } else
        exec(QStringLiteral("RELEASE vx_t%1").arg(level - 1).toUtf8().constData());
    transLevel = level - 1;
    wrote();
}

void DbCore::rollback(int level)
{
    requireOpen();
    if (transLevel != level)
        return;
    settlePending();
    if (level == 1)
        exec("ROLLBACK");
    else {
        const QByteArray n = QByteArray::number(level - 1);
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack; the RELEASE
        // after it takes it off.
        exec(("ROLLBACK TO vx_t" + n).constData());
        exec(("RELEASE vx_t" + n).constData());
    }
    transLevel = level - 1;
    // Rows added and removed under the transaction: keysets read anew on demand.
    wrote();
}

} // namespace detail

} // namespace dao
