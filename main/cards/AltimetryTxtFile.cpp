#include "main/cards/AltimetryTxtFile.h"

#include "platform/dao/dao.h"
#include "platform/vb/Files.h"
#include "platform/vb/vb.h"

#include <array>
#include <charconv>

namespace cards {

namespace {

// The program author's contacts carried by every file; no reader uses them.
const char kAuthorName[] = "Veloxia";
const char kAuthorUrl[] = "https://www.veloxia.it/";
const char kAuthorMail[] = "info@veloxia.it";

const QLatin1String kEol("\r\n");

QString distanceText(float km)
{
    // The shortest decimal text that reads back as the same single.
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), km, std::chars_format::fixed);
    return QString::fromLatin1(buf.data(), int(r.ptr - buf.data()));
}

// A value as its entry holds it. The settings reader trims a value and takes
// off one pair of quotes around it ("..." or '...'): a value that has such a
// pair of its own gets one more, so that it comes back with its quotes.
QString entryValue(const QString &value)
{
    const QString line = SingleLine(value);
    const QString seen = line.trimmed();
    const bool quoted = seen.size() >= 2 && (seen.front() == QLatin1Char('"') || seen.front() == QLatin1Char('\''))
                        && seen.back() == seen.front();
    return quoted ? QLatin1Char('"') + line + QLatin1Char('"') : line;
}

void section(QString &out, const QString &name, const QList<std::pair<QString, QString>> &entries)
{
    // A blank line before each section, as the settings-file writer leaves one.
    if (!out.isEmpty())
        out += kEol;
    out += QLatin1Char('[') + name + QLatin1Char(']') + kEol;
    for (const auto &[key, value] : entries)
        out += key + QLatin1Char('=') + entryValue(value) + kEol;
}

} // namespace

QString SingleLine(const QString &value)
{
    QString s = value;
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString AltimetrySampleLine(float DistParz, int16_t Altezza, const QVariant &Note)
{
    QString note = vb::IsNull(Note) ? QString() : vb::CStr(Note);
    note.remove(QLatin1Char('"'));
    return distanceText(DistParz) + QLatin1Char(',') + QString::number(Altezza) + QStringLiteral(",\"") +
           SingleLine(note) + QLatin1Char('"');
}

void AltimetryTxtFile::AddSamples(dao::Recordset &rs)
{
    if (rs.EOF() && rs.BOF())
        return;
    dao::Field &dist = rs.Fields(QStringLiteral("DistParz"));
    dao::Field &height = rs.Fields(QStringLiteral("Altezza"));
    dao::Field &note = rs.Fields(QStringLiteral("Note"));
    for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext())
        Samples << AltimetrySampleLine(vb::CSng(dist.Value()), vb::CInt(height.Value()), note.Value());
}

QByteArray AltimetryTxtFile::Bytes() const
{
    QString out;
    for (const QString &line : Samples)
        out += line + kEol;
    section(out, QStringLiteral("Author"),
            {{QStringLiteral("Name"), QString::fromUtf8(kAuthorName)},
             {QStringLiteral("Url"), QString::fromUtf8(kAuthorUrl)},
             {QStringLiteral("E-mail"), QString::fromUtf8(kAuthorMail)}});
    section(out, QStringLiteral("Prog"), {{QStringLiteral("Name"), QStringLiteral("Veloxia")}});
    section(out, QStringLiteral("Tab"), {{QStringLiteral("Name"), Tab}});
    section(out, QStringLiteral("Data"), Data);
    section(out, QStringLiteral("SampleData"), {{QStringLiteral("Number"), QString::number(Samples.size())}});
    return vb::ToWindows1252(out);
}

void SaveTextFile(const QString &path, const QByteArray &bytes)
{
    const QString why = vb::ReplaceFileWith(path, bytes);
    if (!why.isEmpty())
        vb::Raise(vb::errPathFileAccess, QStringLiteral("Errore di accesso al percorso/file: ") + why);
}

} // namespace cards
