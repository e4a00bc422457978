#include "main/tools/Maintenance.h"

#include "main/shell/MDIfrmBike.h"
#include "platform/dao/dao.h"
#include "platform/dao/swap.h"
#include "platform/vb/Files.h"
#include "platform/forms/CommonDialog.h"
#include "platform/forms/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace tools {

QString ChosenPath()
{
    MDIfrmBike *w = MDIfrmBike::instance();
    return w && w->cmDlg1 ? QString(w->cmDlg1->FileName) : QString();
}

QString BackupPath(const QString &path)
{
    const QFileInfo fi(vb::FollowLinks(path));
    const QString name = fi.fileName();
    return fi.absoluteDir().filePath(name.left(std::max<qsizetype>(0, name.size() - 4)) + QStringLiteral(".bak"));
}

namespace {

// The file a path names: links resolved where the file exists.
QString identity(const QString &path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

void CheckDistinctPaths(const QStringList &paths)
{
    for (int i = 0; i < paths.size(); ++i)
        for (int j = i + 1; j < paths.size(); ++j)
            if (identity(paths.at(i)) == identity(paths.at(j)))
                throw dao::Error(dao::errInvalidPath,
                                 QStringLiteral("Il file '%1' sarebbe insieme origine e destinazione "
                                                "dell'operazione: scegliere un file con un altro nome.")
                                     .arg(QDir::toNativeSeparators(paths.at(i))),
                                 QStringLiteral("DAO"));
}

void ClearLeftovers(const QString &target)
{
    dao::RemoveStaleTemps(target);
    // A job on a linked file writes beside the file that the link names.
    if (const QString real = vb::FollowLinks(target);
        QFileInfo(real).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
        dao::RemoveStaleTemps(real);
    const QString backup = BackupPath(target);
    if (identity(target) != identity(backup) && vb::SameFile(target, backup))
        QFile::remove(backup);
}

quint32 SwapInNew(dao::Database &held, const QString &newFile)
{
    const QString target = held.Name();
    CheckDistinctPaths({target, newFile, BackupPath(target)});
    // Nothing writes into the held file: its counter now is the backup's.
    const quint32 copied = dao::DBEngine::ChangeCounter(held);
    dao::DBEngine::SwapIn(held, newFile, BackupPath(target));
    return copied;
}

void AskKeepBackup(const QString &target, quint32 copied)
{
    const int answer = forms::MsgBox(QStringLiteral("Operazione terminata con successo.\n"
                                                    "Desideri mantenere una copia di backup del file?"),
                                     forms::vbYesNo + forms::vbInformation, QStringLiteral("Compattazione eseguita."));
    if (answer != forms::vbNo)
        return;
    const QString backup = BackupPath(target);
    // A program that had the file open before the swap may have saved into the
    // old file since: that is the only place its save is.
    if (!dao::DBEngine::RemoveUnchangedBackup(backup, copied))
        forms::MsgBox(QStringLiteral("Il file di backup '%1' non è stato eliminato: un altro programma lo ha "
                                     "modificato dopo la copia, o lo sta usando, e può contenere dati che non "
                                     "sono in '%2'.")
                          .arg(QDir::toNativeSeparators(backup), QDir::toNativeSeparators(target)),
                      forms::vbExclamation);
}

} // namespace tools
