#pragma once
// Per-user program settings by program name, section and key (the role of the
// registry's application settings). Each program has one file in the user's
// configuration folder: <config>/Veloxia/registry/<program>.ini, in the INI
// syntax of QSettings so that files written before read the same. Section and
// key names match without regard to case; values are text.
//
// A write changes only the lines of its own keys: every other line, one the
// reader did not understand included (a broken quote, bytes that are not text),
// is written back byte for byte. Writers take a lock file beside the settings
// file, so two programs updating it at once do not lose each other's changes.
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace registry {

// Stores a value; a failure of the store raises vb::Error 75.
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &setting);
// The stored value, or def when the key or section is missing. Bytes of the file
// that are not UTF-8 read as U+FFFD (they stay in the file as they are).
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &def = QString());
// Deletes one key, or the whole section when key is null. A missing section or
// key raises vb::Error 5 (invalid procedure call), as the runtime does.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = QString());
// Every key of a section with its value, keys in alphabetical order (as the
// store has always listed them); empty when the section is missing.
QList<QPair<QString, QString>> GetAllSettings(const QString &appName, const QString &section);

// The file that holds a program's settings (for diagnostics and tests).
QString SettingsFile(const QString &appName);

// One read-modify-write of a program's settings as a single step: the settings
// are locked against every other writer, in this process or another, from
// construction to destruction, reads see the file as it is under the lock, and
// Commit writes every change at once. Construction raises vb::Error 75 when the
// lock cannot be had, Commit when the file cannot be written.
class Update
{
public:
    explicit Update(const QString &appName);
    ~Update();
    Update(const Update &) = delete;
    Update &operator=(const Update &) = delete;

    QString GetSetting(const QString &section, const QString &key, const QString &def = QString()) const;
    void SaveSetting(const QString &section, const QString &key, const QString &setting);
    void Commit();

private:
    friend void DeleteSetting(const QString &, const QString &, const QString &);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace registry
