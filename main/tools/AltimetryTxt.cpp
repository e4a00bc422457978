#include "main/tools/AltimetryTxt.h"

#include "platform/dao/dao.h"
#include "platform/profile/profile.h"
#include "platform/vb/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace tools {

QString TxtValue(const QString &file, const QString &section, const QString &key, const QString &def)
{
    // A database open here, chosen as a text file, reads as one that cannot be
    // opened: a descriptor of ours on it would drop the database's lock.
    if (dao::IsOpenHere(file))
        return def;
    return profile::GetIniString(file, section, key, def, profile::Encoding::Windows1252);
}

AltimetryTxtReader::AltimetryTxtReader(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw vb::Error(vb::errFileNotFound, vb::ErrorText(vb::errFileNotFound) + QStringLiteral(": ") + path);
    if (dao::IsOpenHere(path) || !f.open(QIODevice::ReadOnly))
        throw vb::Error(vb::errPathFileAccess, vb::ErrorText(vb::errPathFileAccess) + QStringLiteral(": ") + path);
    bytes_ = f.readAll();
}

namespace {

[[noreturn]] void malformed()
{
    vb::Raise(vb::errTypeMismatch);
}

// The items of one line, split at the commas outside double quotes; a quoted
// item loses its quotes (and anything after its closing quote).
QStringList items(const QString &line)
{
    QStringList out;
    QString cur;
    bool quoted = false, closed = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                closed = true;
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char(',')) {
            out << (closed ? cur : cur.trimmed());
            cur.clear();
            closed = false;
        } else if (c == QLatin1Char('"') && cur.trimmed().isEmpty() && !closed) {
            quoted = true;
            cur.clear();
        } else if (!closed) {
            cur += c;
        }
    }
    out << (closed ? cur : cur.trimmed());
    return out;
}

double number(const QString &item)
{
    if (item.isEmpty())
        return 0;
    bool ok = false;
    // The file is the same on every system: "." is its decimal point.
    const double v = QLocale::c().toDouble(item, &ok);
    // A number in the file is digits: "nan" and "inf" are texts, not numbers.
    if (!ok || !std::isfinite(v))
        malformed();
    return v;
}

} // namespace

AltimetryTxtReader::Sample AltimetryTxtReader::Next()
{
    QByteArray raw;
    // Blank lines carry nothing: they are passed over.
    while (raw.trimmed().isEmpty()) {
        if (pos_ >= bytes_.size())
            throw vb::Error(62, QStringLiteral("Input oltre la fine del file."));
        ++line_;
        qsizetype end = bytes_.indexOf('\n', pos_);
        if (end < 0)
            end = bytes_.size();
        raw = bytes_.mid(pos_, end - pos_);
        pos_ = end + 1;
    }
    if (raw.endsWith('\r'))
        raw.chop(1);
    const QStringList f = items(vb::FromWindows1252(raw));
    if (f.size() < 3)
        malformed();
    Sample s;
    s.DistParz = vb::CSng(number(f.at(0)));
    s.Altezza = vb::CInt(number(f.at(1)));
    s.Note = f.at(2);
    return s;
}

} // namespace tools
