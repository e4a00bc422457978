#include "pulsefetch/HrmReader.h"

#include "platform/vb/vb.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pulsefetch {

namespace {

// Longest line of the header sections we look at; anything beyond it on one
// line is skipped unread, so a binary or corrupt file never makes us hold more
// than this in memory. The rows are not lines: they are read value by value.
constexpr qint64 kMaxLine = 64 * 1024;
// No row value a monitor writes comes near this length; a longer run of
// characters without a separator is damage, and is not held whole.
constexpr qsizetype kMaxValue = 256;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A row value ends at a blank, a tab, a comma or a line end, a CR alone included.
bool isValueSeparator(int c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

QByteArray trimBlanks(const QByteArray &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool equalsNoCase(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && qstrnicmp(a.constData(), b.constData(), a.size()) == 0;
}

// The monitor's software writes its notes in the Windows Western code page.
QString fromCp1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return out;
}

// A section header line gives its name; other lines give nothing.
bool sectionName(const QByteArray &trimmed, QByteArray &name)
{
    if (!trimmed.startsWith('['))
        return false;
    const qsizetype end = trimmed.indexOf(']');
    name = trimBlanks(end < 0 ? trimmed.mid(1) : trimmed.mid(1, end - 1));
    return true;
}

// A whole number with an optional sign and nothing else; false when it is not
// one or does not fit in 64 bits.
bool parseWhole(const QByteArray &text, qint64 &value)
{
    const QByteArray t = trimBlanks(text);
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        ++i;
    }
    if (i == t.size())
        return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        v = v * 10 + (t[i] - '0');
    }
    value = negative ? -v : v;
    return true;
}

// A row value as the sequential reader takes it into a 16-bit whole number: a
// plain or decimal number (point as separator), rounded to the nearest whole
// number with a half to the even neighbour; out of range is a failure.
bool parseWhole16(const QByteArray &text, qint64 &value)
{
    const QByteArray t = trimBlanks(text);
    const qsizetype dot = t.indexOf('.');
    if (dot < 0) {
        if (!parseWhole(t, value))
            return false;
    } else {
        const QByteArray frac = t.mid(dot + 1);
        for (char c : frac)
            if (c < '0' || c > '9')
                return false;
        QByteArray whole = t.left(dot);
        if (whole.isEmpty() || whole == "+" || whole == "-")
            whole += '0';
        if (frac.isEmpty() && dot == 0)
            return false;
        qint64 w = 0;
        if (!parseWhole(whole, w))
            return false;
        bool ok = false;
        const double v = QByteArray(whole + '.' + frac + '0').toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
            return false;
        value = static_cast<qint64>(std::nearbyint(v));
    }
    return value >= -32768 && value <= 32767;
}

// A file's bytes read forward once through a fixed buffer, so that no line,
// however long, is ever held whole.
class ByteStream
{
public:
    explicit ByteStream(const QString &path) : file_(path), buf_(64 * 1024, '\0')
    {
        open_ = file_.open(QIODevice::ReadOnly);
    }
    bool isOpen() const { return open_; }
    int get() { return pos_ < len_ || fill() ? static_cast<unsigned char>(buf_[pos_++]) : -1; }
    int peek() { return pos_ < len_ || fill() ? static_cast<unsigned char>(buf_[pos_]) : -1; }

private:
    bool fill()
    {
        const qint64 n = file_.read(buf_.data(), buf_.size());
        pos_ = 0;
        len_ = n > 0 ? n : 0;
        return len_ > 0;
    }

    QFile file_;
    QByteArray buf_;
    bool open_ = false;
    qint64 pos_ = 0;
    qint64 len_ = 0;
};

// Streams a file line by line, without the line ends: CR LF, LF or a CR alone
// ends a line, in the header sections as in the rows. Only the first kMaxLine
// bytes of a line are kept; the rest is read past, never held.
class LineStream
{
public:
    explicit LineStream(const QString &path) : bytes_(path) {}
    bool isOpen() const { return bytes_.isOpen(); }
    // The bytes after the last line read.
    ByteStream &bytes() { return bytes_; }

