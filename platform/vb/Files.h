#pragma once
// Writing a user's file without ever leaving half of it: a new file is
// written beside the target under a temporary name, synced, renamed over the
// target, and the folder synced; every step is checked, and a failed one
// leaves the old file in place. Nothing is ever written over a database.
#include <QByteArray>
#include <QString>
#include <functional>

namespace vb {

// A new name for a temporary file beside target: hidden, in target's folder (so
// a rename into place never crosses file systems), carrying this process's id,
// never a name the user could have given a file. A temporary of a temporary is
// named after the same user file.
QString TempPathBeside(const QString &target);
// Removes the temporaries beside target (and their journals) that processes no
// longer running left behind, say when killed in the middle of a job; those
// of running processes stay.
void RemoveStaleTemps(const QString &target);
// Removes a temporary file and SQLite's companion files of it.
void RemoveTemp(const QString &temp);

// Syncs a file, or the folder that holds path, to disk. False on failure,
// with the reason (Italian, for the user) in why.
bool SyncFile(const QString &path, QString *why = nullptr);
bool SyncFolderOf(const QString &path, QString *why = nullptr);

// Puts temp, a complete file written beside target, in target's place: syncs
// it, renames it over target and syncs the folder. Returns an empty text when
// every step succeeded; otherwise why (for the user), with temp removed and
// target as it was when the failure came before the rename.
QString CommitBeside(const QString &temp, const QString &target);

// True when path names a database: a file this process holds open as one, or
// a file that starts with SQLite's header. A file open here is never read
// through a descriptor of our own (closing it would drop the locks of the
// database's connection).
bool IsDatabaseFile(const QString &path);
// The message that refuses a print or export aimed at a database file.
QString DatabaseTargetRefusal(const QString &path);
// Set once by the database layer: whether this process holds path open.
void SetOpenDatabaseCheck(bool (*check)(const QString &path));

// The file that path names, every symbolic link on the way followed (a link
// relative to its own folder, a link to a link); path itself when it is no
// link. A job that replaces a user's file replaces this one and writes its
// temporaries and copies beside it, so a link stays a link.
QString FollowLinks(const QString &path);

// The kinds of file a print or an export writes.
enum class FileKind { Pdf, Bmp, Jpeg, Text };
// True when path holds nothing, an empty file, or a file of that kind by its
// first bytes ("%PDF-"; "BM"; FF D8 FF; for text, no NUL byte anywhere).
// A database is of no kind, and is never read here.
bool IsFileOfKind(const QString &path, FileKind kind);
// Whether a print or export of that kind may replace what path holds: yes
// when it is of that kind; otherwise the user is asked (ReplaceQuestion),
// and only Yes lets it. No when nobody can be asked.
bool MayReplaceWith(const QString &path, FileKind kind);
// The question that names a file of another kind before it is replaced.
QString ReplaceQuestion(const QString &path, FileKind kind);
// Set once by the form runtime: asks a Yes/No question, true for Yes.
// Returns the one set before, so a scope can put it back.
std::function<bool(const QString &question)> SetReplaceAsker(std::function<bool(const QString &question)> ask);

// Writes bytes to a new file beside target and commits it over target
// (CommitBeside). A target that is a link is followed (FollowLinks), so the
// link stays and the file it names is replaced, and a replaced file keeps its
// permissions. Temporaries that writes killed on their way left beside it go
// first.
// prepare, when given, runs on the complete new file before it takes target's
// place. Returns an empty text on success; otherwise why (for the user), with
// nothing left beside target and target as it was unless the failure came
// after the rename.
QString ReplaceFileWith(const QString &target, const QByteArray &bytes,
                        const std::function<void(const QString &temp)> &prepare = {});

// As CommitBeside for a file that must be new: an existing target is never
// replaced (the reason says so), and temp is removed on any failure; a target
// whose folder could not be synced after the rename is removed again.
QString CommitNewBeside(const QString &temp, const QString &target);

// True when both paths name one file (one inode: a file and a hard link of it).
bool SameFile(const QString &a, const QString &b);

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
