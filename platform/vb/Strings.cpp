/*
 * Text is held as UTF-16 and positions count from 1, so the position-based functions subtract 1 on
 * the way into Qt and add 1 on the way out. Arguments outside a function's range go to Raise,
 * which does not return, so the code after each check can rely on them. The byte conversions, Chr
 * and Asc share one table for 0x80..0x9F, read forwards to decode and searched backwards to
 * encode.
 */
#include "platform/vb/vb.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace vb {

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the code page has none).
const char16_t k1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Gives -1 when the code page has no such character; both callers turn that into '?'. The euro
// sign U+20AC sits at index 0 of the table and so gives 0x80.
int code1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (k1252High[i] == u && u != 0)
            return 0x80 + i;
    // The five undefined bytes pass through as the C1 controls they decode to.
    if (u >= 0x80 && u < 0xA0 && k1252High[u - 0x80] == 0)
        return u;
    return -1;
}

} // namespace

QString FromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // miss the table.
        const unsigned char b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && k1252High[b - 0x80] != 0)
            out += QChar(k1252High[b - 0x80]);
        else
            out += QChar(b);
    }
    return out;
}

QByteArray ToWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int code = code1252(c);
        // The loop sees UTF-16 units, so a character stored as a surrogate pair comes out as two
        // '?'.
        out += code < 0 ? '?' : char(code);
    }
    return out;
}

QString LTrim(const QString &s)
{
    int i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString &s)
{
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString Trim(const QString &s) { return LTrim(RTrim(s)); }

QString Left(const QString &s, int n)
{
    // Qt returns the whole string for a negative count, so it has to be stopped here.
    if (n < 0)
        Raise(errInvalidProcedureCall);
    return s.left(n);
}

QString Right(const QString &s, int n)
{
    if (n < 0)
        Raise(errInvalidProcedureCall);
    return s.right(n);
}

QString Mid(const QString &s, int start, int length)
{
    if (start < 1)
        Raise(errInvalidProcedureCall);
    if (start > s.size())
        return QString();
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

int Len(const QString &s) { return int(s.size()); }

int InStr(int start, const QString &s, const QString &find, int compare)
{
    if (start < 1)
        Raise(errInvalidProcedureCall);
    if (start > s.size())
        return 0;
    // Comes after the length test, so an empty find in an empty text gives 0, not 1.
    if (find.isEmpty())
        return start;
    const int at = s.indexOf(find, start - 1, compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // indexOf gives -1 when nothing is found, which becomes 0. Looking for "a" in "abca" from 2
    // searches from index 1, finds index 3 and returns 4.
    return at + 1;
}

int InStr(const QString &s, const QString &find) { return InStr(1, s, find); }

int InStrRev(const QString &s, const QString &find)
{
    if (find.isEmpty())
        return int(s.size());
    return int(s.lastIndexOf(find)) + 1;
}

QString UCase(const QString &s) { return s.toUpper(); }
QString LCase(const QString &s) { return s.toLower(); }

QString Replace(const QString &s, const QString &find, const QString &with)
{
    if (find.isEmpty())
        return s;
    // QString::replace edits in place, hence the copy.
    QString out = s;
    return out.replace(find, with);
}

QString Space(int n)
{
    if (n < 0)
        Raise(errInvalidProcedureCall);
    return QString(n, QLatin1Char(' '));
}

QString String(int n, QChar c)
{
    if (n < 0)
        Raise(errInvalidProcedureCall);
    return QString(n, c);
}

QString Chr(int code)
{
    if (code < 0 || code > 255)
        Raise(errInvalidProcedureCall);
    return FromWindows1252(QByteArray(1, char(code)));
}

int Asc(const QString &s)
{
    if (s.isEmpty())
        Raise(errInvalidProcedureCall);
    const int code = code1252(s[0]);
    return code < 0 ? '?' : code;
}

QStringList Split(const QString &s, const QString &delimiter)
{
    // Qt would give a list with one empty string here; callers get an empty list.
    if (s.isEmpty())
        return {};
    return s.split(delimiter);
}

QString UserName()
{
    // The entry is in storage that later lookups may overwrite, so the name is converted at once.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

} // namespace vb
