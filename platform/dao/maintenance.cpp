// Compaction, and what it shares with the repair: each writes a new file
// beside its target, checks it, and renames it into place only when whole and
// sound. A source is checked before the job starts.
#include "platform/dao/maintenance.h"
#include "platform/dao/dialect.h"
#include "platform/dao/values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <map>
#include <unistd.h>

namespace dao {

using detail::DbCore;

namespace DBEngine {

namespace maint {

void syncFile(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite)) {
        ::fsync(f.handle());
        f.close();
    }
}

void syncDir(const QString &path)
{
    const QByteArray d = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(d.constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString vacuumBeside(detail::DbCore &c, const QString &target)
{
    const QString tmp = TempPathBeside(target);
    sqlite3_stmt *st = c.prepareOwned(QStringLiteral("VACUUM INTO ?1"));
    values::Bind(st, 1, tmp);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        RemoveTemp(tmp);
        c.fail(rc, c.path);
    }
    // The copy must be whole on disk before its name can change.
    syncFile(tmp);
    return tmp;
}

bool soundConnection(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    bool ok = false;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        ok = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return ok;
}

bool soundFile(detail::DbCore &c)
{
    return soundConnection(c.db);
}

Conn::Conn(const QString &path, int flags)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

Conn::~Conn()
{
    sqlite3_close_v2(db);
}

bool soundCopy(const QString &path)
{
    Conn c(path, SQLITE_OPEN_READONLY);
    return c.db && soundConnection(c.db);
}

long long countRows(sqlite3 *db, const QString &table)
{
    detail::Stmt st;
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM %1").arg(dialect::QuoteIdent(table)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st.st, nullptr) != SQLITE_OK || sqlite3_step(st.st) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st.st, 0);
}

} // namespace maint

using namespace maint;

void CompactDatabase(const QString &source, const QString &dest, const QString &, int, const QString &password)
{
    if (QFileInfo::exists(dest))
        throw Error(errDatabaseExists, dest);
    if (!QFileInfo(dest).absoluteDir().exists())
        throw Error(errInvalidPath, dest);
    RemoveStaleTemps(dest);
    Workspace ws(QStringLiteral("#Compact#"));
    auto db = ws.OpenDatabase(source, true, false, password);
    // A copy would carry the damage of a damaged file on, and then take its place.
    if (!soundFile(*db->core_())) {
        db->Close();
        throw Error(errCorrupt, source);
    }
    const QString tmp = vacuumBeside(*db->core_(), dest);
    db->Close();
    if (!soundCopy(tmp)) {
        RemoveTemp(tmp);
        throw Error(errCorrupt, dest);
    }
    if (QFileInfo::exists(dest) || !QFile::rename(tmp, dest)) {
        RemoveTemp(tmp);
        throw Error(errDatabaseExists, dest);
    }
    syncDir(dest);
}

bool IsSound(Database &db)
{
    return soundFile(*db.core_());
}

} // namespace DBEngine

} // namespace dao