    bool next(QByteArray &line)
    {
        line.clear();
        int c = bytes_.get();
        if (c < 0)
            return false;
        for (; c >= 0 && c != '\n' && c != '\r'; c = bytes_.get())
            if (line.size() < kMaxLine)
                line.append(static_cast<char>(c));
        if (c == '\r' && bytes_.peek() == '\n')
            bytes_.get();
        return true;
    }

private:
    ByteStream bytes_;
};

// Items as the sequential-file reader returns them: an item ends at a comma or
// at the line end (CR LF, LF or a CR alone), leading blanks are dropped, a
// quoted text runs to its closing quote. An empty line is one empty item.
// Only the first kMaxLine bytes of a line are looked at; the rest is skipped.
class ItemStream
{
public:
    explicit ItemStream(const QString &path) : lines_(path) {}
    bool isOpen() const { return lines_.isOpen(); }
    // The bytes after the last line read.
    ByteStream &bytes() { return lines_.bytes(); }

    bool next(QByteArray &item)
    {
        while (pending_.isEmpty()) {
            QByteArray line;
            if (!lines_.next(line))
                return false;
            split(line);
        }
        item = pending_.takeFirst();
        return true;
    }

    // Reads items until one equals the header, ignoring case; what follows on
    // the header's line is dropped.
    bool seekHeader(const QByteArray &header)
    {
        QByteArray item;
        while (next(item)) {
            if (equalsNoCase(item, header)) {
                pending_.clear();
                return true;
            }
        }
        return false;
    }

private:
    void split(const QByteArray &line)
    {
        const qsizetype n = line.size();
        qsizetype i = 0;
        for (;;) {
            while (i < n && isBlank(line[i]))
                ++i;
            if (i < n && line[i] == '"') {
                qsizetype close = line.indexOf('"', i + 1);
                if (close < 0)
                    close = n;
                pending_.append(line.mid(i + 1, close - i - 1));
                const qsizetype comma = line.indexOf(',', close);
                if (comma < 0)
                    return;
                i = comma + 1;
            } else {
                qsizetype comma = line.indexOf(',', i);
                const qsizetype end = comma < 0 ? n : comma;
                pending_.append(trimBlanks(line.mid(i, end - i)));
                if (comma < 0)
                    return;
                i = comma + 1;
            }
            if (i >= n)
                return;
        }
    }

    LineStream lines_;
    QList<QByteArray> pending_;
};

// The platform's rule for a profile whole number: leading digits, and 0 for a
// negative value or for text that starts with no digit.
qint32 profileInt(const QByteArray &value, qint32 def, bool found)
{
    if (!found)
        return def;
    QByteArray t = trimBlanks(value);
    bool negative = false;
    qsizetype i = 0;
    if (!t.isEmpty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        ++i;
    }
    qint64 v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        if (v > std::numeric_limits<qint32>::max())
            return 0;
    }
    return negative ? 0 : static_cast<qint32>(v);
}

bool findKey(const QString &section, const QString &key, const QString &file, QByteArray &value)
{
    LineStream in(file);
    if (!in.isOpen())
        return false;
    const QByteArray wantSection = section.toLatin1();
    const QByteArray wantKey = key.toLatin1();
    bool inSection = false;
    QByteArray line, name;
    while (in.next(line)) {
        const QByteArray t = trimBlanks(line);
        if (sectionName(t, name)) {
            if (inSection)
                return false;   // only the first section of that name counts
            inSection = equalsNoCase(name, wantSection);
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = t.indexOf('=');
        if (eq < 0 || !equalsNoCase(trimBlanks(t.left(eq)), wantKey))
            continue;
        QByteArray v = trimBlanks(t.mid(eq + 1));
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        value = v;
        return true;
    }
    return false;
}

[[noreturn]] void failNoRows()
{
    throw vb::Error(9, QStringLiteral("Il file non contiene alcun campione completo."));
}

} // namespace

