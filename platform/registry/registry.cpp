#include "platform/registry/registry.h"

#include "platform/vb/vb.h"

#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace registry {

namespace {

QSettings *open(const QString &appName)
{
    if (appName.trimmed().isEmpty() || appName.contains(QLatin1Char('/')) || appName.contains(QLatin1Char('\\')))
        vb::Raise(vb::errInvalidProcedureCall);
    // A folder of its own: the program's settings file may fall back to the
    // per-user configuration folder too, and the two must never share a file.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Veloxia/registry/");
    return new QSettings(dir + appName + QStringLiteral(".ini"), QSettings::IniFormat);
}

// A section may name nested sections with '\'; each name matches without regard
// to case. Enters the groups (as far as they exist with the stored spelling) and
// returns whether all of them exist.
bool enterSection(QSettings &s, const QString &section)
{
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char('/')))
        vb::Raise(vb::errInvalidProcedureCall);
    bool exists = true;
    for (const QString &part : section.split(QLatin1Char('\\'))) {
        if (part.isEmpty())
            vb::Raise(vb::errInvalidProcedureCall);
        QString name = part;
        bool found = false;
        if (exists) {
            for (const QString &g : s.childGroups())
                if (g.compare(part, Qt::CaseInsensitive) == 0) {
                    name = g;
                    found = true;
                    break;
                }
        }
        exists = exists && found;
        s.beginGroup(name);
    }
    return exists;
}

void checkKey(const QString &key)
{
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        vb::Raise(vb::errInvalidProcedureCall);
}

QString storedKey(const QSettings &s, const QString &key)
{
    for (const QString &k : s.childKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

void commit(QSettings &s)
{
    s.sync();
    if (s.status() != QSettings::NoError)
        vb::Raise(vb::errPathFileAccess);
}

} // namespace

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &setting)
{
    std::unique_ptr<QSettings> s(open(appName));
    checkKey(key);
    enterSection(*s, section);
    const QString stored = storedKey(*s, key);
    s->setValue(stored.isEmpty() ? key : stored, setting);
    commit(*s);
}

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &def)
{
    std::unique_ptr<QSettings> s(open(appName));
    checkKey(key);
    if (!enterSection(*s, section))
        return def;
    const QString stored = storedKey(*s, key);
    return stored.isEmpty() ? def : s->value(stored).toString();
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    std::unique_ptr<QSettings> s(open(appName));
    if (!key.isNull())
        checkKey(key);
    if (!enterSection(*s, section))
        vb::Raise(vb::errInvalidProcedureCall);
    if (key.isNull()) {
        s->remove(QString());   // the current group and all below it
    } else {
        const QString stored = storedKey(*s, key);
        if (stored.isEmpty())
            vb::Raise(vb::errInvalidProcedureCall);
        s->remove(stored);
    }
    commit(*s);
}

QList<QPair<QString, QString>> GetAllSettings(const QString &appName, const QString &section)
{
    QList<QPair<QString, QString>> out;
    std::unique_ptr<QSettings> s(open(appName));
    if (!enterSection(*s, section))
        return out;
    for (const QString &k : s->childKeys())
        out.append({k, s->value(k).toString()});
    return out;
}

QString SettingsFile(const QString &appName)
{
    std::unique_ptr<QSettings> s(open(appName));
    return s->fileName();
}

} // namespace registry
