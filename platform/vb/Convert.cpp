#include "platform/vb/vb.h"
#include "platform/vb/vb_internal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vb {

namespace detail {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isGroupSep(QChar c, const Locale &loc)
{
    if (c == loc.thousandsSep)
        return true;
    // Locales that group with a no-break space also take a plain blank.
    const bool spaceGrouping = loc.thousandsSep == QChar(0xA0) || loc.thousandsSep == QChar(0x202F)
                               || loc.thousandsSep == QLatin1Char(' ');
    return spaceGrouping && (c == QLatin1Char(' ') || c == QChar(0xA0) || c == QChar(0x202F));
}

bool parseRadix(const QString &digits, int radix, int maxDigits, double &out)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return false;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, radix);
    if (!ok)
        return false;
    // The runtime gives these the 16- or 32-bit value they spell.
    if (v <= 0xFFFF && digits.size() <= (radix == 16 ? 4 : 6))
        out = double(int16_t(uint16_t(v)));
    else if (v <= 0xFFFFFFFFull)
        out = double(int32_t(uint32_t(v)));
    else
        return false;
    return true;
}

} // namespace

bool cDouble(const QByteArray &c, double &out)
{
    const char *first = c.constData();
    const char *last = first + c.size();
    bool negative = false;
    if (first != last && *first == '-') {
        negative = true;
        ++first;
    }
    const auto r = std::from_chars(first, last, out);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the double range: an overflow for the caller, a zero below it.
        const char *e = std::find_if(first, last, [](char ch) { return ch == 'e' || ch == 'E'; });
        out = (e != last && e + 1 != last && e[1] == '-') ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc() || r.ptr != last) {
        return false;
    }
    if (negative)
        out = -out;
    return true;
}

