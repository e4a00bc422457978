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

} // namespace DBEngine

} // namespace dao
