#pragma once
// "Nuova" over an existing file: the file the user agreed to replace keeps
// its name, whole, until a new database has taken it; a failed step gives it
// back, and what a run killed on its way set aside is put back when the file
// is next opened.
#include <QString>

namespace bikeroutine {

// Keeps the file at path under a hidden second name (vb::AsidePathBeside), or
// a copy where the file system has no links; the file keeps its own name.
// Puts back first what a killed run left (PutBackSetAside).
QString SetAside(const QString &path);
// A new database made from the template takes path's name in one rename.
void CopyTemplateOver(const QString &path);
// Gives the file set aside its name again; the new database, if any, goes.
void PutBack(const QString &aside, const QString &path);
// Puts back the file that a "Nuova" killed on its way set aside for path:
// whatever has the name then is a database that nobody used. Raises, naming
// where the file is, when it cannot be put back.
void PutBackSetAside(const QString &path);

} // namespace bikeroutine
