/*
 * Keeps settings as text in one INI file per program. A section and key become one path with '/'
 * between the names; a Store loads the file as a list of lines, finds or changes lines by that
 * path, and writes the whole list back. A line holds its raw bytes beside its decoded name and
 * value: lookups use the decoded form, saving uses the bytes. Changes go through an Update, which
 * takes the lock before it loads and holds it until destroyed, while plain reads load the file
 * without the lock.
 */
#include "platform/registry/registry.h"

#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <algorithm>

namespace registry {

namespace {

// ---- Names ---------------------------------------------------------------------------------

QString checkedApp(const QString &appName)
{
    // The name becomes a file name inside folder(), so a separator in it would point into another
    // folder. Trimming serves only the test: the name is used with its blanks.
    if (appName.trimmed().isEmpty() || appName.contains(QLatin1Char('/')) || appName.contains(QLatin1Char('\\')))
        vb::Raise(vb::errInvalidProcedureCall);
    return appName;
}

QString folder()
{
    // A folder of its own: the program's settings file may fall back to the
    // per-user configuration folder too, and the two must never share a file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Veloxia/registry");
}

QString fileFor(const QString &appName)
{
    return folder() + QLatin1Char('/') + checkedApp(appName) + QStringLiteral(".ini");
}

// A section may name nested sections with '\'; the store keeps them as one path
// with '/' between the names, the key last.
QString sectionPath(const QString &section)
{
    // '/' is the store's own separator: if it were let in, "a/b" could not be told from the nested
    // section "a\b".
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char('/')))
        vb::Raise(vb::errInvalidProcedureCall);
    const QStringList parts = section.split(QLatin1Char('\\'));
    // A leading, trailing or doubled '\' leaves an empty part and is refused: "Rides\" splits into
    // "Rides" and "".
    for (const QString &p : parts)
        if (p.isEmpty())
            vb::Raise(vb::errInvalidProcedureCall);
    return parts.join(QLatin1Char('/'));
}

QString keyPath(const QString &section, const QString &key)
{
    // A separator in the key would make it read back as a key of a nested section.
    if (key.isEmpty() || key.contains(QLatin1Char('/')) || key.contains(QLatin1Char('\\')))
        vb::Raise(vb::errInvalidProcedureCall);
    return sectionPath(section) + QLatin1Char('/') + key;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// True only for paths strictly below prefix: "Rides/Max" is under "Rides", but "RidesOld/Max" and
// "Rides" itself are not. The size test comes first and keeps at() in range.
bool under(const QString &path, const QString &prefix)
{
    return path.size() > prefix.size() && path.at(prefix.size()) == QLatin1Char('/')
           && same(path.left(prefix.size()), prefix);
}

// ---- The INI syntax of QSettings -----------------------------------------------------------

bool isHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A name path with '/' between the names: '/' becomes '\', characters other than
// ASCII letters, digits, '_', '-' and '.' become %XX or %UXXXX.
QByteArray escapedKey(const QString &key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            // Always two digits, since the reader takes exactly two: a blank (0x20) becomes %20.
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            // Four digits from the highest down, so U+20AC becomes %U20AC. A character beyond
            // U+FFFF is two UTF-16 units and gets two such escapes.
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xF];
        }
    }
    return out;
}

QString unescapedKey(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size();) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' at the very end has nothing to decode. The test also keeps the look at the next
        // character in range.
        if (ch != QLatin1Char('%') || i == text.size() - 1) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (text.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= text.size();
        const ushort code = ok ? text.mid(first, digits).toUShort(&ok, 16) : 0;
        // A cut-off or non-hexadecimal escape is no error: the '%' stays as text and reading goes
        // on with the character after it, so "%zz" reads as "%zz".
        if (!ok) {
            out += ch;
            ++i;
            continue;
        }
        out += QChar(code);
        i = first + digits;
    }
    return out;
}

