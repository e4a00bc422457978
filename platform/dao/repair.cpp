// Repair: a damaged database is rebuilt from its schema and every row that
// can still be read into a new file beside it, which is checked and renamed
// into place. A damaged file is never the only copy that the repair removes,
// and every walk over damaged pages ends.
#include "platform/dao/maintenance.h"
#include "platform/dao/leafpages.h"
#include "platform/dao/repair_layout.h"
#include "platform/dao/dialect.h"
#include "platform/dao/values.h"
#include "platform/vb/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <unistd.h>

namespace dao {

using detail::DbCore;

namespace DBEngine {

using namespace maint;

namespace {

// A connection of the rescue copy; the file goes with it unless kept. Its
// errors name the file it is made for: the copy's own name means nothing to
// the user.
struct Rescue
{
    sqlite3 *db = nullptr;
    QString path;
    QString target;
    bool keep = false;
    ~Rescue()
    {
        if (db)
            sqlite3_close_v2(db);
        if (!keep)
            RemoveTemp(path);
    }
    void exec(const QString &sql)
    {
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            detail::RaiseSqlite(db, rc, target);
    }
};

// Copies every row of one table that can still be read; false when some could
// not be. A damaged page stops a scan in rowid order; the scan then seeks ever
// further past the last row it read until a readable row turns up, so rows
// beyond the damage come back too. Each pass moves the first row id still to
// try strictly forward, and each seek tries at most 64 offsets, so the walk
// ends on any file, a table whose every page is unreadable included.
bool salvageTable(DbCore &c, Rescue &out, const QString &table)
{
    constexpr long long kMax = std::numeric_limits<long long>::max();
    const QString q = dialect::QuoteIdent(table);
    detail::Stmt scan, probe;
    if (sqlite3_prepare_v2(c.db, QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ?1 ORDER BY rowid").arg(q).toUtf8().constData(),
                           -1, &scan.st, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(c.db, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(q).toUtf8().constData(),
                              -1, &probe.st, nullptr) != SQLITE_OK)
        return false;   // unreadable or without rowid: nothing to bring back
    const int n = sqlite3_column_count(scan.st);
    QStringList cols, marks;
    for (int i = 0; i < n; ++i) {
        cols << (i == 0 ? QStringLiteral("rowid")
                        : dialect::QuoteIdent(QString::fromUtf8(sqlite3_column_name(scan.st, i))));
        marks << QStringLiteral("?");
    }
    detail::Stmt ins;
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)").arg(q, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (sqlite3_prepare_v2(out.db, sql.toUtf8().constData(), -1, &ins.st, nullptr) != SQLITE_OK)
        detail::RaiseSqlite(out.db, SQLITE_ERROR, out.target);

    bool whole = true;
    long long from = std::numeric_limits<long long>::min();   // the first row id not yet tried
    for (;;) {
        sqlite3_reset(scan.st);
        sqlite3_bind_int64(scan.st, 1, from);
        bool read = false;
        int rc;
        while ((rc = sqlite3_step(scan.st)) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i)
                sqlite3_bind_value(ins.st, i + 1, sqlite3_column_value(scan.st, i));
            const int irc = sqlite3_step(ins.st);
            sqlite3_reset(ins.st);
            if (irc != SQLITE_DONE)
                detail::RaiseSqlite(out.db, irc, out.target);
            // A row out of order on a damaged page is kept, but never moves the walk back.
            const long long id = sqlite3_column_int64(scan.st, 0);
            if (id >= from) {
                read = true;
                if (id == kMax) {
                    sqlite3_reset(scan.st);
                    return whole;
                }
                from = id + 1;
            }
        }
        sqlite3_reset(scan.st);
        if (rc == SQLITE_DONE)
            return whole;
        whole = false;
        // Nothing read at `from`: the first row there cannot be read and is given up.
        if (!read) {
            if (from == kMax)
                return whole;
            ++from;
        }
        // Seek at from, from + 1, from + 3, from + 7, ... for a row whose id reads.
        const std::uint64_t room = static_cast<std::uint64_t>(kMax) - static_cast<std::uint64_t>(from);
        bool resumed = false;
        for (std::uint64_t offset = 0; offset <= room; offset = offset * 2 + 1) {
            const long long at = from + static_cast<long long>(offset);
            sqlite3_reset(probe.st);
            sqlite3_bind_int64(probe.st, 1, at);
            const int prc = sqlite3_step(probe.st);
            if (prc == SQLITE_DONE) {
                sqlite3_reset(probe.st);
                return whole;
            }
            if (prc == SQLITE_ROW) {
                from = std::max(at, static_cast<long long>(sqlite3_column_int64(probe.st, 0)));
                resumed = true;
                break;
            }
            if (offset == static_cast<std::uint64_t>(kMax))
                break;
        }
        sqlite3_reset(probe.st);
        if (!resumed)
            return whole;
    }
}

// Per declared column of a table of the rebuilt file: 'T' where SQLite keeps
// numbers as text, 'N' where a column may hold anything.
QByteArray affinities(Rescue &out, const QString &table)
{
    QByteArray kinds;
    detail::Stmt st;
    if (sqlite3_prepare_v2(out.db, QStringLiteral("PRAGMA table_info(%1)").arg(dialect::QuoteIdent(table)).toUtf8().constData(),
                           -1, &st.st, nullptr) != SQLITE_OK)
        detail::RaiseSqlite(out.db, SQLITE_ERROR, out.target);
    while (sqlite3_step(st.st) == SQLITE_ROW) {
        const QByteArray type = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st.st, 2))).toUpper();
        const bool text = !type.contains("INT")
                          && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
        kinds.append(text ? 'T' : 'N');
    }
    return kinds;
}

