#pragma once
// A maintenance job's result put in its source's place while the source is
// still held: the compaction that keeps its source locked, and the swap.
#include "platform/dao/dao.h"

namespace dao {

// A write, sync or rename that the disk refused; the description says why.
inline constexpr int errDiskIo = 3043;

namespace DBEngine {

// As CompactDatabase, but the source stays open under its exclusive lock: the
// database returned holds the file against every other open, from the first
// read of the compaction, until the caller closes it (after SwapIn).
std::shared_ptr<Database> CompactDatabaseHeld(const QString &source, const QString &dest,
                                              const QString &password = QString());

// Puts newFile, a finished and closed database beside the file that held has
// open, in that file's place, and keeps the old file under the name backup
// (replacing an earlier one): the backup is made as a second name of the old
// file (or a copy read through held), the folder synced, newFile synced and
// renamed over the held file's name, the folder synced again. held keeps its
// lock all the while, so nothing is written into the old file in between;
// close it after. On a failure the old file has its name, newFile is gone,
// and the error (3043 for the disk) says why; should the old file fail to
// take its name back after the last sync failed, the error says where it is.
void SwapIn(Database &held, const QString &newFile, const QString &backup);

// SQLite's change counter (header bytes 24 to 27) of the file that held has
// open, read through its connection: what a swap's backup holds as it is made.
quint32 ChangeCounter(Database &held);

// Deletes backup, the old file of a swap, only while its change counter is
// still copied. A program that had the file open before the swap writes into
// it still, as into its own file, and whatever it saves there is in no other
// file. The check and the deletion happen under SQLite's exclusive lock on it,
// so no save comes in between. False when the file stays: it has changed, is
// in use, or cannot be checked. True when it is gone (or was not there).
bool RemoveUnchangedBackup(const QString &backup, quint32 copied);

} // namespace DBEngine

} // namespace dao