// The counterpart of unescapedValue: what is written here must read back the same there. A leading
// '@' is doubled, so "@home" is stored as "@@home", and the reader takes one off again.
QByteArray escapedValue(const QString &value)
{
    // A text that begins with '@' would read as a typed value.
    const QString str = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    QByteArray out;
    bool quotes = false;
    // The reader takes every digit that follows a numeric escape as part of it. U+0001 followed by
    // "A" must be written \x1\x41, because \x1A would read back as the single character U+001A.
    bool escapeNextIfDigit = false;
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar qc = str.at(i);
        const char16_t ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            quotes = true;
        // The flag stays set here, since the escape just written is itself open to a digit that
        // follows.
        if (escapeNextIfDigit && isHex(ch)) {
            out += "\\x" + QByteArray::number(uint(ch), 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + QByteArray::number(uint(ch), 16);
                // Both halves of a surrogate pair are converted together, as one half alone has no
                // UTF-8 form; the extra step skips the second half.
                escapeNextIfDigit = true;
            } else if (qc.isHighSurrogate() && i + 1 < str.size() && str.at(i + 1).isLowSurrogate()) {
                out += str.mid(i, 2).toUtf8();
                ++i;
            } else {
                out += QString(qc).toUtf8();
            }
        }
    }
    // Without quotes the reader would cut blanks at either end. The test for empty comes before
    // front() and back(), which need at least one byte.
    if (quotes || (!out.isEmpty() && (out.front() == ' ' || out.back() == ' ')))
        out = '"' + out + '"';
    return out;
}

// The value of a key line's text after '='. False when the text is not one value
// of the syntax: a quote left open (QSettings would run on into the next lines).
bool unescapedValue(const QString &text, QString &out)
{
    out.clear();
    qsizetype i = 0;
    bool quoted = false;       // inside quotes
    bool anyQuote = false;     // blanks at the end are kept when quotes were used
    qsizetype keep = 0;        // characters that trailing blanks may not cut into
    auto skipBlanks = [&] {
        while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
            ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        const char16_t ch = text.at(i).unicode();
        if (ch == '\\') {
            ++i;
            // A lone backslash at the end of the text is dropped.
            if (i >= text.size())
                break;
            const char16_t e = text.at(i++).unicode();
            switch (e) {
            case 'a': out += QLatin1Char('\a'); break;
            case 'b': out += QLatin1Char('\b'); break;
            case 'f': out += QLatin1Char('\f'); break;
            case 'n': out += QLatin1Char('\n'); break;
            case 'r': out += QLatin1Char('\r'); break;
            case 't': out += QLatin1Char('\t'); break;
            case 'v': out += QLatin1Char('\v'); break;
            case '"': case '?': case '\'': case '\\': out += QChar(e); break;
            case 'x': {
                uint v = 0;
                while (i < text.size() && isHex(text.at(i).unicode()))
                    v = (v << 4) | uint(QString(text.at(i++)).toUInt(nullptr, 16));
                out += QChar(char16_t(v));
                break;
            }
            default:
                // Octal digits are gathered to the end of the run: "\101" gives 1, then 8, then
                // 65, which is 'A'. The "\0" of escapedValue is read here too.
                if (e >= '0' && e <= '7') {
                    uint v = e - '0';
                    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('7'))
                        v = (v << 3) | uint(text.at(i++).unicode() - '0');
                    out += QChar(char16_t(v));
                }
                // any other escaped character is dropped, as QSettings does
                break;
            }
            // An escaped character counts as meant: a tab written as \t at the end survives the
            // trimming below, a bare tab does not.
            keep = out.size();
        } else if (ch == '"') {
            ++i;
            quoted = !quoted;
            anyQuote = true;
            // Blanks after a closing quote are not part of the value, but text after them is
            // joined on: "a" b in the file, with the quotes around a, reads as ab.
            if (!quoted)
                skipBlanks();
            keep = out.size();
        } else {
            out += QChar(ch);
            ++i;
            if (quoted)
                keep = out.size();
        }
    }
    if (quoted)
        return false;
    if (!anyQuote) {
        qsizetype n = out.size();
        while (n > keep && (out.at(n - 1) == QLatin1Char(' ') || out.at(n - 1) == QLatin1Char('\t')))
            --n;
        out.truncate(n);
    }
    // The order matters: a stored "@@Invalid()" loses one '@' and stays text, while a bare
    // "@Invalid()", the mark of QSettings for no value, reads as empty.
    if (out.startsWith(QLatin1String("@@")))
        out.remove(0, 1);
    else if (out == QLatin1String("@Invalid()"))
        out.clear();
    return true;
}

