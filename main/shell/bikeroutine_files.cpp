#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF

#include "main/shell/bikeroutine_files.h"

#include "main/shell/DbFile.h"
#include "main/shell/MDIfrmBike.h"
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_state.h"
#include "platform/forms/Dialogs.h"
#include "platform/profile/profile.h"
#include "platform/registry/registry.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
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

// The list, or empty when it is not a text of distinct digits 1..4.
QString validList(const QString &list)
{
    if (list.size() > 4)
        return QString();
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c < QLatin1Char('1') || c > QLatin1Char('4') || list.indexOf(c) != i)
            return QString();
    }
    return list;
}

QString mruList()
{
    return validList(registry::GetSetting(appName(), kRecent, kMRUList, QString()));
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

// The settings file of the program folder, when the settings are kept in
// another file (the program folder is read-only) and it is there to be read.
QString programFolderSettings(const QString &file)
{
    if (IniFile.isEmpty() || QDir::cleanPath(file) != QDir::cleanPath(IniFile))
        return QString();
    const QString own = QDir(ProgramFolder()).filePath(App::EXEName().toLower() + QStringLiteral(".ini"));
    if (QDir::cleanPath(own) == QDir::cleanPath(file) || !QFileInfo(own).isFile())
        return QString();
    return own;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}
} // namespace

QString GetIniString(const QString &file, const QString &section, const QString &key, const QString &def)
{
    const QString v = profile::GetIniString(file, section, key, QString());
    if (!v.isEmpty())
        return v;
    const QString below = programFolderSettings(file);
    return below.isEmpty() ? def : profile::GetIniString(below, section, key, def);
}

void WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value)
{
    if (profile::WriteIniString(file, section, key, value))
        return;
    if (hasLineBreak(value)) {
        forms::MsgBox(QString::fromUtf8("Impossibile salvare l'impostazione \"%1\" nel file:\n%2\n"
                                        "Il valore contiene un a capo, che il file delle impostazioni non può "
                                        "contenere.")
                          .arg(key, QDir::toNativeSeparators(file)),
                      forms::vbExclamation);
        return;
    }
    SettingsNotSaved(file);
}

void SettingsNotSaved(const QString &file)
{
    static QSet<QString> told;
    const QString where = QDir::cleanPath(file);
    if (told.contains(where))
        return;
    told.insert(where);
    forms::MsgBox(QString::fromUtf8("Impossibile salvare le impostazioni del programma nel file:\n%1\n"
                                    "Il programma continua a funzionare, ma le impostazioni modificate non "
                                    "verranno conservate.")
                      .arg(QDir::toNativeSeparators(file)),
                  forms::vbExclamation);
}

bool DbPathIsText(const QString &path)
{
    // A name that is not UTF-8 comes to us with U+FFFD in place of its bytes:
    // no file answers to it, and a new database must not be made under it.
    if (!path.contains(QChar(QChar::ReplacementCharacter)) || QFileInfo::exists(path))
        return true;
    forms::MsgBox(QString::fromUtf8("Impossibile aprire la tabella: il nome del file o di una cartella del suo "
                                    "percorso non è un testo UTF-8 valido.\n%1\n"
                                    "Rinominare il file o la cartella con un nome UTF-8 e riprovare.")
                      .arg(QDir::toNativeSeparators(path)),
                  forms::vbCritical);
    return false;
}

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
    if (!DbPathIsText(path))
        return 0;
    SetStatus(QStringLiteral("Apertura della tabella: ") + path, true);
    std::shared_ptr<dao::Database> db;
    try {
        db = OpenDbFileData(path);
        DbBike = db;
        if (MDIfrmBike *w = MDIfrmBike::instance()) {
            w->setCaption(QStringLiteral("Veloxia ") + GetFileTitle(path));
            w->pctMain->show();
        }
        SetStatus(QString());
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
    // The recent-file list is the program's memory, not the user's job: a store
    // that cannot be written costs the entry, never the open database.
    try {
        AddRecentFile(path);
    } catch (...) {
        QString where;
        try {
            where = registry::SettingsFile(appName());
        } catch (...) {
        }
        SettingsNotSaved(where);
    }
    return 1;
}

QStringList RecentFiles()
{
    return pathsOf(mruList());
}

void AddRecentFile(const QString &path)
{
    QStringList paths;
    {
        // Read, choose the slot and write slot and list under one lock, so that
        // another instance opening a database at the same moment takes another slot.
        registry::Update store(appName());
        const QString list = validList(store.GetSetting(kRecent, kMRUList));
        for (const QChar c : list) {
            // Same characters, case included: a path already held keeps its place.
            if (store.GetSetting(kRecent, QString(c)) == path)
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
        store.SaveSetting(kRecent, QString(slot), path);
        store.SaveSetting(kRecent, kMRUList, newList);
        store.Commit();
        for (const QChar c : newList)
            paths.append(store.GetSetting(kRecent, QString(c)));
    }
    refreshMenu(paths);
}

void LoadRecentFiles()
{
    const QString list = mruList();
    if (list.isEmpty())
        return;
    refreshMenu(pathsOf(list));
}

} // namespace bikeroutine
