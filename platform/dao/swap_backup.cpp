// The backup of a swap is deleted only while it is still the copy that the
// swap made.
#include "platform/dao/core.h"
#include "platform/dao/leafpages.h"
#include "platform/dao/swap.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <unistd.h>

namespace dao::DBEngine {

namespace {

bool readCounter(sqlite3 *db, quint32 &counter)
{
    const detail::FileBytes file(db);
    unsigned char b[4] = {};
    if (!file.ok() || file.size() < 28 || !file.read(b, 4, 24))
        return false;
    counter = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    return true;
}

} // namespace

quint32 ChangeCounter(Database &held)
{
    detail::DbCore &c = *held.core_();
    c.requireOpen();
    quint32 counter = 0;
    if (!readCounter(c.db, counter))
        throw Error(errReadOnlyFile, c.path);
    return counter;
}

bool RemoveUnchangedBackup(const QString &backup, quint32 copied)
{
    const QFileInfo fi(backup);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    // Never a second connection of ours to a file open here: its locks are the process's.
    if (!fi.isFile() || IsOpenHere(backup))
        return false;
    sqlite3 *db = nullptr;
    bool removed = false;
    if (sqlite3_open_v2(QFile::encodeName(backup).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 0);
        quint32 now = 0;
        // Under the write lock no other program commits into the file until it has no name.
        if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            removed = readCounter(db, now) && now == copied
                      && ::unlink(QFile::encodeName(backup).constData()) == 0;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close_v2(db);
    return removed;
}

} // namespace dao::DBEngine
