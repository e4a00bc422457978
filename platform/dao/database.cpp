#include "platform/dao/core.h"
#include "platform/dao/dialect.h"
#include "platform/dao/native.h"
#include "platform/dao/swap.h"
#include "platform/dao/values.h"
#include "platform/vb/Files.h"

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

// ---- Files open here ---------------------------------------------------------------------

namespace {

QMutex openFilesMutex;
std::set<const DbCore *> openFiles;

bool fileIdOf(const QString &path, unsigned long long id[2])
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    id[0] = static_cast<unsigned long long>(st.st_dev);
    id[1] = static_cast<unsigned long long>(st.st_ino);
    return true;
}

void registerOpenFile(DbCore &c)
{
    if (!fileIdOf(c.path, c.fileId))
        return;
    QMutexLocker lock(&openFilesMutex);
    openFiles.insert(&c);
}

void unregisterOpenFile(const DbCore &c)
{
    QMutexLocker lock(&openFilesMutex);
    openFiles.erase(&c);
}

} // namespace

// ---- Connection ------------------------------------------------------------------------

DbCore::~DbCore()
{
    close();
}

void DbCore::close()
{
    if (!db)
        return;
    // Recordsets first: their statements must go before the connection.
    const std::set<RsCore *> rs = recordsets;
    for (RsCore *r : rs)
        r->closeCore();
    recordsets.clear();
    for (auto &w : pendingKeysets)
        if (auto k = w.lock())
            k->pending.reset();
    for (auto &w : pendingCaches)
        if (auto c = w.lock())
            c->pending.reset();
    pendingKeysets.clear();
    pendingCaches.clear();
    for (sqlite3_stmt *st : std::as_const(cache))
        sqlite3_finalize(st);
    cache.clear();
    dropSpares();
    if (transLevel > 0)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    transLevel = 0;
    sqlite3_close_v2(db);
    db = nullptr;
    unregisterOpenFile(*this);
}

} // namespace detail

using detail::DbCore;

namespace {
// The file routines refuse to write over a database this process has open.
[[maybe_unused]] const bool g_checkRegistered = (vb::SetOpenDatabaseCheck(&IsOpenHere), true);
} // namespace

bool IsOpenHere(const QString &path)
{
    unsigned long long id[2];
    if (!detail::fileIdOf(path, id))
        return false;
    QMutexLocker lock(&detail::openFilesMutex);
    for (const DbCore *c : detail::openFiles)
        if (c->fileId[0] == id[0] && c->fileId[1] == id[1])
            return true;
    return false;
}

// ---- Password -------------------------------------------------------------------------------