// ---- The file as lines ---------------------------------------------------------------------

struct Line
{
    // Other covers blank lines, comments and whatever parse could not read; lookups pass over such
    // lines and save() writes their raw bytes.
    enum Kind { Other, Section, Key } kind = Other;
    QByteArray raw;     // as read: written back unchanged unless this key is written
    QString name;       // section: its path; key: section path, '/', key path
    QString value;
    QByteArray keyText; // a key line's name as spelled in the file
};

// Decodes one line; section is the path of the last header above it. Each early return gives a
// line of kind Other that still holds its raw bytes, so nothing unreadable is lost on saving.
Line parse(const QByteArray &raw, const QString &section)
{
    Line l;
    l.raw = raw;
    // Bytes that are not UTF-8 read as U+FFFD; the line itself stays as it is.
    QString text = QString::fromUtf8(raw);
    // Left in place, the byte order mark would hide the '[' of a header on the first line. The raw
    // bytes keep it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);   // a CR LF line in a file of LF lines
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return l;
    if (t.startsWith(QLatin1Char('['))) {
        // A header without ']' opens no section: the keys after it still count to the section
        // before.
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return l;
        const QString s = t.mid(1, close - 1).trimmed();
        // In the QSettings syntax [General] holds the keys that have no section, so its path is
        // empty, and [%General] is the section really named General.
        l.kind = Line::Section;
        if (same(s, QStringLiteral("general")))
            l.name = QString();
        else if (same(s, QStringLiteral("%general")))
            l.name = s.mid(1);
        else
            l.name = unescapedKey(s);
        return l;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return l;
    const QString key = unescapedKey(text.left(eq).trimmed());
    if (key.isEmpty() || !unescapedValue(text.mid(eq + 1), l.value))
        return l;
    l.kind = Line::Key;
    // A key may carry part of the path itself: 2024\Max under [Rides] and Max under [Rides\2024]
    // both become "Rides/2024/Max".
    l.name = section.isEmpty() ? key : section + QLatin1Char('/') + key;
    // The first '=' in the bytes is the one found in the text, since no multi-byte UTF-8 character
    // contains that byte.
    const qsizetype rawEq = raw.indexOf('=');
    l.keyText = raw.left(rawEq).trimmed();
    return l;
}

struct Store
{
    QString path;
    QList<Line> lines;
    // The line end that save() puts between lines; load() switches it to CR LF when the first line
    // of the file ends that way.
    QByteArray eol = "\n";
    bool finalEol = true;
    bool unreadable = false;   // there, but could not be read: never written over

    void load(const QString &p)
    {
        path = p;
        QFile f(path);
        // A missing file is an empty store, not an error; the first save creates it.
        if (!f.exists())
            return;
        if (!f.open(QIODevice::ReadOnly)) {
            unreadable = true;
            return;
        }
        const QByteArray bytes = f.readAll();
        // After a failed read the bytes may be only part of the file, and saving them would drop
        // the rest.
        if (f.error() != QFileDevice::NoError) {
            unreadable = true;
            return;
        }
        if (bytes.isEmpty())
            return;
        QList<QByteArray> raws = bytes.split('\n');
        finalEol = bytes.endsWith('\n');
        // The split leaves an empty piece after a closing line feed, which is not a line of the
        // file.
        if (finalEol)
            raws.removeLast();
        if (!raws.isEmpty() && raws.front().endsWith('\r'))
            eol = "\r\n";
        QString section;
        for (QByteArray &r : raws) {
            // Taken off because save() adds the line end again; in a file of LF lines the CR stays
            // in raw.
            if (r.endsWith('\r') && eol == "\r\n")
                r.chop(1);
            Line l = parse(r, section);
            if (l.kind == Line::Section)
                section = l.name;
            lines.append(std::move(l));
        }
    }

    // With duplicate keys the first one counts, for reading and for writing alike.
    int find(const QString &name) const
    {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Key && same(lines[i].name, name))
                return i;
        return -1;
    }

    // A section exists only through its keys, nested ones included: a header with no key below it
    // does not count.
    bool hasSection(const QString &prefix) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line &l) { return l.kind == Line::Key && under(l.name, prefix); });
    }

    void set(const QString &name, const QString &value)
    {
        const int at = find(name);
        if (at >= 0) {
            Line &l = lines[at];
            // The key keeps its spelling from the file, whatever case the caller used. Later
            // duplicates stay untouched, as find() never reaches them.
            l.raw = l.keyText + '=' + escapedValue(value);
            l.value = value;
            return;
        }
        // Only the first name goes into the header: "Rides/2024/Max" is written as 2024\Max under
        // [Rides]. Names come from keyPath, so there is a '/' to find.
        const qsizetype slash = name.indexOf(QLatin1Char('/'));
        const QString section = name.left(slash);
        Line l;
        l.kind = Line::Key;
        l.name = name;
        l.value = value;
        l.keyText = escapedKey(name.mid(slash + 1));
        l.raw = l.keyText + '=' + escapedValue(value);
        // Into the first section of that name, after its last line that is not blank.
        int header = -1;
        for (int i = 0; i < lines.size() && header < 0; ++i)
            if (lines[i].kind == Line::Section && same(lines[i].name, section))
                header = i;
        if (header >= 0) {
            // Blank lines that set off the next section stay behind the new key.
            int last = header;
            for (int i = header + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
                if (!lines[i].raw.trimmed().isEmpty())
                    last = i;
            // Takes the header's spelling of the section, as a fresh load of the file would.
            l.name = lines[header].name + name.mid(slash);
            lines.insert(last + 1, l);
            return;
        }
        if (!lines.isEmpty() && !lines.back().raw.trimmed().isEmpty())
            lines.append(Line());
        Line h;
        h.kind = Line::Section;
        h.name = section;
        // A plain [General] would read back as no section at all.
        h.raw = '[' + (section == QLatin1String("General") ? QByteArray("%General") : escapedKey(section)) + ']';
        lines.append(h);
        lines.append(l);
        finalEol = true;
    }

    void removeKey(const QString &name)
    {
        // Every duplicate goes, or the next one would come to light as the value of the deleted
        // key.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const Line &l) { return l.kind == Line::Key && same(l.name, name); }),
                    lines.end());
    }

    void removeSection(const QString &prefix)
    {
        QList<Line> kept;
        bool inside = false;   // inside a section block that is the section itself
        for (const Line &l : lines) {
            if (l.kind == Line::Section)
                inside = same(l.name, prefix) || under(l.name, prefix);
            if (inside || (l.kind == Line::Key && under(l.name, prefix)))
                continue;
            kept.append(l);
        }
        lines = kept;
    }

    void save() const
    {
        // After a failed load the list of lines is empty, and saving it would wipe out the
        // settings still in the file.
        if (unreadable || !QDir().mkpath(QFileInfo(path).absolutePath()))
            vb::Raise(vb::errPathFileAccess);
        QByteArray bytes;
        for (int i = 0; i < lines.size(); ++i) {
            bytes += lines[i].raw;
            if (i + 1 < lines.size() || finalEol)
                bytes += eol;
        }
        // What a save killed on its way left goes first.
        vb::RemoveStaleTemps(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
        if (!vb::ReplaceFileWith(path, bytes).isEmpty())
            vb::Raise(vb::errPathFileAccess);
    }
};

} // namespace

