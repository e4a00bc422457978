#pragma once
// What compaction, repair and conversion share: the file the user chose in the
// main window's dialog, the backup name, the check that a job's files are
// distinct, and the backup swap that puts a finished file in place.
#include <QString>
#include <QStringList>

namespace dao { class Database; }

namespace tools {

// FileName of the main window's common dialog (empty with no main window).
QString ChosenPath();

// The backup of path: its last 4 characters replaced by ".bak", in its folder
// (of the file it names, when path is a link: the file the job replaces).
QString BackupPath(const QString &path);

// Raises an engine error with an Italian text when two of the paths name the
// same file, so no job ever writes over the file it reads.
void CheckDistinctPaths(const QStringList &paths);

// What a killed run of a job on target left beside it: temporaries of
// processes no longer running, and a backup that is only a second name of
// target itself (a swap killed between its two renames).
void ClearLeftovers(const QString &target);

// The backup swap: the finished file newFile (closed) takes the name of the
// file that held has open, and the old file becomes its backup (BackupPath),
// replacing an earlier backup. held keeps the old file locked through the
// swap, so nothing is written into it that the swap would then put aside;
// the caller closes it after. The new file goes in with one rename, so the
// name is at every moment either the whole old file or the whole new one; on
// a failure the old file is in its place and newFile is gone. Returns the
// backup's change counter as the swap made it, for AskKeepBackup.
quint32 SwapInNew(dao::Database &held, const QString &newFile);

// The end of a swap: "Compattazione eseguita." with its Yes/No question; No
// deletes the backup of target, unless it is no longer the copy the swap made
// (copied, from SwapInNew): then it stays and the user is told why.
void AskKeepBackup(const QString &target, quint32 copied);

} // namespace tools
