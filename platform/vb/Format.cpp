/*
 * Renders numbers and dates as text from pictures such as "#,##0.00" or "dd-mmm-yy". Format first
 * turns text into the number or date it holds, swaps a named format for its picture, and lets
 * isDatePattern choose between the two paths. A number's picture is split into sections, and the
 * chosen one is parsed into items, over which formatSection lays the scaled and rounded decimal
 * digits. A date's picture is walked run by run, the length of each run choosing the form.
 * FormatRound uses the same digit rounding, but gives back a number. Separators come from the
 * current locale, fetched on each call.
 */
#include "platform/vb/vb.h"
#include "platform/vb/vb_internal.h"

#include <QDate>
#include <QLocale>
#include <cmath>
#include <vector>

namespace vb {

namespace {

// ---- Patterns ------------------------------------------------------------------

QStringList splitSections(const QString &pattern)
{
    // Quotes and backslashes stay in the pieces, since parseNumberSection interprets them later.
    // The result has at least one entry, which lets formatNumber read sections[0] unchecked; "0;;"
    // gives "0" and two empty sections.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // The escaped character is copied along with its backslash, so "\;" does not split and
        // "\"" does not open a quotation.
        if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// Whether a pattern formats a date: it has date letters and no digit placeholders.
bool isDatePattern(const QString &pattern)
{
    bool dateLetters = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const int end = pattern.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quotation runs to the end of the pattern, as it does in the parsers
            // below.
            i = end < 0 ? pattern.size() : end;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        // One placeholder settles it, even after date letters: in "d 0" the d is plain text of a
        // number picture.
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('%'))
            return false;
        if (QStringLiteral("dDmMyYhHnNsSwWqQcCtT").contains(c))
            dateLetters = true;
        // Needed for "A/P", which has none of the letters above.
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0
            || pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0)
            dateLetters = true;
    }
    return dateLetters;
}

// ---- Numbers -------------------------------------------------------------------

enum class Kind { Digit0, DigitHash, Point, Comma, Percent, Exp, Literal };

struct Item
{
    Kind kind;
    QString text;   // literal text; for Exp the letter and sign ("E+")
};

// Cuts a section into items so that later steps can look at kinds without minding quotes and
// escapes. "0.00E+00" becomes Digit0, Point, two Digit0, Exp "E+" and two more Digit0.
std::vector<Item> parseNumberSection(const QString &s)
{
    std::vector<Item> items;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case '0': items.push_back({Kind::Digit0, {}}); break;
        case '#': items.push_back({Kind::DigitHash, {}}); break;
        case '.': items.push_back({Kind::Point, {}}); break;
        case ',': items.push_back({Kind::Comma, {}}); break;
        case '%': items.push_back({Kind::Percent, {}}); break;
        case '"': {
            const int end = s.indexOf(QLatin1Char('"'), i + 1);
            // The quoted text becomes one literal without its quotes, so a "0" or "," inside it is
            // not a placeholder.
            items.push_back({Kind::Literal, s.mid(i + 1, end < 0 ? -1 : end - i - 1)});
            i = end < 0 ? s.size() : end;
            break;
        }
        case '\\':
            if (i + 1 < s.size())
                items.push_back({Kind::Literal, QString(s[++i])});
            break;
        case 'E':
        case 'e':
            // An E is an exponent only with a sign right after it; otherwise it falls through to
            // plain text.
            if (i + 1 < s.size() && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
                items.push_back({Kind::Exp, s.mid(i, 2)});
                ++i;
                break;
            }
            [[fallthrough]];
        default:
            items.push_back({Kind::Literal, QString(c)});
        }
    }
    return items;
}

bool isDigitItem(const Item &it) { return it.kind == Kind::Digit0 || it.kind == Kind::DigitHash; }

QString group(const QString &digits, QChar sep)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // Counts from the right: in 1234567 a separator goes in where 6 and 3 digits remain,
        // giving 1, 234 and 567.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// The digits a picture with `decimals` places shows for a value: its decimal
// text of `significant` digits, rounded to those places with an exact half
// away from zero at both steps.
detail::Decimal pictureDigits(double v, int significant, int decimals, QString &whole, QString &frac)
{
    const detail::Decimal dec = detail::toDecimal(v, significant);
    detail::roundDecimal(dec, decimals, whole, frac, detail::Half::AwayFromZero);
    return dec;
}

