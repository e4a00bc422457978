#include "main/shell/NewDatabase.h"

#include "main/shell/DbFile.h"
#include "platform/dao/dao.h"
#include "platform/dao/swap.h"
#include "platform/vb/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace bikeroutine {

void PutBackSetAside(const QString &path)
{
    const QString aside = vb::LeftAside(path);
    if (aside.isEmpty())
        return;
    // Killed before the new file took the name: the aside is only a second
    // name of the file itself.
    if (vb::SameFile(aside, path)) {
        QFile::remove(aside);
        return;
    }
    // Killed after: what has the name is a database that run made and nobody used.
    QString why;
    if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) != 0
        || !vb::SyncFolderOf(path, &why))
        throw dao::Error(dao::errReadOnlyFile,
                         QStringLiteral("La creazione di una nuova tabella al posto di '%1' è stata interrotta: "
                                        "il file precedente è conservato come '%2' e non è stato possibile "
                                        "ripristinarlo. %3")
                             .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside), why)
                             .trimmed(),
                         QStringLiteral("DAO"));
}

QString SetAside(const QString &path)
{
    PutBackSetAside(path);
    // The database file is never read behind the lock of a connection of ours.
    if (dao::IsOpenHere(path))
        throw dao::Error(dao::errFileInUse, path);
    const QString aside = vb::AsidePathBeside(path);
    // A second name (or, where there are no links, a copy): the file keeps
    // its own name until the new one replaces it whole.
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        if (!QFile::copy(path, aside) || !vb::SyncFile(aside)) {
            QFile::remove(aside);
            throw dao::Error(dao::errReadOnlyFile, path);
        }
    }
    QString why;
    if (!vb::SyncFolderOf(aside, &why)) {
        QFile::remove(aside);
        throw dao::Error(dao::errDiskIo, why, QStringLiteral("DAO"));
    }
    return aside;
}

void CopyTemplateOver(const QString &path)
{
    // Made whole under a name of its own first, as every new database is.
    const QString made = dao::TempPathBeside(path);
    CopyTemplate(made);
    const QString why = vb::CommitBeside(made, path);
    if (!why.isEmpty())
        throw dao::Error(dao::errDiskIo, why, QStringLiteral("DAO"));
}

void PutBack(const QString &aside, const QString &path)
{
    if (vb::SameFile(aside, path))
        QFile::remove(aside);
    else if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(path).constData()) == 0)
        vb::SyncFolderOf(path);
}


} // namespace bikeroutine
