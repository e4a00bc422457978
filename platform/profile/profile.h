#pragma once
// Profile files (sections in square brackets, key=value lines) read and written
// with the rules of the Windows profile functions: section and key names match
// without regard to case, values are trimmed and lose one pair of surrounding
// quotes, lines outside any section are ignored, the first of duplicate keys
// wins, a missing file reads as defaults, and a write changes only its own line
// and keeps every other line as it was. Writes go to a file beside the target
// that replaces it only when complete, so a crash never leaves half a file.
#include <QString>
#include <QStringList>

namespace profile {

// How the bytes of a file are text. The settings file is UTF-8 (a file in the
// Windows code page, edited by hand, still reads: bytes that are not UTF-8 are
// read as Windows-1252). Text altimetry files and ".hrm" files are Windows-1252;
// new Windows-1252 files end their lines with CR LF.
enum class Encoding { Utf8, Windows1252 };

// The value of key in section of file, or def when the file, section or key is
// missing. The whole value comes back, however long.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &file, Encoding encoding = Encoding::Utf8);
// The names of the sections of the file, in file order (each once).
QStringList GetPrivateProfileSectionNames(const QString &file, Encoding encoding = Encoding::Utf8);
// The key names of a section, in file order (each once).
QStringList GetPrivateProfileKeys(const QString &section, const QString &file,
                                  Encoding encoding = Encoding::Utf8);
// The leading whole number of the value (decimal, or hexadecimal after "0x"), with
// an optional sign; def when the key is missing or empty; 0 when the value does
// not start with a number.
int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file,
                         Encoding encoding = Encoding::Utf8);
// The lines of a section in file order, trimmed, blank lines left out:
// "key=value" for key lines (blanks around '=' removed), other lines as they
// are. Empty when the file or section is missing.
QStringList GetPrivateProfileSection(const QString &section, const QString &file,
                                     Encoding encoding = Encoding::Utf8);

// Writes key=value into section of file, creating the file, the section or the
// key as needed. A null key (QString()) deletes the whole section, a null value
// deletes the key. False when the file cannot be written, or when a name or the
// value holds a line break (or the key an '=', the section a ']'), which would
// change other lines than its own.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file, Encoding encoding = Encoding::Utf8);

// The program's own settings access. GetIniString: the stored value, or def when
// the key is missing or stored empty. WriteIniString: writes the value (an empty
// text stays an empty value, never a deletion) so that it reads back as it was:
// a value with blanks at either end, or between a pair of quotes, is stored
// between quotes, which reading takes off again. False when the file cannot be
// written or the value holds a line break, which no profile line can hold.
QString GetIniString(const QString &file, const QString &section, const QString &key,
                     const QString &def, Encoding encoding = Encoding::Utf8);
bool WriteIniString(const QString &file, const QString &section, const QString &key,
                    const QString &value, Encoding encoding = Encoding::Utf8);

} // namespace profile