// Rounds the decimal text rather than the binary value. 1.005 is stored slightly below itself, yet
// its 15-digit text is exactly 1.005, so two places give 1.01. The digits are then parsed back
// into a double.
double pictureNumber(double v, int significant, int decimals)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    QString whole, frac;
    const detail::Decimal dec = pictureDigits(v, significant, std::max(0, decimals), whole, frac);
    if (whole.isEmpty() && frac.count(QLatin1Char('0')) == frac.size())
        return 0.0;   // a shown zero carries no sign
    // An empty whole part stands for zero and needs a digit. The closing 0 keeps a digit after the
    // point when no decimals were asked for: 3 is parsed as "3.0".
    const QByteArray text = (dec.negative ? "-" : "") + (whole.isEmpty() ? QByteArray("0") : whole.toLatin1())
                            + '.' + frac.toLatin1() + '0';
    double out = 0.0;
    detail::cDouble(text, out);
    return out;
}

// One section applied to a value that is already non-negative or carries its sign.
QString formatSection(double value, int significant, const QString &section, bool showSign)
{
    // Works in passes: classify the items, scale the value, round it to digits, assign the integer
    // digits to slots, then write the items in order. With showSign false the caller has already
    // expressed the sign through its choice of section.
    const Locale &loc = currentLocale();
    std::vector<Item> items = parseNumberSection(section);

    // Only the first point ahead of an exponent is the decimal point. Later ones turn into literal
    // dots, which the locale's separator does not replace.
    int pointAt = -1, expAt = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        if (items[i].kind == Kind::Point && pointAt < 0 && expAt < 0)
            pointAt = i;
        else if (items[i].kind == Kind::Point)
            items[i] = {Kind::Literal, QStringLiteral(".")};
        if (items[i].kind == Kind::Exp && expAt < 0)
            expAt = i;
    }
    // Bounds of the two digit areas. For "0.00E+00" the point is item 1 and the exponent item 4,
    // so the integer part is item 0, the decimals are items 2 and 3, and the exponent's zeros are
    // not counted as decimals.
    const int intEnd = pointAt >= 0 ? pointAt : (expAt >= 0 ? expAt : int(items.size()));
    const int fracEnd = expAt >= 0 ? expAt : int(items.size());

    // Integer placeholders, grouping and scaling commas, decimals, percent signs.
    std::vector<int> intSlots;
    int decimals = 0, percents = 0, scale = 0;
    bool grouping = false;
    // Counted in slots, not items, so literals between placeholders do not shift it.
    int leftmostZero = -1;
    for (int i = 0; i < intEnd; ++i) {
        if (isDigitItem(items[i])) {
            if (items[i].kind == Kind::Digit0 && leftmostZero < 0)
                leftmostZero = int(intSlots.size());
            intSlots.push_back(i);
        } else if (items[i].kind == Kind::Comma) {
            // Takes a whole run of commas at once. In "#,##0" a digit stands on both sides, so
            // thousands are grouped; in "0,," none follows, so the value is divided by 1000 twice
            // and 5000000 shows as 5. A comma ahead of the first placeholder does nothing.
            int j = i + 1;
            while (j < intEnd && items[j].kind == Kind::Comma)
                ++j;
            const bool digitAfter = j < intEnd && isDigitItem(items[j]);
            if (digitAfter && !intSlots.empty()) {
                grouping = true;
            } else if (!digitAfter) {
                scale += j - i;   // commas just before the point divide by 1000 each
                i = j - 1;
            }
        }
    }
    for (int i = intEnd; i < fracEnd; ++i)
        if (isDigitItem(items[i]))
            ++decimals;
    for (const Item &it : items)
        if (it.kind == Kind::Percent)
            ++percents;

    double v = value;
    for (int i = 0; i < percents; ++i)
        v *= 100.0;
    for (int i = 0; i < scale; ++i)
        v /= 1000.0;
    // Percent signs can push a huge value to infinity, which has no digits to show, so it raises
    // overflow here.
    v = Checked(v);

    detail::Decimal dec;
    int exponent = 0;
    QString whole, frac;
    if (expAt >= 0) {
        dec = detail::toDecimal(v, significant);
        const int intDigits = std::max<int>(1, int(intSlots.size()));
        if (!dec.digits.isEmpty()) {
            // The decimal's exponent is the place of its point. 12345 has 5, so with one integer
            // slot the shown exponent is 4, the mantissa's point moves to 1, and "0.00E+00" shows
            // 1.23 and E+04.
            exponent = dec.exponent - intDigits;
            detail::Decimal m = dec;
            m.exponent -= exponent;
            detail::roundDecimal(m, decimals, whole, frac, detail::Half::AwayFromZero);
            if (whole.size() > intDigits) {   // 9.99 rounded up to 10.0
                // Rounds again from the unrounded digits with the point one place further left, so
                // the whole part fits its slots and no digit is rounded twice.
                ++exponent;
                m.exponent -= 1;
                detail::roundDecimal(m, decimals, whole, frac, detail::Half::AwayFromZero);
            }
        } else {
            // Zero has no digits to place a point by, so its exponent stays 0.
            detail::roundDecimal(dec, decimals, whole, frac, detail::Half::AwayFromZero);
        }
    } else {
        dec = pictureDigits(v, significant, decimals, whole, frac);
    }
    // Judged on the rounded digits, so -0.001 under "0.00" ends up without a minus sign.
    const bool allZero = whole.isEmpty() && frac.count(QLatin1Char('0')) == frac.size();

    // Integer digits right-aligned on the placeholders; a 0 placeholder and every
    // one right of it show a zero where there is no digit.
    const int minDigits = leftmostZero < 0 ? 0 : int(intSlots.size()) - leftmostZero;
    // Pads but does not cut. "#00" has its first 0 in slot 1 of 3, so at least 2 digits show and 5
    // becomes 05.
    QString intDigits = whole.rightJustified(minDigits, QLatin1Char('0'));
    std::vector<QString> slotText(intSlots.size());
    if (!intSlots.empty()) {
        if (grouping) {
            // The whole grouped number goes into the first slot and the others stay empty, so a
            // literal between placeholders comes after all the digits.
            slotText[0] = group(intDigits, loc.thousandsSep);
        } else {
            // Fills from the right, one digit per slot, and the first slot takes all that remain:
            // 12345 under "00" shows in full, and 1234 under "00-00" shows as 12-34.
            int d = intDigits.size() - 1;
            for (int k = int(intSlots.size()) - 1; k >= 0; --k) {
                if (k == 0)
                    slotText[0] = intDigits.left(d + 1);
                else if (d >= 0)
                    slotText[k] = intDigits[d--];
            }
        }
    }
    // Trailing # decimals drop their zeros up to the last 0 placeholder.
    int lastShown = decimals;
    {
        // Walks back over zeros that stand on # placeholders. For 1.5 under "0.0##" the decimals
        // are 500; the two last zeros go and the loop stops at the 5, which stands on a 0
        // placeholder. The separator is written even when no decimal is left.
        int k = decimals - 1;
        std::vector<Kind> fracKinds;
        for (int i = intEnd; i < fracEnd; ++i)
            if (isDigitItem(items[i]))
                fracKinds.push_back(items[i].kind);
        while (k >= 0 && fracKinds[k] == Kind::DigitHash && frac[k] == QLatin1Char('0'))
            --k;
        lastShown = k + 1;
    }

    // Without integer placeholders the whole part still shows, where they would stand.
    int wholeAt = -1;
    // For ".00" and 12.5 the 12 goes in just before the point. Below one there are no whole
    // digits, so nothing is added.
    if (intSlots.empty() && !intDigits.isEmpty()) {
        wholeAt = pointAt;
        for (int i = 0; i < int(items.size()) && wholeAt < 0; ++i)
            if (isDigitItem(items[i]) || items[i].kind == Kind::Exp)
                wholeAt = i;
        if (wholeAt < 0)
            wholeAt = int(items.size());
    }

    QString out;
    int slot = 0, fracIndex = 0;
    // Runs one step past the last item, because wholeAt may equal the number of items.
    for (int i = 0; i <= int(items.size()); ++i) {
        if (i == wholeAt)
            out += intDigits;
        if (i == int(items.size()))
            break;
        const Item &it = items[i];
        switch (it.kind) {
        case Kind::Digit0:
        case Kind::DigitHash:
            if (i < intEnd) {
                out += slotText[slot++];
            } else if (i < fracEnd) {
                // The index moves on even for a dropped zero, so placeholders and digits stay in
                // step.
                if (fracIndex < lastShown)
                    out += frac[fracIndex];
                ++fracIndex;
            }
            break;
        case Kind::Point: out += loc.decimalSep; break;
        case Kind::Comma: break;
        case Kind::Percent: out += QLatin1Char('%'); break;
        case Kind::Literal: out += it.text; break;
        case Kind::Exp: {
            out += it.text[0];
            // A negative exponent shows its minus under both "E+" and "E-"; a plus appears only
            // under "E+".
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (it.text[1] == QLatin1Char('+'))
                out += QLatin1Char('+');
            int expSlots = 0, expZeros = -1;
            for (int j = i + 1; j < int(items.size()) && isDigitItem(items[j]); ++j) {
                if (items[j].kind == Kind::Digit0 && expZeros < 0)
                    expZeros = expSlots;
                ++expSlots;
            }
            // The width counts from the first 0 placeholder: "E+00" gives 2, so 4 shows as 04,
            // while "E+#0" gives 1. A longer exponent is not cut.
            const int width = expZeros < 0 ? 1 : expSlots - expZeros;
            out += QString::number(std::abs(exponent)).rightJustified(width, QLatin1Char('0'));
            while (i + 1 < int(items.size()) && isDigitItem(items[i + 1]))
                ++i;
            break;
        }
        }
    }
    // A value that rounds to zero shows no sign.
    if (showSign && dec.negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString formatNumber(double v, int significant, const QString &pattern)
{
    if (!std::isfinite(v))
        Raise(errOverflow);
    const QStringList sections = splitSections(pattern);
    const QString &first = sections[0];
    // The zero section applies only to an exact zero, and the sign is read before rounding. An
    // empty section falls back to the first.
    if (sections.size() >= 3 && v == 0.0 && !sections[2].isEmpty())
        return formatSection(0.0, significant, sections[2], false);
    // The section shows a negative value in its own way, so it gets the magnitude and no minus: -5
    // under "0;(0)" gives (5).
    if (sections.size() >= 2 && v < 0 && !sections[1].isEmpty())
        return formatSection(-v, significant, sections[1], false);
    return formatSection(v, significant, first, true);
}

// ---- Dates ---------------------------------------------------------------------

QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// Letters are matched without regard to case and taken in runs of the same letter. Marker words,
// quotations and escapes are handled before the runs, since they would otherwise be read as date
// letters.
QString formatDatePattern(Date date, const QString &pattern, int fdow, int fwoy)
{
    const Locale &loc = currentLocale();
    const QLocale ql(loc.name);
    const detail::Parts p = detail::split(date.serial());
    const QDate qd(p.y, p.m, p.d);

    // Found ahead of the walk because the marker usually stands after the hour it affects.
    bool twelve = false;
    for (const char *marker : {"AM/PM", "A/P", "AMPM"})
        if (pattern.contains(QLatin1String(marker), Qt::CaseInsensitive))
            twelve = true;

    // Whether an m run at position i means minutes: right after an hour or before seconds.
    auto minutesAt = [&](int i, bool afterHour) {
        if (afterHour)
            return true;
        // Skips the m run and then separators to see whether seconds follow. So the mm of "mm:ss"
        // means minutes, while the mm of "mm/dd" means the month.
        int j = i;
        while (j < pattern.size() && pattern[j].toLower() == QLatin1Char('m'))
            ++j;
        while (j < pattern.size() && !pattern[j].isLetter() && pattern[j] != QLatin1Char('"'))
            ++j;
        return j < pattern.size() && pattern[j].toLower() == QLatin1Char('s');
    };

    QString out;
    // Cleared by the other date letters but not by separators or quoted text, so in "hh:mm" the
    // colon leaves it set and mm means minutes.
    bool afterHour = false;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int h12 = p.h % 12 == 0 ? 12 : p.h % 12;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const int end = pattern.indexOf(QLatin1Char('"'), i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size())
                out += pattern[i + 1];
            i += 2;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const QString t = p.h < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            // The case of the marker's first letter decides the case of the output.
            out += pattern[i].isUpper() ? t : t.toLower();
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const QString t = p.h < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += pattern[i].isUpper() ? t : t.toLower();
            i += 3;
            continue;
        }
        if (pattern.mid(i, 4).compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
            // Unlike "AM/PM", this form takes its words from the locale, whatever the case of the
            // marker.
            out += p.h < 12 ? loc.amDesignator : loc.pmDesignator;
            i += 4;
            continue;
        }
        const QChar l = c.toLower();
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == l)
            ++n;
        switch (l.unicode()) {
        case 'c':
            out += CStr(date);
            break;
        case 'd':
            if (n == 1) out += QString::number(p.d);
            else if (n == 2) out += two(p.d);
            else if (n == 3) out += ql.dayName(qd.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += ql.dayName(qd.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += detail::formatShortDate(p, loc);
            else out += ql.toString(qd, QLocale::LongFormat);
            afterHour = false;
            break;
        case 'w':
            // A single w is the day's number in a week starting at fdow; longer runs give the week
            // of the year.
            out += n == 1 ? QString::number(date.Weekday(fdow))
                          : QString::number(WeekOfYear(date, fdow, fwoy));
            afterHour = false;
            break;
        case 'm':
            // Only one or two letters can mean minutes; "mmm" and longer name the month even right
            // after an hour.
            if (n <= 2 && minutesAt(i, afterHour))
                out += n == 1 ? QString::number(p.n) : two(p.n);
            else if (n == 1) out += QString::number(p.m);
            else if (n == 2) out += two(p.m);
            else if (n == 3) out += ql.monthName(p.m, QLocale::ShortFormat);
            else out += ql.monthName(p.m, QLocale::LongFormat);
            afterHour = false;
            break;
        case 'q':
            // Integer division groups the months by three: May gives 4 / 3 + 1 = 2.
            out += QString::number((p.m - 1) / 3 + 1);
            afterHour = false;
            break;
        case 'y':
            // One y is the day of the year, two the short year, three both joined, and four or
            // more the full year padded to 4 digits.
            if (n == 1) out += QString::number(qd.dayOfYear());
            else if (n == 2) out += two(p.y % 100);
            else if (n == 3) out += two(p.y % 100) + QString::number(qd.dayOfYear());
            else out += QString::number(p.y).rightJustified(4, QLatin1Char('0'));
            afterHour = false;
            break;
        case 'h': {
            const int h = twelve ? h12 : p.h;
            out += n == 1 ? QString::number(h) : two(h);
            afterHour = true;
            break;
        }
        case 'n':
            out += n == 1 ? QString::number(p.n) : two(p.n);
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? QString::number(p.s) : two(p.s);
            afterHour = false;
            break;
        case 't':
            // Only five or more letters ask for the long time; a shorter run is copied as it
            // stands.
            if (n >= 5)
                out += detail::formatLongTime(p, loc);
            else
                out += pattern.mid(i, n);
            afterHour = false;
            break;
        case '/':
            for (int k = 0; k < n; ++k)
                out += loc.dateSep;
            break;
        case ':':
            for (int k = 0; k < n; ++k)
                out += loc.timeSep;
            break;
        default:
            out += pattern.mid(i, n);
        }
        i += n;
    }
    return out;
}

