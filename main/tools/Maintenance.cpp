#include "main/tools/Maintenance.h"

#include "main/shell/MDIfrmBike.h"
#include "platform/dao/dao.h"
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
    const QFileInfo fi(path);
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

void SwapInNew(const QString &target, const QString &newFile)
{
    const QString backup = BackupPath(target);
    CheckDistinctPaths({target, newFile, backup});
    const QByteArray t = QFile::encodeName(QFileInfo(target).absoluteFilePath());
    // The old file gets its backup name as a second name (a link, or a copy
    // where links do not exist) while it keeps its own, so a failure here
    // leaves target as it was; the new file then goes in with one rename.
    const QString held = dao::TempPathBeside(target);
    const QByteArray h = QFile::encodeName(held);
    if (::link(t.constData(), h.constData()) != 0 && !QFile::copy(target, held)) {
        dao::RemoveTemp(held);
        throw dao::Error(dao::errReadOnlyFile, backup);
    }
    if (::rename(h.constData(), QFile::encodeName(backup).constData()) != 0) {
        dao::RemoveTemp(held);
        throw dao::Error(dao::errReadOnlyFile, backup);
    }
    QFile::setPermissions(newFile, QFileInfo(target).permissions());
    if (::rename(QFile::encodeName(newFile).constData(), t.constData()) != 0) {
        // The backup is only a second name of the untouched target so far.
        QFile::remove(backup);
        throw dao::Error(dao::errReadOnlyFile, target);
    }
}

void AskKeepBackup(const QString &target)
{
    const int answer = forms::MsgBox(QStringLiteral("Operazione terminata con successo.\n"
                                                    "Desideri mantenere una copia di backup del file?"),
                                     forms::vbYesNo + forms::vbInformation, QStringLiteral("Compattazione eseguita."));
    if (answer == forms::vbNo)
        QFile::remove(BackupPath(target));
}

} // namespace tools
