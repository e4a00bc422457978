/*
 * Reads and writes text files made of [section] headers and key=value lines. A call loads the
 * whole file into a Document, works on its list of lines and keeps nothing for the next call.
 * Getters find their lines through sectionOf() and forEachKey(), with names compared by same().
 * Writers edit the list and pass it to save(), which encodes it with the storage and line ending
 * that load() found. GetIniString and WriteIniString are a layer on top that treats empty values
 * and blanks at the ends of a value differently.
 */
#include "platform/profile/profile.h"

#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <climits>

namespace profile {

namespace {

// How the bytes are stored on disk. The two Bom forms come only from a mark found in the file; a
// file that is not there yet gets Utf8 or Cp1252.
enum class Storage { Utf8, Utf8Bom, Utf16Bom, Cp1252 };

// A profile file as its lines, so that a write can change one line and give
// every other line back exactly as it was read.
struct Document
{
    // Lines without their endings; save() puts eol between them.
    QStringList lines;
    Storage storage = Storage::Utf8;
    QString eol = QStringLiteral("\n");
    // Whether the last line ended in a break, so that a file without one does not gain one when
    // saved.
    bool finalEol = true;
    // Set once the file could be opened, even if it turned out empty.
    bool exists = false;
};

Storage defaultStorage(Encoding e) { return e == Encoding::Windows1252 ? Storage::Cp1252 : Storage::Utf8; }

// A file that cannot be opened gives an empty Document with the defaults of the encoding, so
// getters fall back to their default and a write starts from no lines.
Document load(const QString &path, Encoding encoding)
{
    Document doc;
    doc.storage = defaultStorage(encoding);
    doc.eol = encoding == Encoding::Windows1252 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return doc;
    const QByteArray bytes = f.readAll();
    doc.exists = true;
    QString text;
    // A byte order mark outranks the encoding the caller asked for.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.storage = Storage::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        doc.storage = Storage::Utf16Bom;
        QStringDecoder dec(QStringConverter::Utf16LE);
        text = dec(bytes.mid(2));
    } else if (encoding == Encoding::Utf8) {
        // Stateless makes a multi-byte sequence cut off at the end of the data count as an error
        // instead of waiting for more bytes.
        QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = dec(bytes);
        if (dec.hasError()) {
            // Written by a program of the Windows code page: read and keep it so.
            doc.storage = Storage::Cp1252;
            text = vb::FromWindows1252(bytes);
        }
    } else {
        text = vb::FromWindows1252(bytes);
    }
    if (text.isEmpty())
        return doc;
    // The first line break decides the ending for the whole file: in "a\r\nb" it stands at index 2
    // with '\r' before it, so eol becomes "\r\n".
    const int firstBreak = text.indexOf(QLatin1Char('\n'));
    if (firstBreak >= 0)
        doc.eol = firstBreak > 0 && text[firstBreak - 1] == QLatin1Char('\r') ? QStringLiteral("\r\n")
                                                                              : QStringLiteral("\n");
    doc.finalEol = text.endsWith(QLatin1Char('\n'));
    doc.lines = text.split(QLatin1Char('\n'));
    // Splitting "a\nb\n" gives "a", "b" and an empty piece. That piece is dropped because save()
    // adds the final break itself, and keeping it would add a blank line at every save.
    if (doc.finalEol)
        doc.lines.removeLast();
    for (QString &l : doc.lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return doc;
}

// Returns true when ReplaceFileWith gives back an empty text.
bool save(const QString &path, const Document &doc)
{
    QString text = doc.lines.join(doc.eol);
    if (doc.finalEol && !doc.lines.isEmpty())
        text += doc.eol;
    QByteArray bytes;
    switch (doc.storage) {
    case Storage::Utf8: bytes = text.toUtf8(); break;
    case Storage::Utf8Bom: bytes = "\xEF\xBB\xBF" + text.toUtf8(); break;
    case Storage::Utf16Bom: {
        QStringEncoder enc(QStringConverter::Utf16LE);
        // load() cut the mark off and the encoder is not asked to write one, so it is put back by
        // hand; without it the next load would not recognise UTF-16.
        bytes = QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
        break;
    }
    case Storage::Cp1252: bytes = vb::ToWindows1252(text); break;
    }
    // What a save killed on its way left goes first.
    vb::RemoveStaleTemps(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    return vb::ReplaceFileWith(path, bytes).isEmpty();
}

// Section name of a header line ("[ name ]"), or a null string for other lines.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    // A header without its closing bracket still counts: "[name" gives "name". Text after the
    // bracket is ignored.
    const int close = t.indexOf(QLatin1Char(']'));
    return t.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool isSection(const QString &line) { return !sectionOf(line).isNull(); }

struct KeyLine
{
    QString key;
    QString value;   // trimmed, one pair of surrounding quotes removed
};

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c". A line without '=' is all key
// and has a null value. Quotes come off only when both ends match, and blanks inside them stay. A
// leading ';' has no special meaning here.
KeyLine keyOf(const QString &line)
{
    KeyLine k;
    const int eq = line.indexOf(QLatin1Char('='));
    k.key = (eq < 0 ? line : line.left(eq)).trimmed();
    if (eq >= 0) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
            && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        k.value = v;
    }
    return k;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Calls fn(index, key line) for the key lines of every section named `section`.
template <typename Fn>
void forEachKey(const Document &doc, const QString &section, Fn fn)
{
    // Lines before the first header belong to no section and are never passed on.
    bool inside = false;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const QString &line = doc.lines[i];
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            inside = same(name, section);
            continue;
        }
        if (!inside || line.trimmed().isEmpty())
            continue;
        // fn returns false to stop the scan, true to go on to the next key line.
        if (!fn(i, keyOf(line)))
            return;
    }
}

bool findValue(const Document &doc, const QString &section, const QString &key, QString &value)
{
    bool found = false;
    forEachKey(doc, section, [&](int, const KeyLine &k) {
        if (same(k.key, key)) {
            value = k.value;
            found = true;
            return false;   // the first of duplicate keys wins
        }
        return true;
    });
    return found;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

// A key that is present with nothing after its '=' gives an empty text, not def; GetIniString is
// the one that replaces it.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &file, Encoding encoding)
{
    QString value;
    if (section.isNull() || key.isNull())
        return def;
    const Document doc = load(file, encoding);
    return findValue(doc, section, key, value) ? value : def;
}

QStringList GetPrivateProfileSectionNames(const QString &file, Encoding encoding)
{
    QStringList names;
    const Document doc = load(file, encoding);
    for (const QString &line : doc.lines) {
        const QString name = sectionOf(line);
        if (name.isNull())
            continue;
        // Repeated sections are listed once, in the spelling of the first.
        bool seen = false;
        for (const QString &n : names)
            seen = seen || same(n, name);
        if (!seen)
            names << name;
    }
    return names;
}

QStringList GetPrivateProfileKeys(const QString &section, const QString &file, Encoding encoding)
{
    QStringList keys;
    const Document doc = load(file, encoding);
    forEachKey(doc, section, [&](int, const KeyLine &k) {
        bool seen = false;
        for (const QString &n : keys)
            seen = seen || same(n, k.key);
        // A line such as "=x" has an empty key and is left out.
        if (!seen && !k.key.isEmpty())
            keys << k.key;
        return true;
    });
    return keys;
}

// Takes an optional sign, then decimal or 0x digits up to the first other character: "12abc" gives
// 12, "-0x10" gives -16. A value with no leading digits, such as "abc", gives 0; def is only for a
// missing or empty value.
int GetPrivateProfileInt(const QString &section, const QString &key, int def, const QString &file,
                         Encoding encoding)
{
    const Document doc = load(file, encoding);
    QString value;
    if (!findValue(doc, section, key, value) || value.isEmpty())
        return def;
    int i = 0;
    bool negative = false;
    if (value[0] == QLatin1Char('-') || value[0] == QLatin1Char('+')) {
        negative = value[0] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (value.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    long long n = 0;
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            break;
        // Capped at 2147483648 after each digit, so n cannot overflow however long the number is.
        // One above INT_MAX is needed for "-2147483648" to come out exact; without the minus sign
        // the cap is cut to INT_MAX below.
        n = std::min<long long>(n * base + d, (long long)INT_MAX + 1);   // saturates below
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return int(n);
}

// Unlike the other getters this keeps the quotes of a value and repeated keys: the line 'Name =
// "x"' comes out as 'Name="x"'.
QStringList GetPrivateProfileSection(const QString &section, const QString &file, Encoding encoding)
{
    QStringList out;
    const Document doc = load(file, encoding);
    forEachKey(doc, section, [&](int i, const KeyLine &k) {
        if (doc.lines[i].contains(QLatin1Char('=')))
            out << k.key + QLatin1Char('=') + doc.lines[i].mid(doc.lines[i].indexOf(QLatin1Char('=')) + 1).trimmed();
        else
            out << doc.lines[i].trimmed();
        return true;
    });
    return out;
}

// A null key removes the section, a null value removes the key, and otherwise the value is set.
// Null and empty differ: an empty key is refused, while an empty value is written as "key=".
// Removing what is not there succeeds without touching the file.
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &file, Encoding encoding)
{
    // A line break or a stray '=' or ']' would write lines or keys nobody asked for.
    if (file.isEmpty() || section.isNull() || section.trimmed().isEmpty() || hasLineBreak(section)
        || section.contains(QLatin1Char(']')) || hasLineBreak(key) || key.contains(QLatin1Char('='))
        || hasLineBreak(value) || (!key.isNull() && key.trimmed().isEmpty()))
        return false;
    Document doc = load(file, encoding);

    if (key.isNull()) {
        // The whole section goes, with every section of the same name.
        QStringList kept;
        bool inside = false;
        for (const QString &line : doc.lines) {
            const QString name = sectionOf(line);
            if (!name.isNull())
                inside = same(name, section);
            if (!inside)
                kept << line;
        }
        // A matching section loses at least its header line, so an equal count means that none was
        // found.
        if (kept.size() == doc.lines.size())
            return true;
        doc.lines = kept;
        return save(file, doc);
    }

    if (value.isNull()) {
        QList<int> drop;
        forEachKey(doc, section, [&](int i, const KeyLine &k) {
            if (same(k.key, key))
                drop << i;
            return true;
        });
        if (drop.isEmpty())
            return true;
        for (int j = drop.size() - 1; j >= 0; --j)
            doc.lines.removeAt(drop[j]);
        return save(file, doc);
    }

    // Only the first of duplicate keys is changed, the same one findValue() reads.
    int at = -1;
    forEachKey(doc, section, [&](int i, const KeyLine &k) {
        if (same(k.key, key)) {
            at = i;
            return false;
        }
        return true;
    });
    if (at >= 0) {
        // The key keeps the spelling it has in the file, but blanks around it and the '=' go:
        // "Name = old" becomes "Name=new".
        doc.lines[at] = keyOf(doc.lines[at]).key + QLatin1Char('=') + value;
        return save(file, doc);
    }

    // A new key goes after the last non-blank line of the first section of that name.
    int header = -1;
    for (int i = 0; i < doc.lines.size() && header < 0; ++i)
        if (same(sectionOf(doc.lines[i]), section) && isSection(doc.lines[i]))
            header = i;
    const QString line = key.trimmed() + QLatin1Char('=') + value;
    if (header >= 0) {
        // Starts at the header so that an empty section gets its key right below it. Blank lines
        // before the next header stay after the new key: with "[A]", "a=1", "", "[B]" the key is
        // inserted at index 2.
        int last = header;
        for (int i = header + 1; i < doc.lines.size() && !isSection(doc.lines[i]); ++i)
            if (!doc.lines[i].trimmed().isEmpty())
                last = i;
        doc.lines.insert(last + 1, line);
    } else {
        // Sets the new section apart with one blank line, unless the file is empty or already ends
        // in one.
        if (!doc.lines.isEmpty() && !doc.lines.back().trimmed().isEmpty())
            doc.lines << QString();
        doc.lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << line;
        if (!doc.exists)
            doc.finalEol = true;
    }
    return save(file, doc);
}

QString GetIniString(const QString &file, const QString &section, const QString &key, const QString &def,
                     Encoding encoding)
{
    // The null default makes a missing key and an empty value look alike, and both give def.
    const QString v = GetPrivateProfileString(section, key, QString(), file, encoding);
    return v.isEmpty() ? def : v;
}

bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value,
                    Encoding encoding)
{
    // An empty text is a value to keep, never a deletion.
    QString stored = value.isNull() ? QStringLiteral("") : value;
    // Reading trims the value and takes off one pair of surrounding quotes; a
    // folder named with a blank at its end must still come back as it was.
    const bool quotedAlready = stored.size() >= 2
                               && (stored.front() == QLatin1Char('"') || stored.front() == QLatin1Char('\''))
                               && stored.back() == stored.front();
    // The added pair is the one keyOf() takes off again: a value already in quotes is stored with
    // two pairs and read back with its own.
    if (stored != stored.trimmed() || quotedAlready)
        stored = QLatin1Char('"') + stored + QLatin1Char('"');
    return WritePrivateProfileString(section, key, stored, file, encoding);
}

} // namespace profile
