// Compaction, and what it shares with the repair: each writes a new file
// beside its target, checks it, and renames it into place only when whole and
// sound. A source is checked before the job starts.
#include "platform/dao/maintenance.h"
#include "platform/dao/leafpages.h"
#include "platform/dao/swap.h"
#include "platform/vb/Files.h"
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
    QString why;
    if (!vb::SyncFile(path, &why))
        throw Error(errDiskIo, why, QStringLiteral("DAO"));
}

void syncDir(const QString &path)
{
    QString why;
    if (!vb::SyncFolderOf(path, &why))
        throw Error(errDiskIo, why, QStringLiteral("DAO"));
}

// Keeps the file of an open connection under the name copy, byte for byte,
// without opening the file itself: a second name where the file system has
// links (nothing writes into the file), otherwise its bytes read through the
// connection's own handle.
void keepCopy(DbCore &c, const QString &copy)
{
    // link() makes a second name of a symbolic link itself, not of its file.
    if (::link(QFile::encodeName(vb::FollowLinks(c.path)).constData(), QFile::encodeName(copy).constData()) == 0)
        return;
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink())
        throw Error(errDatabaseExists, copy);
    const detail::FileBytes file(c.db);
    bool ok = file.ok();
    {
        QFile out(copy);
        ok = ok && out.open(QIODevice::NewOnly | QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (long long at = 0; ok && at < file.size(); at += chunk.size()) {
            const int n = int(std::min<long long>(chunk.size(), file.size() - at));
            ok = file.read(chunk.data(), n, at) && out.write(chunk.constData(), n) == n;
        }
        ok = ok && out.flush();
        out.close();
        ok = ok && out.error() == QFileDevice::NoError;
    }
    if (!ok) {
        RemoveTemp(copy);
        throw Error(errReadOnlyFile, copy);
    }
    try {
        syncFile(copy);
    } catch (...) {
        RemoveTemp(copy);
        throw;
    }
}

void takeInLog(DbCore &c)
{
    c.requireOpen();
    const auto mode = [&](const char *sql) {
        detail::Stmt st;
        int rc = sqlite3_prepare_v2(c.db, sql, -1, &st.st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st.st)) == SQLITE_ROW)
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st.st, 0)));
        c.fail(rc, c.path);
        return QByteArray();
    };
    // SQLite reads a log beside the file whatever the file's header says.
    if (mode("PRAGMA journal_mode") == "wal" && mode("PRAGMA journal_mode = DELETE") != "delete")
        throw Error(errFileInUse, c.path);
    // The index of the log: under the exclusive lock no other connection has
    // it open, and this one (in exclusive locking mode) never opened it.
    const char *file = sqlite3_db_filename(c.db, "main");
    const QString shm = (file && *file ? QString::fromUtf8(file) : vb::FollowLinks(c.path)) + QStringLiteral("-shm");
    if (QFileInfo(shm).isFile() && !QFileInfo(shm).isSymLink())
        QFile::remove(shm);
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
    // A journal of the copy that its writer kept after a failed sync of its
    // own: the copy is whole (checked below), and no one will read it.
    QFile::remove(tmp + QStringLiteral("-journal"));
    // The copy must be whole on disk before its name can change.
    try {
        syncFile(tmp);
    } catch (...) {
        RemoveTemp(tmp);
        throw;
    }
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

std::shared_ptr<Database> CompactDatabaseHeld(const QString &source, const QString &dest, const QString &password)
{
    if (QFileInfo::exists(dest))
        throw Error(errDatabaseExists, dest);
    if (!QFileInfo(dest).absoluteDir().exists())
        throw Error(errInvalidPath, dest);
    RemoveStaleTemps(dest);
    static Workspace ws(QStringLiteral("#Compact#"));
    auto db = ws.OpenDatabase(source, true, false, password);
    try {
        takeInLog(*db->core_());
        // A copy would carry the damage of a damaged file on, and then take its place.
        if (!soundFile(*db->core_()))
            throw Error(errCorrupt, source);
        const QString tmp = vacuumBeside(*db->core_(), dest);
        if (!soundCopy(tmp)) {
            RemoveTemp(tmp);
            throw Error(errCorrupt, dest);
        }
        const QString why = vb::CommitNewBeside(tmp, dest);
        if (!why.isEmpty())
            throw Error(errDiskIo, why, QStringLiteral("DAO"));
    } catch (...) {
        db->Close();
        throw;
    }
    return db;
}

void CompactDatabase(const QString &source, const QString &dest, const QString &, int, const QString &password)
{
    CompactDatabaseHeld(source, dest, password)->Close();
}

void SwapIn(Database &held, const QString &newFile, const QString &backup)
{
    DbCore &c = *held.core_();
    c.requireOpen();
    // A link keeps naming the file it names; that file is the one replaced.
    const QString target = vb::FollowLinks(c.path);
    const QByteArray t = QFile::encodeName(target), b = QFile::encodeName(backup);
    // A backup that is a second name of the file itself is what a swap killed
    // before the new file went in leaves: no backup, and a name the rename
    // below could not take (a rename onto the same file does nothing).
    if (QFileInfo(backup).canonicalFilePath() != QFileInfo(target).canonicalFilePath() && vb::SameFile(target, backup))
        ::unlink(b.constData());
    auto undo = [&](bool backupMade) {
        RemoveTemp(newFile);
        // The backup is only a second name (or copy) of the untouched file so far.
        if (backupMade)
            QFile::remove(backup);
    };
    const QString second = TempPathBeside(target);
    try {
        takeInLog(c);
        keepCopy(c, second);
    } catch (...) {
        undo(false);
        throw;
    }
    if (::rename(QFile::encodeName(second).constData(), b.constData()) != 0) {
        RemoveTemp(second);
        undo(false);
        throw Error(errReadOnlyFile, backup);
    }
    try {
        // The backup's name is on disk before the file's own name moves on.
        syncDir(backup);
        QFile::setPermissions(newFile, QFileInfo(target).permissions());
        syncFile(newFile);
    } catch (...) {
        undo(true);
        throw;
    }
    if (::rename(QFile::encodeName(newFile).constData(), t.constData()) != 0) {
        undo(true);
        throw Error(errReadOnlyFile, target);
    }
    QString why;
    if (vb::SyncFolderOf(target, &why))
        return;
    // The new name may not be on disk: the old file takes its name back from
    // its backup, so that what the user is told matches what the disk holds.
    // Once it has, the backup's name is gone, whether or not the folder syncs
    // again; where it could not, the new file keeps the name.
    if (::rename(b.constData(), t.constData()) == 0) {
        vb::SyncFolderOf(target);
        why += QStringLiteral(" Il file originale è stato ripristinato.");
    } else {
        why += QStringLiteral(" Il nuovo file ha preso il posto del file originale, che è conservato come '%1'.")
                   .arg(QDir::toNativeSeparators(backup));
    }
    throw Error(errDiskIo, why, QStringLiteral("DAO"));
}

bool IsSound(Database &db)
{
    return soundFile(*db.core_());
}

} // namespace DBEngine

} // namespace dao