// ---- Update ------------------------------------------------------------------------------------

struct Update::Impl
{
    std::unique_ptr<QLockFile> lock;
    Store store;
    // Set by each change and cleared by Commit, so that a Commit without changes leaves the file
    // alone.
    bool changed = false;
};

Update::Update(const QString &appName) : d(std::make_unique<Impl>())
{
    const QString path = fileFor(appName);
    // The folder must be there first, because the lock file is created in it.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        vb::Raise(vb::errPathFileAccess);
    d->lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // A lock left by a program that died is taken over once it is this old.
    d->lock->setStaleLockTime(10000);
    // The wait is longer than the ten seconds after which a lock counts as stale, so one left
    // behind can still be taken over within this call. Work done under an Update has to stay well
    // below that age too.
    if (!d->lock->tryLock(15000))
        vb::Raise(vb::errPathFileAccess);
    d->store.load(path);   // read under the lock: what another writer committed is seen
}

Update::~Update() = default;

// Sees values saved earlier through this Update, committed or not.
QString Update::GetSetting(const QString &section, const QString &key, const QString &def) const
{
    const int at = d->store.find(keyPath(section, key));
    return at < 0 ? def : d->store.lines[at].value;
}

void Update::SaveSetting(const QString &section, const QString &key, const QString &setting)
{
    // Changes only the lines in memory: an Update destroyed without Commit leaves the file as it
    // was.
    d->store.set(keyPath(section, key), setting);
    d->changed = true;
}

