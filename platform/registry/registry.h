#pragma once
// Per-user program settings by program name, section and key (the role of the
// registry's application settings). Each program has one file in the user's
// configuration folder: <config>/Veloxia/<program>.ini. Section and key names
// match without regard to case; values are text.
#include <QList>
#include <QPair>
#include <QString>

namespace registry {

// Stores a value; a failure of the store raises vb::Error 75.
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &setting);
// The stored value, or def when the key or section is missing.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &def = QString());
// Deletes one key, or the whole section when key is null. A missing section or
// key raises vb::Error 5 (invalid procedure call), as the runtime does.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = QString());
// Every key of a section with its value, keys in the store's order; empty when
// the section is missing.
QList<QPair<QString, QString>> GetAllSettings(const QString &appName, const QString &section);

// The file that holds a program's settings (for diagnostics and tests).
QString SettingsFile(const QString &appName);

} // namespace registry