// The results use run lengths that formatDatePattern ties to the locale, such as "ddddd" for the
// short date, so these names follow the user's settings. An empty result means the name is not one
// of these.
QString namedDatePattern(const QString &name)
{
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("Long Date"), QStringLiteral("dddddd")},
        {QStringLiteral("Medium Date"), QStringLiteral("dd-mmm-yy")},
        {QStringLiteral("Short Date"), QStringLiteral("ddddd")},
        {QStringLiteral("Long Time"), QStringLiteral("ttttt")},
        {QStringLiteral("Medium Time"), QStringLiteral("hh:nn AMPM")},
        {QStringLiteral("Short Time"), QStringLiteral("hh:nn")},
    };
    for (const auto &n : names)
        if (n.first.compare(name, Qt::CaseInsensitive) == 0)
            return n.second;
    return QString();
}

// Gives the plain pictures that the number path already understands, or an empty text for an
// unknown name, in which case Format keeps the pattern as given.
QString namedNumberPattern(const QString &name)
{
    static const QList<QPair<QString, QString>> names = {
        {QStringLiteral("Fixed"), QStringLiteral("0.00")},
        {QStringLiteral("Standard"), QStringLiteral("#,##0.00")},
        {QStringLiteral("Percent"), QStringLiteral("0.00%")},
        {QStringLiteral("Scientific"), QStringLiteral("0.00E+00")},
    };
    for (const auto &n : names)
        if (n.first.compare(name, Qt::CaseInsensitive) == 0)
            return n.second;
    return QString();
}

