#pragma once
// What compaction, repair and conversion share: the file the user chose in the
// main window's dialog, the backup name, the check that a job's files are
// distinct, and the backup swap that puts a finished file in place.
#include <QString>
#include <QStringList>

namespace tools {

// FileName of the main window's common dialog (empty with no main window).
QString ChosenPath();

// The backup of path: its last 4 characters replaced by ".bak", in its folder.
QString BackupPath(const QString &path);

// Raises an engine error with an Italian text when two of the paths name the
// same file, so no job ever writes over the file it reads.
void CheckDistinctPaths(const QStringList &paths);

// The backup swap: the finished file newFile takes the name target and the old
// target becomes its backup (BackupPath), replacing an earlier backup. The new
// file goes in with one rename, so target is at every moment either the whole
// old file or the whole new one; on a failure target is left as it was and
// newFile is the caller's to remove.
void SwapInNew(const QString &target, const QString &newFile);

// The end of a swap: "Compattazione eseguita." with its Yes/No question; No
// deletes the backup of target.
void AskKeepBackup(const QString &target);

} // namespace tools
