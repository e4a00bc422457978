#pragma once
// The data side of opening a database file: the password setting, the
// template, the open with the format probe, and the message each engine error
// is reported with. The main window adds the message box, the caption, the
// recent-file list and the status text around OpenDbFileData.
#include "platform/dao/dao.h"

#include <QString>
#include <memory>

namespace bikeroutine {

// DatabasePassword of section "Settings" of IniFile; when missing or empty,
// the password existing files carry. Never shown or logged.
QString DatabasePassword();
// ";PWD=" followed by DatabasePassword().
QString DatabaseConnect();
// The template "DataBike.dat" of the program folder.
QString TemplatePath();

// The file name as the file system lists it, without folder and without its
// last four characters ("/x/Prova.MDB" -> "Prova").
QString GetFileTitle(const QString &path);
// "Veloxdb" followed by a number such that "Veloxdb<n>.mdb" does not exist in
// folder yet: one more than the count of Veloxdb*.mdb files, raised past any
// name that is taken.
QString GetNewDbName(const QString &folder);

// Copies the template to path (which must not exist) through a temporary
// file beside it, so a failed copy leaves nothing at path.
void CopyTemplate(const QString &path);

// Opens the file at path exclusively and read-write with DatabasePassword and
// probes it (table "CampioniSalite"); when no file exists there, copies the
// template to path first and opens the copy without the probe. What jobs
// killed on their way left beside the file goes: the file a "Nuova" set aside
// is put back before the open, the temporaries of processes no longer running
// and a backup that is only a second name of the file go after it. On any
// failure the database is closed again, nothing made by this call is left
// behind (a copy that failed to open is removed), and the dao::Error is thrown.
std::shared_ptr<dao::Database> OpenDbFileData(const QString &path);

// How OpenDbFile reports an error number: a message box of its own (the three
// format errors) or the common error box.
struct DbOpenMessage
{
    bool useErrorBox = true;   // true: ShowError with the error's own text
    QString text;              // lines joined by "\n"
    QString title;             // empty: the program's title
    bool critical = true;      // the critical icon
};
DbOpenMessage DbOpenMessageFor(int errorNumber);

} // namespace bikeroutine