namespace {

constexpr int kIterations = 10000;

QString passwordOf(const QString &connect)
{
    const int at = connect.indexOf(QLatin1String("PWD="), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    return connect.mid(at + 4);
}

// PBKDF2 is slow by design; an open of the same file with the same password
// in this process does not pay for it twice.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> memo;
    // Each part with its length, so no two (salt, count, password) share a key.
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QByteArray pwd = password.toUtf8();
    for (const QByteArray &part : {salt, QByteArray::number(iterations), pwd}) {
        h.addData(QByteArray::number(part.size()) + ':');
        h.addData(part);
    }
    const QByteArray key = h.result();
    QMutexLocker lock(&mutex);
    auto it = memo.constFind(key);
    if (it != memo.constEnd())
        return it.value();
    const QByteArray out = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pwd, salt,
                                                              iterations, 32);
    memo.insert(key, out);
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char d = 0;
    for (int i = 0; i < a.size(); ++i)
        d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

QString metaValue(DbCore &c, const char *key)
{
    if (!c.isTable(QStringLiteral("vx_meta")))
        return QString();
    sqlite3_stmt *st = c.cached(QStringLiteral("SELECT Valore FROM vx_meta WHERE Chiave = ?1"));
    values::Bind(st, 1, QString::fromLatin1(key));
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    return v;
}

bool checkPassword(DbCore &c, const QString &password)
{
    const QString hash = metaValue(c, "pwd_hash");
    if (hash.isEmpty())
        return true;   // a file without a password opens with any
    const QByteArray salt = QByteArray::fromHex(metaValue(c, "pwd_salt").toLatin1());
    const int iter = metaValue(c, "pwd_iter").toInt();
    if (iter <= 0 || salt.isEmpty())
        return false;
    return sameBytes(derive(password, salt, iter), QByteArray::fromHex(hash.toLatin1()));
}

void writePassword(DbCore &c, const QString &password)
{
    c.exec("CREATE TABLE IF NOT EXISTS vx_meta (Chiave TEXT PRIMARY KEY, Valore TEXT)");
    c.exec("DELETE FROM vx_meta WHERE Chiave IN ('pwd_hash','pwd_salt','pwd_iter')");
    if (password.isEmpty())
        return;
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    const QByteArray hash = derive(password, salt, kIterations);
    sqlite3_stmt *st = c.cached(QStringLiteral("INSERT INTO vx_meta (Chiave, Valore) VALUES (?1, ?2)"));
    const std::pair<const char *, QString> rows[] = {
        {"pwd_salt", QString::fromLatin1(salt.toHex())},
        {"pwd_iter", QString::number(kIterations)},
        {"pwd_hash", QString::fromLatin1(hash.toHex())},
    };
    for (const auto &r : rows) {
        sqlite3_reset(st);
        values::Bind(st, 1, QString::fromLatin1(r.first));
        values::Bind(st, 2, r.second);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            c.fail(rc);
    }
    sqlite3_reset(st);
}

int pragmaInt(DbCore &c, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(c.db, sql, -1, &st, nullptr);
    int v = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            v = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        c.fail(rc);
    return v;
}

quint32 be32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The file must look like a whole SQLite database: SQLite takes an empty file
// for a new database and a short one for a database that is merely small.
// The check reads through the connection's own handle, inside its first read
// transaction: a hot journal has been rolled back by then, and no descriptor
// of ours is ever opened on a file that may be open here (closing it would
// drop every lock this process holds on the file).
void checkFileShape(DbCore &c, const QString &path)
{
    sqlite3_file *f = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        throw Error(errReadOnlyFile, path);
    sqlite3_int64 size = 0;
    if (f->pMethods->xFileSize(f, &size) != SQLITE_OK)
        throw Error(errReadOnlyFile, path);
    if (size < 512)
        throw Error(errNotADatabase, path);
    uchar p[100];
    if (f->pMethods->xRead(f, p, sizeof p, 0) != SQLITE_OK
        || memcmp(p, "SQLite format 3", 16) != 0)
        throw Error(errNotADatabase, path);
    qint64 pageSize = (p[16] << 8) | p[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        throw Error(errNotADatabase, path);
    const quint32 change = be32(p + 24), pages = be32(p + 28), validFor = be32(p + 92);
    if (pages != 0 && change == validFor && static_cast<qint64>(pages) * pageSize > size)
        throw Error(errNotADatabase, path);
}

// A connection in exclusive locking mode keeps its journal after a commit,
// with the header zeroed, until it closes; a process killed before that
// leaves it beside the file. Such a journal holds nothing to roll back (SQLite
// takes a journal whose first byte is zero for none), and under the exclusive
// lock nobody else can be writing one. One the connection has open itself is
// left to it.
void removeSpentJournal(DbCore &c)
{
    sqlite3_file *j = nullptr;
    if (sqlite3_file_control(c.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &j) != SQLITE_OK || (j && j->pMethods))
        return;
    const QString journal = c.path + QStringLiteral("-journal");
    const QFileInfo fi(journal);
    if (fi.isSymLink() || !fi.isFile())
        return;
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = f.read(28);
    f.close();
    if (head.count('\0') == head.size())
        QFile::remove(journal);
}

} // namespace

// ---- Workspace --------------------------------------------------------------------------

struct Workspace::Impl
{
    QString name;
    std::vector<std::weak_ptr<DbCore>> dbs;
    int level = 0;

