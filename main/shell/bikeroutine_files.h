#pragma once
// Opening a database file as the main window does it (status text, messages,
// caption, panel, recent-file list), the recent-file list itself, and where the
// program's settings file and program folder are.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace bikeroutine {

// The folder the program works from: the executable's folder unless a test has
// pointed it elsewhere (setProgramFolder with an empty text goes back).
QString ProgramFolder();
void setProgramFolder(const QString &folder);

// A file the program writes beside itself: in the program folder, or in the
// per-user configuration folder (~/.config/Veloxia) when the program folder is
// not writable.
QString ProgramFile(const QString &name);
// The settings file: ProgramFile(<lower-case program name>.ini).
QString SettingsFilePath();

// Opens (or, when no file is there, creates from the template) the database at
// path and makes it the open database: 1 on success. Every failure is reported
// here with its message and leaves the caption, the panel and the recent list
// as they were: 0. A recent-file list that cannot be saved does not fail the
// open: the user is told once where the settings cannot be saved.
int32_t OpenDbFile(const QString &path);

// False, after telling the user why, for a path that holds U+FFFD (a file name
// whose bytes are not UTF-8 reaches the program so) and names no file: no such
// path can be opened, nor a database created under it.
bool DbPathIsText(const QString &path);

// The recent-file list in the per-user settings ("Recent": "MRUList" and slots
// "1".."4"), most recent first. A list that is not a text of distinct slot
// digits reads as empty.
QStringList RecentFiles();
// Records path first in the list (nothing moves when it is already held, same
// case) and refreshes the menu. Store failures reach the caller.
void AddRecentFile(const QString &path);
// Fills the recent-file items of the "File" menu from the list (start-up).
void LoadRecentFiles();

} // namespace bikeroutine
