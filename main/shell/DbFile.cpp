#include "main/shell/DbFile.h"

#include "main/shell/NewDatabase.h"

#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "main/tools/Maintenance.h"
#include "platform/dao/password.h"
#include "platform/dao/swap.h"
#include "platform/vb/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bikeroutine {

QString DatabasePassword()
{
    return GetIniString(IniFile, QStringLiteral("Settings"), QStringLiteral("DatabasePassword"),
                        dao::DefaultDatabasePassword());
}

QString DatabaseConnect()
{
    return dao::PasswordConnect(DatabasePassword());
}

QString TemplatePath()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("DataBike.dat"));
}

QString GetFileTitle(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

QString GetNewDbName(const QString &folder)
{
    const QDir dir(folder);
    const QStringList taken = dir.entryList({QStringLiteral("Veloxdb*.mdb")}, QDir::Files | QDir::Hidden,
                                            QDir::NoSort);
    auto exists = [&](int n) {
        const QString name = QStringLiteral("Veloxdb%1.mdb").arg(n);
        for (const QString &t : taken)
            if (t.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return QFileInfo::exists(dir.filePath(name));
    };
    // The count of such files plus one, moved past numbers already in use so
    // the proposed name is always a new file.
    int n = static_cast<int>(taken.size()) + 1;
    while (exists(n))
        ++n;
    return QStringLiteral("Veloxdb%1").arg(n);
}

void CopyTemplate(const QString &path)
{
    const QString tpl = TemplatePath();
    if (!QFileInfo(tpl).isFile())
        throw dao::Error(dao::errFileNotFound, tpl);
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        throw dao::Error(dao::errInvalidPath, path);
    // A copy that a killed run left beside the same name goes first.
    dao::RemoveStaleTemps(path);
    const QString tmp = dao::TempPathBeside(path);
    // The template held open as a database here is not read behind its lock.
    if (dao::IsOpenHere(tpl))
        throw dao::Error(dao::errFileInUse, tpl);
    if (!QFile::copy(tpl, tmp)) {
        dao::RemoveTemp(tmp);
        throw dao::Error(dao::errReadOnlyFile, path);
    }
    // The template may sit in a read-only program folder: the new file is the user's.
    QFile::setPermissions(tmp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // A byte copy carries the template's salt: the new file gets one of its
    // own, for the same password, before it takes its name.
    try {
        auto db = dao::DBEngine::Workspaces(0).OpenDatabase(tmp, true, false, DatabaseConnect());
        db->NewPassword(DatabasePassword(), DatabasePassword());
        db->Close();
        // A journal its commit kept after a failed sync of its own pairs with
        // nothing once the copy is renamed: the commit itself succeeded.
        QFile::remove(tmp + QStringLiteral("-journal"));
    } catch (...) {
        dao::RemoveTemp(tmp);
        throw;
    }
    if (QFileInfo::exists(path)) {
        dao::RemoveTemp(tmp);
        throw dao::Error(dao::errDatabaseExists, path);
    }
    const QString why = vb::CommitNewBeside(tmp, path);
    if (!why.isEmpty())
        throw dao::Error(dao::errDiskIo, why, QStringLiteral("DAO"));
}

std::shared_ptr<dao::Database> OpenDbFileData(const QString &path)
{
    PutBackSetAside(path);
    const bool create = !QFileInfo::exists(path);
    if (create)
        CopyTemplate(path);
    std::shared_ptr<dao::Database> db;
    try {
        db = dao::DBEngine::Workspaces(0).OpenDatabase(path, true, false, DatabaseConnect());
        // Held now, the file is in no other job's hands: what killed jobs left beside it goes.
        tools::ClearLeftovers(path);
        if (!create) {
            // The format probe: a database of the previous version has no such table.
            auto probe = db->OpenRecordset(QStringLiteral("CampioniSalite"), dao::dbOpenTable);
            probe->Close();
        }
    } catch (...) {
        if (db)
            db->Close();
        if (create)
            QFile::remove(path);
        throw;
    }
    return db;
}

DbOpenMessage DbOpenMessageFor(int errorNumber)
{
    DbOpenMessage m;
    switch (errorNumber) {
    case dao::errWrongPassword:
        m.useErrorBox = false;
        m.text = QStringLiteral("Database non supportato !!!");
        m.title = QStringLiteral("Password Error.");
        break;
    case dao::errTableNotFound:
        m.useErrorBox = false;
        m.text = QStringLiteral("Si è tentato di aprire un database non supportato dal programma!!!\n"
                                "Se il database è stato creato con la precedente versione di Veloxia\n"
                                "utilizzare l'utility nel menu strumenti per la conversione.");
        break;
    case dao::errNotADatabase:
    case dao::errCorrupt:   // a file damaged past its first page
        m.useErrorBox = false;
        m.text = QStringLiteral("Formato file non valido!");
        m.title = QStringLiteral("Open File Error...");
        break;
    default:
        m.critical = false;
        break;
    }
    return m;
}

} // namespace bikeroutine
