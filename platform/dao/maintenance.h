#pragma once
// What compaction and repair share: syncing the files they write, the clean
// copy of an open database, and the checks of a source and of a result.
#include "platform/dao/core.h"

#include <QString>

struct sqlite3;

namespace dao::DBEngine::maint {

// Sync a file, or the folder that holds path. A failed sync is a failed job:
// dao::Error 3043 with the reason, for the user.
void syncFile(const QString &path);
void syncDir(const QString &path);

// Writes a clean copy of an open database into a new file beside target.
QString vacuumBeside(detail::DbCore &c, const QString &target);

// Keeps the file of an open connection under the name copy, never opening
// the file itself (closing that descriptor would drop the connection's lock):
// a second name where the file system has links, otherwise a page-for-page
// copy through SQLite, synced, which takes damaged pages as they are.
void keepCopy(detail::DbCore &c, const QString &copy);

// Takes in what another program left in a write-ahead log beside the file of
// a job's connection, held under the job's exclusive lock: the log's commits
// go into the file itself, the file goes back to a rollback journal, and the
// log and its index beside it are gone. A job runs it before anything reads
// the file's own bytes or keeps a copy of them, and before a new file takes
// the name (the next open would replay an old log into it).
void takeInLog(detail::DbCore &c);

// True when SQLite's integrity check finds nothing wrong on a connection.
bool soundConnection(sqlite3 *db);
bool soundFile(detail::DbCore &c);
// The check of a job's result before it replaces anything.
bool soundCopy(const QString &path);

long long countRows(sqlite3 *db, const QString &table);

// A connection of a new file of ours (never the user's), closed with it.
struct Conn
{
    sqlite3 *db = nullptr;
    Conn(const QString &path, int flags);
    ~Conn();
    Conn(const Conn &) = delete;
    Conn &operator=(const Conn &) = delete;
};

} // namespace dao::DBEngine::maint