    std::vector<std::shared_ptr<DbCore>> live()
    {
        std::vector<std::shared_ptr<DbCore>> out;
        std::vector<std::weak_ptr<DbCore>> keep;
        for (auto &w : dbs)
            if (auto c = w.lock(); c && c->isOpen()) {
                out.push_back(c);
                keep.push_back(w);
            }
        dbs = std::move(keep);
        return out;
    }
};

Workspace::Workspace(const QString &name) : d(std::make_unique<Impl>())
{
    d->name = name;
}

Workspace::~Workspace()
{
    Close();
}

QString Workspace::Name() const
{
    return d->name;
}

namespace {

// The outcome of the first read or of taking the exclusive lock.
void raiseOpenFailure(int rc, const QString &path)
{
    if (rc == SQLITE_OK)
        return;
    // A read-only connection cannot roll back a hot journal: the file holds an
    // interrupted save that only an open for writing can undo.
    if (rc == SQLITE_READONLY_ROLLBACK)
        throw Error(errInterruptedSave, path);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw Error(errFileInUse, path);
    if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        throw Error(errNotADatabase, path);
    throw Error(errReadOnlyFile, path);
}

std::shared_ptr<DbCore> openCore(const QString &path, bool exclusive, bool readOnly, const QString &connect,
                                 bool checkPwd)
{
    if (path.trimmed().isEmpty())
        throw Error(errInvalidPath, path);
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (!fi.absoluteDir().exists())
            throw Error(errInvalidPath, path);
        throw Error(errFileNotFound, path);
    }
    if (fi.isDir())
        throw Error(errInvalidPath, path);
    if (!fi.isReadable())
        throw Error(errReadOnlyFile, path);
    // A file without any write permission is read-only even for an
    // account the system would let write it.
    const bool writeBits = fi.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
    if (!readOnly && (!writeBits || !fi.isWritable()
                      || ::access(QFile::encodeName(fi.absolutePath()).constData(), W_OK) != 0))
        throw Error(errReadOnlyFile, path);

