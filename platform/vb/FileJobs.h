#pragma once
// What the jobs that replace or create a user's file take beyond Files.h: a
// file that must be new, the user's file set aside while a job puts a new one in its place, and the check of every sync
// that lets a test make one fail.
#include "platform/vb/Files.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace vb {

// True when both paths name one file (one inode: a file and a hard link of it).
bool SameFile(const QString &a, const QString &b);

// As CommitBeside for a file that must be new: an existing target is never
// replaced (the reason says so), and temp is removed on any failure; a target
// whose folder could not be synced after the rename is removed again.
QString CommitNewBeside(const QString &temp, const QString &target);

// A name beside target under which a job keeps the user's file set aside
// while it puts a new one in its place: hidden, carrying this process's id,
// and never taken for a temporary (RemoveStaleTemps leaves it alone).
QString AsidePathBeside(const QString &target);
// A file that a job killed before its end (its process no longer runs) left
// set aside for target; empty when there is none.
QString LeftAside(const QString &target);

// For tests: asked before every sync of the file routines with the path
// synced (a file, or a folder); false makes that sync fail as a failing disk
// does. An empty function turns it off.
void SetSyncCheck(std::function<bool(const QString &path)> check);

} // namespace vb