bool parseNumber(const QString &text, const Locale &loc, double &out)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    int i = 0;
    const int n = s.size();
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return parseRadix(s.mid(2), 16, 8, out);
    if (s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive))
        return parseRadix(s.mid(2), 8, 11, out);
    QByteArray c;
    if (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) {
        if (s[i] == QLatin1Char('-'))
            c += '-';
        ++i;
        while (i < n && s[i].isSpace())
            ++i;
    }
    int digits = 0;
    int group = -1;   // digits since the last thousands separator; -1 before the first
    while (i < n) {
        const QChar ch = s[i];
        if (isDigit(ch)) {
            c += char(ch.unicode());
            ++digits;
            if (group >= 0)
                ++group;
            if (group > 3)
                return false;
        } else if (isGroupSep(ch, loc) && ch != loc.decimalSep) {
            // Grouping only between whole groups of three digits.
            if (digits == 0 || (group >= 0 && group != 3) || (group < 0 && digits > 3))
                return false;
            group = 0;
        } else {
            break;
        }
        ++i;
    }
    if (group >= 0 && group != 3)
        return false;
    if (i < n && s[i] == loc.decimalSep) {
        c += '.';
        ++i;
        while (i < n && isDigit(s[i])) {
            c += char(s[i].unicode());
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && QStringLiteral("eEdD").contains(s[i])) {
        c += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            c += char(s[i++].unicode());
        int expDigits = 0;
        while (i < n && isDigit(s[i])) {
            c += char(s[i++].unicode());
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    return cDouble(c, out);
}

namespace {

int expandYear(const QString &token)
{
    const int y = token.toInt();
    if (token.size() <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

QStringList monthNames(const Locale &loc, QLocale::FormatType type)
{
    QStringList names;
    const QLocale l(loc.name);
    const QLocale en(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        names << l.monthName(m, type).toLower() + QLatin1Char('|') + en.monthName(m, type).toLower();
    return names;
}

int monthFromWord(const QString &word, const Locale &loc)
{
    const QString w = word.toLower();
    for (auto type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QStringList names = monthNames(loc, type);
        for (int m = 0; m < 12; ++m) {
            const QStringList alts = names[m].split(QLatin1Char('|'));
            for (QString a : alts) {
                a.remove(QLatin1Char('.'));
                if (!a.isEmpty() && a == w)
                    return m + 1;
            }
        }
    }
    return 0;
}

// Order of day, month and year in the locale's short date: "DMY", "MDY" or "YMD".
QString dateOrder(const Locale &loc)
{
    QString order;
    for (QChar c : loc.shortDateFormat) {
        const QChar u = c.toUpper();
        if ((u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) && !order.contains(u))
            order += u;
    }
    return order.size() == 3 ? order : QStringLiteral("DMY");
}

bool parseTime(const QString &text, double &fraction)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})\\s*[:.]\\s*(\\d{1,2})(?:\\s*[:.]\\s*(\\d{1,2}))?\\s*(am|pm|a|p)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hourOnly(QStringLiteral("^(\\d{1,2})\\s*(am|pm|a|p)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        m = hourOnly.match(text);
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const bool hasMinutes = m.regularExpression() == re;
    const int n = hasMinutes ? m.captured(2).toInt() : 0;
    const int s = hasMinutes && !m.captured(3).isEmpty() ? m.captured(3).toInt() : 0;
    const QString ampm = m.captured(hasMinutes ? 4 : 2).toLower();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return false;
        if (ampm.startsWith(QLatin1Char('p')))
            h = h == 12 ? 12 : h + 12;
        else if (h == 12)
            h = 0;
    }
    if (h > 23 || n > 59 || s > 59)
        return false;
    fraction = (h * 3600 + n * 60 + s) / 86400.0;
    return true;
}

bool parseDateOnly(const QString &text, const Locale &loc, int64_t &day)
{
    static const QRegularExpression splitter(QStringLiteral("[\\s/\\-.,]+"));
    QStringList items = text.split(splitter, Qt::SkipEmptyParts);
    if (items.size() < 2 || items.size() > 3)
        return false;
    int month = 0;
    QStringList nums;
    for (const QString &it : items) {
        bool isNum = !it.isEmpty();
        for (QChar c : it)
            isNum = isNum && c.isDigit() && c.unicode() < 128;
        if (isNum) {
            if (it.size() > 4)
                return false;
            nums << it;
        } else {
            if (month != 0)
                return false;
            month = monthFromWord(it, loc);
            if (month == 0)
                return false;
        }
    }
    const int thisYear = QDate::currentDate().year();
    auto accept = [&](int y, int m, int d) {
        if (!validYmd(y, m, d))
            return false;
        day = dayNumber(y, m, d);
        return true;
    };
    if (month != 0) {
        if (nums.size() == 2) {
            if (nums[0].size() > 2 || nums[0].toInt() > 31)
                return accept(expandYear(nums[0]), month, nums[1].toInt());
            return accept(expandYear(nums[1]), month, nums[0].toInt());
        }
        if (nums.size() == 1) {
            if (nums[0].size() > 2 || nums[0].toInt() > 31)
                return accept(expandYear(nums[0]), month, 1);
            return accept(thisYear, month, nums[0].toInt());
        }
        return false;
    }
    const QString order = dateOrder(loc);
    if (nums.size() == 3) {
        if (nums[0].size() >= 3)
            return accept(expandYear(nums[0]), nums[1].toInt(), nums[2].toInt());
        const int a = nums[0].toInt(), b = nums[1].toInt();
        const int y = expandYear(nums[2]);
        if (nums[2].size() == 3 || nums[1].size() > 2)
            return false;
        // The locale's order first; a day that cannot be a month swaps them.
        if (order.startsWith(QLatin1Char('M')))
            return accept(y, a, b) || accept(y, b, a);
        if (order.startsWith(QLatin1Char('Y')))
            return false;
        return accept(y, b, a) || accept(y, a, b);
    }
    // Two numbers: day and month of this year, or month and year.
    const int a = nums[0].toInt(), b = nums[1].toInt();
    if (nums[1].size() >= 3 || b > 31)
        return accept(expandYear(nums[1]), a, 1);
    if (nums[0].size() >= 3 || a > 31)
        return accept(expandYear(nums[0]), b, 1);
    if (order.startsWith(QLatin1Char('M')))
        return accept(thisYear, a, b) || accept(thisYear, b, a);
    if (order == QLatin1String("YMD"))
        return accept(thisYear, a, b) || accept(thisYear, b, a);
    return accept(thisYear, b, a) || accept(thisYear, a, b);
}

} // namespace

bool parseDate(const QString &text, const Locale &loc, double &serial)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    double t = 0;
    if (parseTime(s, t)) {
        serial = t;
        return true;
    }
    int64_t day = 0;
    if (parseDateOnly(s, loc, day)) {
        serial = double(day);
        return true;
    }
    // A date followed by a time after a blank ("31/01/2000 10:30").
    static const QRegularExpression tail(QStringLiteral(
        "^(.*\\S)\\s+(\\d{1,2}\\s*[:.]\\s*\\d{1,2}(?:\\s*[:.]\\s*\\d{1,2})?(?:\\s*(?:am|pm|a|p))?|\\d{1,2}\\s*(?:am|pm|a|p))$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(s);
    if (m.hasMatch() && parseTime(m.captured(2), t) && parseDateOnly(m.captured(1), loc, day)) {
        serial = serialOf(day, t);
        return true;
    }
    return false;
}

Decimal toDecimal(double v, int significant)
{
    Decimal d;
    if (v == 0.0 || !std::isfinite(v))
        return d;
    d.negative = v < 0;
    // d.ddde+XX, correctly rounded, halves away from zero. The standard
    // library's conversion is the quick one (a table formats hundreds of
    // thousands of numbers) but breaks an exact half to even: a number that
    // is one is left to the slower conversion that rounds it up.
    const int sig = std::clamp(significant, 1, 40);
    const double a = std::fabs(v);
    char buf[96];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, sig - 1);
    const char *end = res.ptr;
    char wide[96];
    const char *wideEnd = std::to_chars(wide, wide + sizeof wide, a, std::chars_format::scientific, sig - 1 + 25).ptr;
    const char *wideE = std::find(static_cast<const char *>(wide), wideEnd, 'e');
    // Digits of the wide form after the kept ones: the point sits after the first.
    const char *after = wide + (sig == 1 ? 2 : sig + 1);
    bool half = after < wideE && *after == '5';
    for (const char *p = after + 1; half && p < wideE; ++p)
        half = *p == '0';
    QByteArray slow;
    if (half) {
        slow = QString::number(a, 'e', sig - 1).toLatin1();
        std::memcpy(buf, slow.constData(), size_t(std::min<qsizetype>(slow.size(), sizeof buf)));
        end = buf + std::min<qsizetype>(slow.size(), sizeof buf);
    }
    const char *e = std::find(static_cast<const char *>(buf), end, 'e');
    char mant[64];
    int n = 0;
    for (const char *p = buf; p < e; ++p)
        if (*p != '.')
            mant[n++] = *p;
    while (n > 0 && mant[n - 1] == '0')
        --n;
    d.digits = QString::fromLatin1(mant, n);
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    d.exponent = exponent + 1;
    return d;
}

void roundDecimal(const Decimal &dec, int decimals, QString &whole, QString &fraction, Half half)
{
    QString kept = dec.digits;
    int exponent = dec.exponent;
    const int keep = exponent + decimals;
    if (kept.size() > keep) {
        if (keep < 0) {
            kept.clear();
        } else {
            const QString rest = kept.mid(keep);
            kept.truncate(keep);
            bool up = false;
            if (rest[0] > QLatin1Char('5'))
                up = true;
            else if (rest[0] == QLatin1Char('5')) {
                bool beyond = false;
                for (int i = 1; i < rest.size(); ++i)
                    beyond = beyond || rest[i] != QLatin1Char('0');
                const int last = kept.isEmpty() ? 0 : kept.back().digitValue();
                up = beyond || half == Half::AwayFromZero || (last % 2 == 1);
            }
            if (up) {
                int i = kept.size() - 1;
                while (i >= 0 && kept[i] == QLatin1Char('9')) {
                    kept[i] = QLatin1Char('0');
                    --i;
                }
                if (i >= 0) {
                    kept[i] = QChar(kept[i].unicode() + 1);
                } else {
                    kept.prepend(QLatin1Char('1'));
                    ++exponent;
                }
            }
        }
    }
    whole.clear();
    fraction.clear();
    if (kept.isEmpty() || kept.count(QLatin1Char('0')) == kept.size()) {
        fraction = QString(decimals, QLatin1Char('0'));
        return;
    }
    for (int j = 0; j < exponent; ++j)
        whole += j < kept.size() ? kept[j] : QLatin1Char('0');
    for (int i = 0; i < decimals; ++i) {
        const int j = exponent + i;
        fraction += (j >= 0 && j < kept.size()) ? kept[j] : QLatin1Char('0');
    }
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
}

namespace {

QString twoDigits(int v)
{
    if (v >= 0 && v < 100) {
        const QChar digits[2] = {QChar(u'0' + v / 10), QChar(u'0' + v % 10)};
        return QString(digits, 2);
    }
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Runs a Windows-notation pattern: letters repeat into tokens, quoted text is literal.
template <typename Fn>
QString runPattern(const QString &pattern, Fn token)
{
    QString out;
    out.reserve(pattern.size() + 8);   // a year or a name grows its letters a little
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            const int end = pattern.indexOf(QLatin1Char('\''), i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        int j = i;
        while (j < pattern.size() && pattern[j] == c)
            ++j;
        if (c.isLetter())
            out += token(c, j - i);
        else
            out += pattern.mid(i, j - i);
        i = j;
    }
    return out;
}

} // namespace

QString formatShortDate(const Parts &p, const Locale &loc)
{
    // The names of days and months only: a numeric date needs no locale looked up.
    std::optional<QLocale> names;
    const auto l = [&]() -> const QLocale & {
        if (!names)
            names.emplace(loc.name);
        return *names;
    };
    return runPattern(loc.shortDateFormat, [&](QChar c, int n) -> QString {
        switch (c.unicode()) {
        case 'd':
            if (n == 1) return QString::number(p.d);
            if (n == 2) return twoDigits(p.d);
            return l().dayName(QDate(p.y, p.m, p.d).dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        case 'M':
            if (n == 1) return QString::number(p.m);
            if (n == 2) return twoDigits(p.m);
            return l().monthName(p.m, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        case 'y':
            if (n <= 2) return twoDigits(p.y % 100);
            return QString::number(p.y).rightJustified(4, QLatin1Char('0'));
        case 'g':
            return QString();
        default:
            return QString(n, c);
        }
    });
}

QString formatLongTime(const Parts &p, const Locale &loc)
{
    return runPattern(loc.longTimeFormat, [&](QChar c, int n) -> QString {
        const int h12 = p.h % 12 == 0 ? 12 : p.h % 12;
        switch (c.unicode()) {
        case 'h': return n == 1 ? QString::number(h12) : twoDigits(h12);
        case 'H': return n == 1 ? QString::number(p.h) : twoDigits(p.h);
        case 'm': return n == 1 ? QString::number(p.n) : twoDigits(p.n);
        case 's': return n == 1 ? QString::number(p.s) : twoDigits(p.s);
        case 't': {
            const QString d = p.h < 12 ? loc.amDesignator : loc.pmDesignator;
            return n == 1 ? d.left(1) : d;
        }
        default: return QString(n, c);
        }
    });
}

} // namespace detail

// ---- Conversions ----------------------------------------------------------------

namespace {

const double kMinDate = -657434.0;          // 1 January 100
const double kMaxDate = 2958465.99999;      // 31 December 9999, 23:59:59

bool isDateType(const QVariant &v)
{
    const int t = v.typeId();
    return t == qMetaTypeId<Date>() || t == QMetaType::QDate || t == QMetaType::QDateTime
           || t == QMetaType::QTime;
}

Date variantDate(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return Date::fromQDate(v.toDate());
    case QMetaType::QDateTime: return Date::fromQDateTime(v.toDateTime());
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            Raise(errTypeMismatch);
        return Date::fromHms(t.hour(), t.minute(), t.second());
    }
    default: return v.value<Date>();
    }
}

bool isTextType(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

bool isNumberType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The number a value stands for; Null and text that is not a number raise.
double toNumber(const QVariant &v)
{
    if (IsNull(v))
        Raise(errInvalidUseOfNull);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (isNumberType(v))
        return v.toDouble();
    if (isDateType(v))
        return variantDate(v).serial();
    if (isTextType(v)) {
        double d = 0;
        if (!detail::parseNumber(v.toString(), currentLocale(), d))
            Raise(errTypeMismatch);
        return d;
    }
    Raise(errTypeMismatch);
}

QString scientific(const detail::Decimal &d)
{
    QString m = d.digits.left(1);
    if (d.digits.size() > 1)
        m += currentLocale().decimalSep + d.digits.mid(1);
    const int e = d.exponent - 1;
    return (d.negative ? QStringLiteral("-") : QString()) + m + QLatin1Char('E')
           + (e < 0 ? QLatin1Char('-') : QLatin1Char('+'))
           + QString::number(std::abs(e)).rightJustified(2, QLatin1Char('0'));
}

QString numberText(double v, int significant)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    const detail::Decimal d = detail::toDecimal(v, significant);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    const int e = d.exponent - 1;
    if (e >= significant || e < -5)
        return scientific(d);
    // Every significant digit is shown, so nothing rounds: the digits are
    // written out with the point (and any zeros) where the exponent puts it.
    const int n = int(d.digits.size());
    const int point = d.exponent;
    QString out;
    out.reserve(n + std::max(0, point - n) + std::max(0, -point) + 3);
    if (d.negative)
        out += QLatin1Char('-');
    if (point <= 0) {
        out += QLatin1Char('0');
    } else {
        out += QStringView(d.digits).left(std::min(n, point));
        for (int j = n; j < point; ++j)
            out += QLatin1Char('0');
    }
    if (n > point) {
        out += currentLocale().decimalSep;
        for (int j = point; j < 0; ++j)
            out += QLatin1Char('0');
        out += QStringView(d.digits).mid(std::max(0, point));
    }
    return out;
}

struct DateConverters
{
    DateConverters()
    {
        QMetaType::registerConverter<Date, double>([](const Date &d) { return d.serial(); });
        QMetaType::registerConverter<Date, QString>([](const Date &d) { return CStr(d); });
    }
};
const DateConverters dateConverters;

} // namespace

using detail::toDecimal;

bool IsNumeric(const QVariant &v)
{
    if (IsNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool || isNumberType(v))
        return true;
    if (isTextType(v)) {
        double d = 0;
        return detail::parseNumber(v.toString(), currentLocale(), d);
    }
    return false;
}

bool IsDate(const QVariant &v)
{
    if (IsNull(v))
        return false;
    if (isDateType(v))
        return true;
    if (isTextType(v)) {
        double d = 0;
        return detail::parseDate(v.toString(), currentLocale(), d);
    }
    return false;
}

int16_t CInt(double v)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    const double r = std::nearbyint(v);   // a half to the even neighbour
    if (r < -32768.0 || r > 32767.0)
        Raise(errOverflow);
    return int16_t(r);
}

int16_t CInt(const QVariant &v) { return CInt(toNumber(v)); }

int32_t CLng(double v)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        Raise(errOverflow);
    return int32_t(r);
}

int32_t CLng(const QVariant &v) { return CLng(toNumber(v)); }

float CSng(double v) { return ToSingle(v); }
float CSng(const QVariant &v) { return ToSingle(toNumber(v)); }

double CDbl(const QVariant &v) { return Checked(toNumber(v)); }

bool CBool(const QVariant &v)
{
    if (IsNull(v))
        Raise(errInvalidUseOfNull);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isTextType(v)) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("Vero"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return toNumber(v) != 0.0;
}

QString CStr(double v) { return numberText(v, 15); }
QString CStr(float v) { return numberText(double(v), 7); }

QString CStr(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString CStr(int v) { return QString::number(v); }
QString CStr(long v) { return QString::number(v); }
QString CStr(long long v) { return QString::number(v); }

QString CStr(Date d)
{
    const detail::Parts p = detail::split(d.serial());
    const bool midnight = p.h == 0 && p.n == 0 && p.s == 0;
    const Locale &loc = currentLocale();
    if (p.day == 0)
        return detail::formatLongTime(p, loc);
    if (midnight)
        return detail::formatShortDate(p, loc);
    return detail::formatShortDate(p, loc) + QLatin1Char(' ') + detail::formatLongTime(p, loc);
}

QString CStr(const QVariant &v)
{
    if (IsNull(v))
        Raise(errInvalidUseOfNull);
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return CStr(v.toDouble());
    case QMetaType::Float: return CStr(v.toFloat());
    default: break;
    }
    if (isNumberType(v))
        return v.toString();
    if (isDateType(v))
        return CStr(variantDate(v));
    if (isTextType(v))
        return v.toString();
    if (v.canConvert<QString>())
        return v.toString();
    Raise(errTypeMismatch);
}

Date CDate(const QVariant &v)
{
    if (IsNull(v))
        Raise(errInvalidUseOfNull);
    if (isDateType(v))
        return variantDate(v);
    if (isTextType(v)) {
        double serial = 0;
        if (!detail::parseDate(v.toString(), currentLocale(), serial))
            Raise(errTypeMismatch);
        return Date(serial);
    }
    const double serial = toNumber(v);
    if (!std::isfinite(serial) || serial < kMinDate || serial > kMaxDate)
        Raise(errOverflow);
    return Date(serial);
}

double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

int Sgn(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

double Round(double v, int digits)
{
    if (digits < 0)
        Raise(errInvalidProcedureCall);
    if (!std::isfinite(v))
        Raise(errOverflow);
    const detail::Decimal d = toDecimal(v, 15);
    QString whole, frac;
    detail::roundDecimal(d, digits, whole, frac);
    QString text = (d.negative ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!frac.isEmpty())
        text += QLatin1Char('.') + frac;
    return QLocale::c().toDouble(text);
}

double Val(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    if (s.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) || s.startsWith(QLatin1String("&O"), Qt::CaseInsensitive)) {
        const bool hex = s[1].toUpper() == QLatin1Char('H');
        int i = 2;
        while (i < s.size() && (hex ? isxdigit(s[i].unicode()) != 0 && s[i].unicode() < 128
                                    : s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('7')))
            ++i;
        double out = 0;
        Locale plain;
        if (detail::parseNumber(s.left(i), plain, out))
            return out;
        return 0;
    }
    QByteArray c;
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        c += char(s[i++].unicode());
    int digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        c += char(s[i++].unicode());
        ++digits;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        c += '.';
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
            c += char(s[i++].unicode());
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && QStringLiteral("eEdD").contains(s[i])) {
        QByteArray e = "e";
        int j = i + 1;
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            e += char(s[j++].unicode());
        int ed = 0;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) {
            e += char(s[j++].unicode());
            ++ed;
        }
        if (ed > 0)
            c += e;
    }
    double v = 0;
    if (!detail::cDouble(c.startsWith('+') ? c.mid(1) : c, v))
        return 0;
    return Checked(v);
}

QString Str(double v)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    QString t;
    {
        LocaleScope plain(Locale::usEnglish());
        t = CStr(v);
    }
    return v >= 0 ? QLatin1Char(' ') + t : t;
}

} // namespace vb
