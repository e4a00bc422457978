#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/bikeroutine_files.h"

#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/registry.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace bikeroutine {

namespace {
QString g_programFolder;

const QString kRecent = QStringLiteral("Recent");
const QString kMRUList = QStringLiteral("MRUList");

QString appName()
{
    return App::EXEName();
}

// The list as stored, or empty when it is not a text of distinct digits 1..4.
QString mruList()
{
    const QString list = registry::GetSetting(appName(), kRecent, kMRUList, QString());
    if (list.size() > 4)
        return QString();
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c < QLatin1Char('1') || c > QLatin1Char('4') || list.indexOf(c) != i)
            return QString();
    }
    return list;
}

QStringList pathsOf(const QString &list)
{
    QStringList paths;
    for (const QChar c : list)
        paths.append(registry::GetSetting(appName(), kRecent, QString(c), QString()));
    return paths;
}

void refreshMenu(const QStringList &paths)
{
    if (MDIfrmBike *w = MDIfrmBike::instance())
        w->RefreshRecentMenu(paths);
}
} // namespace

QString ProgramFolder()
{
    return g_programFolder.isEmpty() ? App::Path() : g_programFolder;
}

void setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

QString ProgramFile(const QString &name)
{
    const QString folder = ProgramFolder();
    const QFileInfo dir(folder);
    const QFileInfo file(QDir(folder).filePath(name));
    if (file.exists() ? file.isWritable() : (dir.isDir() && dir.isWritable()))
        return file.filePath();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir(config).mkpath(QStringLiteral("Veloxia"));
    return QDir(config).filePath(QStringLiteral("Veloxia/") + name);
}

QString SettingsFilePath()
{
    return ProgramFile(App::EXEName().toLower() + QStringLiteral(".ini"));
}

int32_t OpenDbFile(const QString &path)
{
    SetStatus(QStringLiteral("Apertura della tabella: ") + path, true);
    std::shared_ptr<dao::Database> db;
    try {
        db = OpenDbFileData(path);
        AddRecentFile(path);
        DbBike = db;
        if (MDIfrmBike *w = MDIfrmBike::instance()) {
            w->setCaption(QStringLiteral("Veloxia ") + GetFileTitle(path));
            w->pctMain->show();
        }
        SetStatus(QString());
        return 1;
    } catch (const std::exception &e) {
        if (db) {
            try {
                db->Close();
            } catch (...) {
            }
        }
        const auto *ve = dynamic_cast<const vb::Error *>(&e);
        const DbOpenMessage m = DbOpenMessageFor(ve ? ve->Number() : 0);
        if (m.useErrorBox)
            ShowError(e);
        else
            forms::MsgBox(m.text, m.critical ? forms::vbCritical : forms::vbExclamation, m.title);
        SetStatus(QString());
        return 0;
    }
}

QStringList RecentFiles()
{
    return pathsOf(mruList());
}

void AddRecentFile(const QString &path)
{
    const QString list = mruList();
    for (const QChar c : list) {
        // Same characters, case included: a path already held keeps its place.
        if (registry::GetSetting(appName(), kRecent, QString(c), QString()) == path)
            return;
    }
    QString newList;
    QChar slot;
    if (list.size() < 4) {
        // The lowest free slot: equal to length + 1 for a list the program wrote.
        for (QChar c = QLatin1Char('1'); c <= QLatin1Char('4'); c = QChar(c.unicode() + 1)) {
            if (!list.contains(c)) {
                slot = c;
                break;
            }
        }
        newList = slot + list;
    } else {
        slot = list.at(3);
        newList = slot + list.left(3);
    }
    registry::SaveSetting(appName(), kRecent, QString(slot), path);
    registry::SaveSetting(appName(), kRecent, kMRUList, newList);
    refreshMenu(pathsOf(newList));
}

void LoadRecentFiles()
{
    const QString list = mruList();
    if (list.isEmpty())
        return;
    refreshMenu(pathsOf(list));
}

} // namespace bikeroutine