    auto core = std::make_shared<DbCore>();
    core->path = fi.absoluteFilePath();
    core->connect = connect;
    core->exclusive = exclusive;
    core->readOnly = readOnly;
    const QByteArray p = QFile::encodeName(core->path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(p.constData(), &core->db, flags, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw Error(rc == SQLITE_NOTADB ? errNotADatabase : errReadOnlyFile, path);
        sqlite3_extended_result_codes(core->db, 1);
        sqlite3_busy_timeout(core->db, 0);
        // "text" is a string in Jet and must never fall back to an identifier
        // (nor an unknown [name] to a string): SQLite's leniency is switched off.
        sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(core->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        if (exclusive)
            core->exec("PRAGMA locking_mode = EXCLUSIVE");
        // The first read of the file (the schema, which a pragma here already
        // needs) takes the shared lock; SQLite rolls a hot journal back then,
        // before anything below judges the file.
        for (const char *pragma : {"PRAGMA foreign_keys = ON", "PRAGMA synchronous = FULL"})
            raiseOpenFailure(sqlite3_exec(core->db, pragma, nullptr, nullptr, nullptr), path);
        dialect::RegisterFunctions(core->db);
        rc = sqlite3_exec(core->db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            rc = sqlite3_prepare_v2(core->db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW)
                    rc = SQLITE_OK;
            }
            sqlite3_finalize(st);
        }
        raiseOpenFailure(rc, path);
        checkFileShape(*core, path);
        if (pragmaInt(*core, "PRAGMA application_id") != detail::kApplicationId)
            throw Error(errNotADatabase, path);
        core->schemaVersion = pragmaInt(*core, "PRAGMA user_version");
        if (core->schemaVersion > kSchemaVersion)
            throw Error(errNewerFormat, path);
        if (checkPwd && !checkPassword(*core, passwordOf(connect)))
            throw Error(errWrongPassword);
        core->exec("COMMIT");
        // An exclusive open holds the file until Close: the lock is taken now
        // (the shared one is kept meanwhile in exclusive locking mode).
        if (exclusive && !readOnly) {
            raiseOpenFailure(sqlite3_exec(core->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), path);
            core->exec("COMMIT");
            removeSpentJournal(*core);
        }
        detail::registerOpenFile(*core);
    } catch (const Error &e) {
        core->close();
        if (e.Number() == 3050)
            throw Error(errFileInUse, path);
        // Damage found while opening reads as any other file that is not a database of ours.
        if (e.Number() == errCorrupt)
            throw Error(errNotADatabase, path);
        throw;
    } catch (...) {
        core->close();
        throw;
    }
    return core;
}
} // namespace

std::shared_ptr<Database> Workspace::OpenDatabase(const QString &path, bool exclusive, bool readOnly,
                                                  const QString &connect)
{
    auto core = openCore(path, exclusive, readOnly, connect, true);
    d->dbs.push_back(core);
    return std::shared_ptr<Database>(new Database(core));
}

std::shared_ptr<Database> Workspace::CreateDatabase(const QString &path, const QString &connect)
{
    const QFileInfo fi(path);
    if (fi.exists())
        throw Error(errDatabaseExists, path);
    if (!fi.absoluteDir().exists())
        throw Error(errInvalidPath, path);
    // Built under a name of its own beside the target, renamed when complete.
    RemoveStaleTemps(path);
    const QString tmp = TempPathBeside(path);
    {
        DbCore c;
        const QByteArray p = QFile::encodeName(tmp);
        int rc = sqlite3_open_v2(p.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
        try {
            if (rc != SQLITE_OK)
                throw Error(errReadOnlyFile, path);
            c.exec("BEGIN");
            c.exec(QStringLiteral("PRAGMA application_id = %1").arg(detail::kApplicationId).toUtf8().constData());
            c.exec("PRAGMA user_version = 0");
            writePassword(c, passwordOf(connect));
            c.exec("COMMIT");
            c.close();
        } catch (...) {
            c.close();
            RemoveTemp(tmp);
            throw;
        }
    }
    const QString why = vb::CommitNewBeside(tmp, path);
    if (!why.isEmpty() && QFileInfo::exists(path))
        throw Error(errDatabaseExists, path);
    if (!why.isEmpty())
        throw Error(errDiskIo, why, QStringLiteral("DAO"));
    return OpenDatabase(path, true, false, connect);
}

void Workspace::BeginTrans()
{
    for (auto &c : d->live())
        c->begin(d->level);
    ++d->level;
}

void Workspace::CommitTrans()
{
    if (d->level == 0)
        throw Error(errNoTransaction);
    for (auto &c : d->live())
        c->commit(d->level);
    --d->level;
}

void Workspace::Rollback()
{
    if (d->level == 0)
        throw Error(errNoTransaction);
    for (auto &c : d->live())
        c->rollback(d->level);
    --d->level;
}

int Workspace::TransactionLevel() const
{
    return d->level;
}

void Workspace::Close()
{
    for (auto &c : d->live())
        c->close();
    d->dbs.clear();
    d->level = 0;
}

namespace DBEngine {

Workspace &Workspaces(int index)
{
    if (index != 0)
        throw Error(errItemNotFound, QString::number(index));
    static Workspace ws;
    return ws;
}

std::shared_ptr<Workspace> CreateWorkspace(const QString &name, const QString &, const QString &)
{
    return std::make_shared<Workspace>(name);
}

} // namespace DBEngine

std::shared_ptr<Database> OpenDatabase(const QString &path, bool exclusive, bool readOnly, const QString &connect)
{
    return DBEngine::Workspaces(0).OpenDatabase(path, exclusive, readOnly, connect);
}

// ---- Database ---------------------------------------------------------------------------

Database::Database(std::shared_ptr<DbCore> core) : d(std::move(core))
{
    d->owner = this;
}

Database::~Database()
{
    Close();
    d->owner = nullptr;
}

QString Database::Name() const
{
    return d->path;
}

QString Database::Connect() const
{
    const int at = d->connect.indexOf(QLatin1String("PWD="), 0, Qt::CaseInsensitive);
    return at < 0 ? d->connect : d->connect.left(at);
}

bool Database::Updatable() const
{
    return !d->readOnly;
}

bool Database::IsOpen() const
{
    return d->isOpen();
}

int Database::SchemaVersion() const
{
    return d->schemaVersion;
}

void Database::Execute(const QString &sql, const QVariantList &params, int)
{
    d->requireOpen();
    const auto tokens = dialect::TranslateTokens(sql);
    const size_t first = [&] {
        size_t i = 0;
        while (i < tokens.size() && tokens[i].kind == dialect::Token::Space)
            ++i;
        return i;
    }();
    if (first < tokens.size() && tokens[first].upper == QLatin1String("SELECT"))
        throw Error(3065);
    if (d->readOnly)
        throw Error(errNotUpdatable);
    const QString translated = dialect::Join(tokens);
    d->settlePending();
    sqlite3_stmt *st = d->cached(translated);
    for (int i = 0; i < params.size(); ++i)
        values::Bind(st, i + 1, params[i]);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    d->wrote();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        d->fail(rc, sql);
    d->recordsAffected = sqlite3_changes(d->db);
    if (first < tokens.size() && (tokens[first].upper == QLatin1String("CREATE") || tokens[first].upper == QLatin1String("DROP")
                                  || tokens[first].upper == QLatin1String("ALTER"))) {
        d->columnsCache.clear();
        d->dropSpares();
        // Schema statements are not worth keeping prepared.
        auto it = d->cache.find(translated);
        if (it != d->cache.end()) {
            sqlite3_finalize(it.value());
            d->cache.erase(it);
        }
    }
}

int Database::RecordsAffected() const
{
    return d->recordsAffected;
}

std::vector<TableDef> Database::TableDefs() const
{
    d->requireOpen();
    std::vector<TableDef> out;
    sqlite3_stmt *st = d->prepareOwned(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'vx\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList names;
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString &n : names) {
        TableDef t;
        t.Name = n;
        for (const auto &c : d->columns(n)) {
            FieldDef f;
            f.Name = c.name;
            f.Type = c.type ? c.type : dbText;
            f.Size = values::DaoTypeSize(f.Type, c.size);
            f.Required = c.notNull;
            t.Fields.push_back(f);
        }
        out.push_back(std::move(t));
    }
    return out;
}

QStringList Database::QueryDefNames() const
{
    d->requireOpen();
    QStringList names;
    sqlite3_stmt *st = d->prepareOwned(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

bool Database::HasTable(const QString &name) const
{
    return !d->objectName(dialect::SourceName(name).isEmpty() ? name : dialect::SourceName(name)).isEmpty();
}

void Database::Close()
{
    if (d)
        d->close();
}

void Database::NewPassword(const QString &oldPassword, const QString &newPassword)
{
    d->requireOpen();
    if (d->readOnly)
        throw Error(errNotUpdatable);
    if (!checkPassword(*d, oldPassword))
        throw Error(errWrongPassword);
    d->settlePending();
    const bool own = d->transLevel == 0;
    if (own)
        d->exec("SAVEPOINT vx_pwd");
    try {
        writePassword(*d, newPassword);
    } catch (...) {
        if (own)
            d->exec("ROLLBACK TO vx_pwd");
        throw;
    }
    if (own)
        d->exec("RELEASE vx_pwd");
}

namespace native {

void ExecuteScript(Database &db, const QString &sql)
{
    db.core_()->requireOpen();
    db.core_()->settlePending();
    const QByteArray u = sql.toUtf8();
    char *err = nullptr;
    const int rc = sqlite3_exec(db.core_()->db, u.constData(), nullptr, nullptr, &err);
    sqlite3_free(err);
    db.core_()->columnsCache.clear();
    db.core_()->wrote();
    if (rc != SQLITE_OK)
        detail::RaiseSqlite(db.core_()->db, rc);
    db.core_()->schemaVersion = pragmaInt(*db.core_(), "PRAGMA user_version");
}

sqlite3 *Handle(Database &db)
{
    return db.core_()->db;
}

} // namespace native

// What the maintenance jobs (maintenance.cpp) take from the open path.
namespace detail {

std::shared_ptr<DbCore> OpenCore(const QString &path, bool exclusive, bool readOnly, const QString &connect,
                                 bool checkPassword)
{
    return openCore(path, exclusive, readOnly, connect, checkPassword);
}

int PragmaInt(DbCore &c, const char *sql)
{
    return pragmaInt(c, sql);
}

} // namespace detail

} // namespace dao