bool isFloat(const QVariant &v) { return v.typeId() == QMetaType::Float; }

bool isDateValue(const QVariant &v)
{
    const int t = v.typeId();
    return t == qMetaTypeId<Date>() || t == QMetaType::QDate || t == QMetaType::QDateTime
           || t == QMetaType::QTime;
}

bool isTextValue(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::QChar;
}

Date serialToDate(double v)
{
    // NaN needs the explicit test, since it compares false with both bounds and would pass them.
    if (!std::isfinite(v) || v < -657434.0 || v > 2958465.99999)
        Raise(errOverflow);
    return Date(v);
}

} // namespace

QString Format(const QVariant &value, const QString &pattern, int firstDayOfWeek, int firstWeekOfYear)
{
    if (IsNull(value))
        return QString();

    // Text takes the form of the number or date it holds; other text stays as it is.
    QVariant v = value;
    if (isTextValue(v)) {
        double d = 0;
        const QString s = v.toString();
        // The number is tried first, so text that both parsers accept is treated as a number.
        if (detail::parseNumber(s, currentLocale(), d))
            v = d;
        else if (detail::parseDate(s, currentLocale(), d))
            v = QVariant::fromValue(Date(d));
        else
            return s;
    }
    // Comes after the conversion, so text holding a number returns in the number's standard form,
    // not as typed.
    if (pattern.isEmpty())
        return CStr(v);

    for (const char *pair : {"Yes/No", "True/False", "On/Off"}) {
        if (pattern.compare(QLatin1String(pair), Qt::CaseInsensitive) == 0) {
            const QStringList words = QString::fromLatin1(pair).split(QLatin1Char('/'));
            // Any value other than zero takes the first word. The words come from the table, so
            // they stay English and keep the table's capitals.
            return CDbl(v) != 0.0 ? words[0] : words[1];
        }
    }
    if (pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) {
        // A date counts as its serial number here. A single-precision value goes back to float so
        // that CStr does not show the extra digits that widening exposes.
        const double d = isDateValue(v) ? CDate(v).serial() : CDbl(v);
        return isFloat(v) ? CStr(float(d)) : CStr(d);
    }
    if (pattern.compare(QLatin1String("General Date"), Qt::CaseInsensitive) == 0)
        return CStr(isDateValue(v) ? CDate(v) : serialToDate(CDbl(v)));

    QString pat = pattern;
    // Names must be resolved before isDatePattern looks: "Standard" and "Fixed" contain date
    // letters and no placeholders, so they would pass as date pictures.
    const QString namedNum = namedNumberPattern(pattern);
    const QString namedDate = namedDatePattern(pattern);
    if (!namedNum.isEmpty())
        pat = namedNum;
    else if (!namedDate.isEmpty())
        pat = namedDate;

    if (isDatePattern(pat)) {
        const Date d = isDateValue(v) ? CDate(v) : serialToDate(CDbl(v));
        return formatDatePattern(d, pat, firstDayOfWeek, firstWeekOfYear);
    }
    const double number = isDateValue(v) ? CDate(v).serial() : CDbl(v);
    // A float is good for about 7 digits. 0.1 in single precision widens to 0.100000001490116, and
    // at 15 digits a long picture would show that tail.
    return formatNumber(number, isFloat(v) ? 7 : 15, pat);
}

double FormatRound(double value, int decimals)
{
    return pictureNumber(value, 15, decimals);
}

// A separate overload, because a float passed to the double version would be rounded from digits
// it never held.
double FormatRound(float value, int decimals)
{
    return pictureNumber(value, 7, decimals);
}

QString Format(double value, const QString &pattern)
{
    return Format(QVariant(value), pattern);
}

// The variant keeps the float type, which is what makes Format settle for 7 significant digits.
QString Format(float value, const QString &pattern)
{
    return Format(QVariant(value), pattern);
}

QString Format(Date value, const QString &pattern)
{
    return Format(QVariant::fromValue(value), pattern);
}

QString Format(int value, const QString &pattern)
{
    return Format(QVariant(value), pattern);
}

QString Format(long value, const QString &pattern)
{
    // Widened to qint64 so the variant holds the same type whatever the width of long on the
    // platform.
    return Format(QVariant::fromValue(qint64(value)), pattern);
}

QString Format(long long value, const QString &pattern)
{
    return Format(QVariant(value), pattern);
}

QString Format(bool value, const QString &pattern)
{
    return Format(QVariant(value), pattern);
}

} // namespace vb