// Copies the rows the table pages give for table t; false when its pages met
// damage. A row id already taken keeps its first row.
bool salvagePages(detail::LeafPages &pages, size_t t, Rescue &out, const QString &table)
{
    if (!pages.usable())
        return false;
    QStringList cols;
    {
        detail::Stmt st;
        if (sqlite3_prepare_v2(out.db, QStringLiteral("SELECT * FROM %1").arg(dialect::QuoteIdent(table)).toUtf8().constData(),
                               -1, &st.st, nullptr) != SQLITE_OK)
            detail::RaiseSqlite(out.db, SQLITE_ERROR, out.target);
        for (int i = 0; i < sqlite3_column_count(st.st); ++i)
            cols << dialect::QuoteIdent(QString::fromUtf8(sqlite3_column_name(st.st, i)));
    }
    // A record may hold fewer values than the table has columns (the rest take
    // their defaults), never more that are kept.
    std::vector<std::unique_ptr<detail::Stmt>> inserts(cols.size() + 1);
    const int encoding = pages.textEncoding();
    return pages.rows(t, [&](long long rowid, const std::vector<detail::PageValue> &values) {
        const int n = int(std::min<size_t>(values.size(), size_t(cols.size())));
        auto &ins = inserts[n];
        if (!ins) {
            ins = std::make_unique<detail::Stmt>();
            const QString sql = QStringLiteral("INSERT OR IGNORE INTO %1 (rowid%2) VALUES (?%3)")
                                    .arg(dialect::QuoteIdent(table),
                                         n ? QStringLiteral(",") + cols.mid(0, n).join(QLatin1Char(',')) : QString(),
                                         QStringLiteral(",?").repeated(n));
            if (sqlite3_prepare_v2(out.db, sql.toUtf8().constData(), -1, &ins->st, nullptr) != SQLITE_OK)
                detail::RaiseSqlite(out.db, SQLITE_ERROR, out.target);
        }
        sqlite3_bind_int64(ins->st, 1, rowid);
        for (int i = 0; i < n; ++i) {
            const detail::PageValue &v = values[i];
            switch (v.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(ins->st, i + 2, v.i); break;
            case SQLITE_FLOAT: sqlite3_bind_double(ins->st, i + 2, v.d); break;
            case SQLITE_TEXT:
                sqlite3_bind_text64(ins->st, i + 2, v.bytes.constData(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT,
                                    static_cast<unsigned char>(encoding));
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob64(ins->st, i + 2, v.bytes.constData(), sqlite3_uint64(v.bytes.size()), SQLITE_TRANSIENT);
                break;
            default: sqlite3_bind_null(ins->st, i + 2);
            }
        }
        const int rc = sqlite3_step(ins->st);
        sqlite3_reset(ins->st);
        if (rc != SQLITE_DONE)
            detail::RaiseSqlite(out.db, rc, out.target);
    });
}

// Rebuilds a damaged database from its schema and the rows that can be read
// into a new file beside target; whole[table] tells whether every row came.
// A file of the current layout is rebuilt on the layout's schema where its
// own is damaged (layout: the template's, empty when there is none).
QString salvageBeside(DbCore &c, const QString &target, std::map<QString, bool> &whole,
                      const std::vector<detail::SchemaObject> &layout)
{
    std::vector<detail::SchemaObject> own;
    // Without the whole schema there is nothing to rebuild on.
    if (!detail::ReadSchema(c.db, own))
        throw Error(errCorrupt, c.path);
    const int appId = detail::PragmaInt(c, "PRAGMA application_id");
    const int version = detail::PragmaInt(c, "PRAGMA user_version");
    const std::vector<detail::SchemaObject> objects =
        detail::RebuildPlan(c.db, own, version == kSchemaVersion ? layout : std::vector<detail::SchemaObject>(), c.path);

    Rescue out;
    out.path = TempPathBeside(target);
    out.target = target;
    if (sqlite3_open_v2(QFile::encodeName(out.path).constData(), &out.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) != SQLITE_OK)
        throw Error(errReadOnlyFile, target);
    // A definition that does not build is damage that the stored text carries.
    const auto create = [&](const detail::SchemaObject &o) {
        if (sqlite3_exec(out.db, o.sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw Error(errCorrupt, c.path);
    };
    // The copy is a file of its own until the rename: no journal is needed,
    // and it is synced whole before its name changes.
    out.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    out.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    out.exec(QStringLiteral("BEGIN"));
    out.exec(QStringLiteral("PRAGMA application_id = %1").arg(appId));
    out.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    for (const auto &o : objects)
        if (o.type == QLatin1String("table"))
            create(o);
    // The table pages first, each row where its page's place in the tree
    // puts it before any other claim to its row id; then what SQLite's own
    // walk reads and the pages did not give.
    std::vector<detail::LeafPages::Table> tables;
    for (const auto &o : objects)
        if (o.type == QLatin1String("table"))
            tables.push_back({o.name, o.root, affinities(out, o.name)});
    detail::LeafPages pages(c.db);
    pages.map(tables);
    for (size_t t = 0; t < tables.size(); ++t) {
        const bool read = salvagePages(pages, t, out, tables[t].name);
        // A table whose definition SQLite could not read has only its pages.
        const bool walked = !detail::ReadsTable(c.db, tables[t].name) || salvageTable(c, out, tables[t].name);
        whole[tables[t].name] = walked && read;
    }
    // Indexes, views and triggers after the rows: an index is built from them.
    for (const char *kind : {"index", "view", "trigger"})
        for (const auto &o : objects)
            if (o.type == QLatin1String(kind))
                create(o);
    out.exec(QStringLiteral("COMMIT"));
    sqlite3_close_v2(out.db);
    out.db = nullptr;
    syncFile(out.path);
    out.keep = true;
    return out.path;
}

// The repair's open, which never writes into the file: the damaged file it
// keeps must be the input byte for byte. A file that an open refuses for its
// shape (cut short, or not a whole number of pages, as a failing disk or copy
// leaves it) is still opened when SQLite reads it as a database of ours: such
// files are what the repair is for. The file is read through SQLite only, and
// held from the first read: under the exclusive lock of an open where taking
// it writes nothing, else under the shared lock that the first read takes
// (SQLite writes its page count into a file shorter than it says when a write
// lock is taken), which no other program can write past either.
std::shared_ptr<DbCore> openForRepair(const QString &path, bool &misshapen)
{
    misshapen = false;
    if (path.trimmed().isEmpty())
        throw Error(errInvalidPath, path);
    const QFileInfo fi(path);
    if (!fi.exists())
        throw Error(fi.absoluteDir().exists() ? errFileNotFound : errInvalidPath, path);
    if (fi.isDir())
        throw Error(errInvalidPath, path);
    const bool writeBits = fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
    if (!fi.isReadable() || !writeBits || !fi.isWritable()
        || ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0)
        throw Error(errReadOnlyFile, path);

    auto core = std::make_shared<DbCore>();
    core->path = fi.absoluteFilePath();
    core->exclusive = true;
    const auto fail = [&](int rc) {
        core->close();
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw Error(errFileInUse, path);
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            throw Error(errNotADatabase, path);
        throw Error(errReadOnlyFile, path);
    };
    int rc = sqlite3_open_v2(QFile::encodeName(core->path).constData(), &core->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    sqlite3_extended_result_codes(core->db, 1);
    sqlite3_busy_timeout(core->db, 0);
    // writable_schema lets SQLite read a file shorter than its header says
    // (the missing pages read as empty) instead of refusing it whole; nothing
    // here writes the schema. Checking each page's cells as it is read keeps
    // a damaged page from being read past its end, so that the same file
    // always reads the same.
    rc = sqlite3_exec(core->db,
                      "PRAGMA locking_mode = EXCLUSIVE; PRAGMA writable_schema = ON; PRAGMA cell_size_check = ON; "
                      "BEGIN; SELECT count(*) FROM sqlite_master; COMMIT",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    {
        const detail::FileBytes file(core->db);
        uchar magic[16];
        if (!file.ok() || file.size() < 512 || !file.read(magic, sizeof magic, 0)
            || std::memcmp(magic, "SQLite format 3", 16) != 0) {
            core->close();
            throw Error(errNotADatabase, path);
        }
    }
    try {
        if (detail::PragmaInt(*core, "PRAGMA application_id") != detail::kApplicationId) {
            core->close();
            throw Error(errNotADatabase, path);
        }
        if (detail::PragmaInt(*core, "PRAGMA user_version") > kSchemaVersion) {
            core->close();
            throw Error(errNewerFormat, path);
        }
        // The pages are read from the file itself below, and the copy kept is
        // of the file: the commits of a log another program left go into it first.
        takeInLog(*core);
        const detail::FileBytes file(core->db);
        uchar h[100];
        if (!file.ok() || !file.read(h, sizeof h, 0)) {
            core->close();
            throw Error(errNotADatabase, path);
        }
        const long long pageSize = ((h[16] << 8) | h[17]) == 1 ? 65536 : ((h[16] << 8) | h[17]);
        const auto be32 = [&](int at) { return (quint32(h[at]) << 24) | (quint32(h[at + 1]) << 16) | (quint32(h[at + 2]) << 8) | h[at + 3]; };
        const quint32 counted = be32(28);
        misshapen = file.size() % pageSize != 0
                    || (counted != 0 && be32(24) == be32(92) && counted * pageSize > file.size());
        if (counted == quint32(detail::PragmaInt(*core, "PRAGMA page_count"))) {
            rc = sqlite3_exec(core->db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                fail(rc);
        }
    } catch (const Error &e) {
        core->close();
        if (e.Number() == errCorrupt)
            throw Error(errNotADatabase, path);
        throw;
    }
    return core;
}

// The tables of a repaired file with their rows, beside what the damaged
// file counted.
std::vector<RepairReport::Table> tally(DbCore &source, sqlite3 *db, const QString &rebuilt, const std::map<QString, bool> &whole)
{
    std::vector<RepairReport::Table> out;
    detail::Stmt st;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                           "AND name NOT LIKE 'vx\\_%' ESCAPE '\\' ORDER BY rowid",
                           -1, &st.st, nullptr) != SQLITE_OK)
        detail::RaiseSqlite(db, SQLITE_ERROR, rebuilt);
    while (sqlite3_step(st.st) == SQLITE_ROW) {
        RepairReport::Table t;
        t.name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.st, 0)));
        t.rows = countRows(db, t.name);
        t.before = countRows(source.db, t.name);
        const auto it = whole.find(t.name);
        t.whole = it == whole.end() || it->second;
        out.push_back(t);
    }
    return out;
}

// The rows of a rebuilt file that refer to a row that did not come back, per
// reference: how many, and how many distinct values they name.
std::vector<RepairReport::Orphans> orphansOf(sqlite3 *db, const QString &rebuilt)
{
    std::vector<RepairReport::Orphans> out;
    detail::Stmt refs;
    // One row per referencing column; the parent's key compares with its own collation.
    if (sqlite3_prepare_v2(db,
                           "SELECT m.name, f.\"table\", f.\"from\", f.\"to\" FROM sqlite_master AS m, "
                           "pragma_foreign_key_list(m.name) AS f WHERE m.type = 'table' ORDER BY m.rowid, f.id",
                           -1, &refs.st, nullptr) != SQLITE_OK)
        detail::RaiseSqlite(db, SQLITE_ERROR, rebuilt);
    const auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(refs.st, i))); };
    while (sqlite3_step(refs.st) == SQLITE_ROW) {
        RepairReport::Orphans o{text(0), text(1)};
        const QString from = dialect::QuoteIdent(text(2)), to = dialect::QuoteIdent(text(3));
        const QString sql = QStringLiteral("SELECT count(*), count(DISTINCT c.%1) FROM %2 AS c WHERE c.%1 IS NOT NULL "
                                           "AND NOT EXISTS (SELECT 1 FROM %3 AS p WHERE p.%4 = c.%1)")
                                .arg(from, dialect::QuoteIdent(o.table), dialect::QuoteIdent(o.parent), to);
        detail::Stmt st;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st.st, nullptr) != SQLITE_OK
            || sqlite3_step(st.st) != SQLITE_ROW)
            continue;   // a reference to a table that is not there names nothing to count
        o.rows = sqlite3_column_int64(st.st, 0);
        o.keys = sqlite3_column_int64(st.st, 1);
        if (o.rows > 0)
            out.push_back(o);
    }
    return out;
}

} // namespace