QString HrmReader::GetPolarStringKey(const QString &section, const QString &key, const QString &file)
{
    QByteArray v;
    if (!findKey(section, key, file, v))
        return {};
    // The whole value, like every profile read of the program: a long trip note
    // is not cut.
    return fromCp1252(v);
}

qint32 HrmReader::GetPolarIntKey(const QString &section, const QString &key, qint32 def,
                                 const QString &file)
{
    QByteArray v;
    const bool found = findKey(section, key, file, v);
    return profileInt(v, def, found);
}

QString HrmReader::GetTripName(const QString &section, const QString &file)
{
    LineStream in(file);
    if (!in.isOpen())
        return {};
    const QByteArray want = section.toLatin1();
    bool inSection = false;
    QByteArray line, name, joined;
    while (in.next(line)) {
        const QByteArray t = trimBlanks(line);
        if (sectionName(t, name)) {
            if (inSection)
                break;
            inSection = equalsNoCase(name, want);
            continue;
        }
        if (!inSection || t.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined.append('\0');
        joined.append(t);
        if (joined.size() >= 248)
            break;
    }
    // A 250-character buffer leaves room for 248 characters and the closing NULs.
    return fromCp1252(joined.left(248));
}

qint32 HrmReader::GetSampleNumber(const QString &section, const QString &file)
{
    ItemStream in(file);
    if (!in.isOpen())
        return 0;
    if (!in.seekHeader("[" + section.toLatin1() + "]"))
        return 0;
    const int skip = section.compare(QLatin1String("Summary-TH"), Qt::CaseInsensitive) == 0 ? 2 : 6;
    QByteArray item;
    for (int i = 0; i < skip; ++i)
        if (!in.next(item))
            return 0;
    if (!in.next(item))
        return 0;
    QByteArray text;
    qsizetype at = item.indexOf(' ');
    if (at < 0)
        at = item.indexOf('\t');
    text = at < 0 ? item : item.mid(at + 1);
    qint64 v = 0;
    if (!parseWhole(text, v))
        return 0;
    // The announced value is the last sample's index; one more is the count.
    if (v < std::numeric_limits<qint32>::min() || v >= std::numeric_limits<qint32>::max())
        return 0;
    return static_cast<qint32>(v + 1);
}

bool HrmReader::GetHRData(const QString &section, std::vector<HrmSample> &samples, qint32 &count,
                          qint16 altFactor, const QString &file)
{
    ItemStream items(file);
    if (!items.isOpen())
        return false;
    if (!items.seekHeader("[" + section.toLatin1() + "]"))
        return false;
    const qint64 capacity = static_cast<qint64>(count) + 10;
    samples.clear();
    // The announced count is outside input: reserve no more than a long ride needs.
    samples.reserve(static_cast<size_t>(std::clamp<qint64>(capacity, 0, 1 << 17)));

    // Values run on whatever the line structure: some monitors write a row a
    // line, others one value a line, and a row may sit on one line of any
    // length. An incomplete last row is dropped.
    ByteStream &in = items.bytes();
    QByteArray value;
    value.reserve(kMaxValue);
    qint64 values[3];
    int have = 0;
    for (;;) {
        const int c = in.get();
        if (c >= 0 && !isValueSeparator(c)) {
            if (value.size() == kMaxValue)
                return false;
            value.append(static_cast<char>(c));
            continue;
        }
        if (!value.isEmpty()) {
            qint64 v = 0;
            if (!parseWhole16(value, v))
                return false;
            value.truncate(0);
            values[have++] = v;
            if (have == 3) {
                have = 0;
                const qint64 alt = values[2] * altFactor;
                if (alt < -32768 || alt > 32767)
                    return false;
                // The row counter is 16 bits: a longer recording is damaged,
                // and stopping here keeps a crafted file from being read whole.
                if (static_cast<qint64>(samples.size()) >= capacity || samples.size() >= 32767)
                    return false;
                samples.push_back({static_cast<qint16>(values[0]), static_cast<float>(values[1]),
                                   static_cast<qint16>(alt)});
            }
        }
        if (c < 0)
            break;
    }
    count = static_cast<qint32>(samples.size());
    return true;
}

void HrmReader::GetStatData()
{
    if (HrmSampleCount < 1 || samples.empty())
        failNoRows();
    StartAltitude = samples[0].Altitude;
    EndAltitude = samples[HrmSampleCount - 1].Altitude;
    TripLength = 0;
    for (qint32 i = 0; i < HrmSampleCount; ++i)
        TripLength = static_cast<float>(TripLength + SampleDistance(samples[i].Speed, SampleInterval));
}

QString HrmReader::StrToDate(const QString &text)
{
    return text.mid(6, 2) + "/" + text.mid(4, 2) + "/" + text.left(4);
}

QString HrmReader::StrToTime(const QString &text, bool *ok)
{
    vb::Date d;
    return StrToTime(text, ok, &d);
}

QString HrmReader::StrToTime(const QString &text, bool *ok, vb::Date *duration)
{
    const QString t = text.section('.', 0, 0).trimmed();
    const QStringList parts = t.split(':');
    int hms[3] = {0, 0, 0};
    bool good = parts.size() == 2 || parts.size() == 3;
    for (int i = 0; good && i < parts.size(); ++i) {
        const QString p = parts[i].trimmed();
        good = !p.isEmpty() && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        if (good)
            hms[i] = p.toInt(&good);
    }
    good = good && hms[0] < 24 && hms[1] < 60 && hms[2] < 60;
    if (ok)
        *ok = good;
    if (!good)
        return QStringLiteral("1.00.00");
    *duration = vb::Date::fromHms(hms[0], hms[1], hms[2]);
    return vb::Format(*duration, QStringLiteral("Long Time"));
}

HrmReader::Outcome HrmReader::Load(const QString &path)
{
    const auto refuse = [](const QString &m) { return Outcome{Outcome::Refused, m}; };
    if (path.isEmpty())
        return {};
    if (path.right(3) != QLatin1String("hrm"))
        return refuse(QStringLiteral("Formato del file errato."));
    if (!QFileInfo(path).isFile())
        return refuse(QStringLiteral("Il file non esiste!"));
    try {
        HrmFileName = path;
        HrmVersion = GetPolarStringKey("Params", "Version", path);
        AltFactor = HrmVersion < QLatin1String("105") ? 10 : 1;
        if (HrmVersion < QLatin1String("1"))
            return refuse("Formato del file errato. La versione " + HrmVersion + " del file \n"
                          "non è supportata dal programma.\n"
                          "Per maggiori informazioni contattare l'autore.");
        HrmMode = GetPolarStringKey("Params", "Mode", path);
        if (HrmMode != QLatin1String("110"))
            return refuse(QStringLiteral("Il file non contiene dati altimetrici."));
        SampleInterval = GetPolarIntKey("Params", "Interval", 0, path);
        if (SampleInterval == 0)
            return refuse(QStringLiteral("Il periodo di campionamento\nnon può essere nullo!"));
        HrmSampleCount = GetSampleNumber("Summary-TH", path);
        if (HrmSampleCount == 0)
            HrmSampleCount = GetSampleNumber("Summary-123", path);
        // A negative announcement is as useless as none.
        if (HrmSampleCount <= 0)
            return refuse(QStringLiteral("Numero di campioni insufficiente."));
        TripName = GetTripName("Note", path);
        TripDate = StrToDate(GetPolarStringKey("Params", "Date", path));
        TripTime = StrToTime(GetPolarStringKey("Params", "Length", path), &TripTimeValid, &TripDuration);
        samples.clear();
        if (!GetHRData("HRData", samples, HrmSampleCount, AltFactor, path))
            return refuse(QStringLiteral("Il File è stato danneggiato.\nImpossibile estrarre i dati."));
        GetStatData();
    } catch (const vb::Error &e) {
        return {Outcome::Failed, e.Description()};
    } catch (const std::bad_alloc &) {
        return {Outcome::Failed, QStringLiteral("Memoria insufficiente.")};
    }
    return {Outcome::Ok, {}};
}

} // namespace pulsefetch