void Update::Commit()
{
    if (d->changed)
        d->store.save();
    // Cleared only after the save, so when save() raises, the changes still count as unwritten.
    d->changed = false;
}

// ---- The runtime's functions -----------------------------------------------------------------

void SaveSetting(const QString &appName, const QString &section, const QString &key, const QString &setting)
{
    // Called for its checks: a bad section or key raises before the Update creates a folder or
    // lock file.
    const QString name = keyPath(section, key);
    Update u(appName);
    u.SaveSetting(section, key, setting);
    u.Commit();
}

QString GetSetting(const QString &appName, const QString &section, const QString &key, const QString &def)
{
    const QString name = keyPath(section, key);
    Store s;
    s.load(fileFor(appName));
    const int at = s.find(name);
    // A file that could not be read has no lines here, so it too gives def.
    return at < 0 ? def : s.lines[at].value;
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    const QString prefix = sectionPath(section);
    // Null and empty differ: a null key means the whole section, an empty one is refused by
    // keyPath.
    const QString name = key.isNull() ? QString() : keyPath(section, key);
    Update u(appName);
    Store &s = u.d->store;
    // Raising here or below leaves before Commit, so the file stays unchanged.
    if (!s.hasSection(prefix))
        vb::Raise(vb::errInvalidProcedureCall);
    if (key.isNull()) {
        s.removeSection(prefix);
    } else {
        if (s.find(name) < 0)
            vb::Raise(vb::errInvalidProcedureCall);
        s.removeKey(name);
    }
    // The store was changed directly, not through Update::SaveSetting, so the flag must be set by
    // hand or Commit would write nothing.
    u.d->changed = true;
    u.Commit();
}

QList<QPair<QString, QString>> GetAllSettings(const QString &appName, const QString &section)
{
    const QString prefix = sectionPath(section);
    Store s;
    s.load(fileFor(appName));
    QList<QPair<QString, QString>> out;
    for (const Line &l : s.lines) {
        if (l.kind != Line::Key || !under(l.name, prefix))
            continue;
        // Cutting by length works because under() has matched the prefix, whatever its case. For
        // "Rides", the path "Rides/2024/Max" leaves "2024/Max", which is nested.
        const QString key = l.name.mid(prefix.size() + 1);
        if (key.contains(QLatin1Char('/')))
            continue;   // a key of a nested section
        // Must run in file order, before the sort, so that the first duplicate wins as in find().
        const bool seen = std::any_of(out.begin(), out.end(), [&](const auto &p) { return same(p.first, key); });
        if (!seen)
            out.append({key, l.value});
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    return out;
}

QString SettingsFile(const QString &appName)
{
    // Only builds the path: the file need not exist, but a bad program name raises.
    return fileFor(appName);
}

} // namespace registry