RepairReport RepairDatabase(const QString &chosen, const QString &, const QString &layoutFrom)
{
    // Through a link, the file it names is rebuilt and its copy kept beside it.
    const QString path = vb::FollowLinks(chosen);
    RemoveStaleTemps(path);
    // The repair rebuilds the file whatever its password (it shows no data),
    // under the same lock as an open.
    bool misshapen = false;
    auto core = openForRepair(path, misshapen);
    RepairReport report;
    QString tmp;
    try {
        std::map<QString, bool> whole;
        // A stored definition that no longer parses is damage that SQLite's
        // check does not see (it checks only what it could read).
        std::vector<detail::SchemaObject> own;
        if (detail::ReadSchema(core->db, own) && detail::SchemaParsed(core->db, own) && soundFile(*core)) {
            try {
                tmp = vacuumBeside(*core, path);
            } catch (const Error &e) {
                if (e.Number() != errCorrupt)
                    throw;
            }
            if (!tmp.isEmpty() && !soundCopy(tmp)) {
                RemoveTemp(tmp);
                tmp.clear();
            }
        }
        report.damaged = misshapen || tmp.isEmpty();
        if (tmp.isEmpty()) {
            tmp = salvageBeside(*core, path, whole, detail::TemplateLayout(layoutFrom));
            if (!soundCopy(tmp))
                throw Error(errCorrupt, path);
        }
        {
            Conn c(tmp, SQLITE_OPEN_READONLY);
            if (!c.db)
                throw Error(errReadOnlyFile, tmp);
            report.tables = tally(*core, c.db, tmp, whole);
            if (report.damaged)
                report.orphans = orphansOf(c.db, tmp);
        }
        QFile::setPermissions(tmp, QFileInfo(core->path).permissions());
        if (report.damaged) {
            report.damagedCopy = DamagedCopyPath(core->path);
            keepCopy(*core, report.damagedCopy);
        }
        // rename() replaces the old file in one step: never half of either.
        if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(core->path).constData()) != 0) {
            // The kept copy is only a second copy of the untouched file so far.
            if (report.damaged)
                QFile::remove(report.damagedCopy);
            throw Error(errReadOnlyFile, path);
        }
        tmp.clear();
        // The file is replaced from here on: a folder that cannot be synced
        // is told with that, not as a failed repair.
        QString why;
        if (!vb::SyncFolderOf(core->path, &why))
            report.unsynced = why;
    } catch (...) {
        if (!tmp.isEmpty())
            RemoveTemp(tmp);
        core->close();
        throw;
    }
    core->close();
    return report;
}

bool Repairable(const QString &path)
{
    try {
        bool misshapen = false;
        const auto core = openForRepair(path, misshapen);
        std::vector<detail::SchemaObject> own;
        const bool listed = detail::ReadSchema(core->db, own);
        core->close();
        return listed;
    } catch (const Error &) {
        return false;
    }
}

QString DamagedCopyPath(const QString &path)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    const bool dotted = name.size() > 4 && name.at(name.size() - 4) == QLatin1Char('.');
    const QString stem = dotted ? name.left(name.size() - 4) : name;
    const QString ext = dotted ? name.right(4) : QString();
    for (int n = 1;; ++n) {
        const QString mark = n == 1 ? QStringLiteral(" (danneggiato)") : QStringLiteral(" (danneggiato %1)").arg(n);
        const QString candidate = fi.absoluteDir().filePath(stem + mark + ext);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

} // namespace DBEngine

} // namespace dao
