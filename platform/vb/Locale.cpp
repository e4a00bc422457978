#include "platform/vb/vb.h"
#include "platform/vb/vb_internal.h"

#include <QLocale>

namespace vb {

namespace {

// Qt's time pattern in the Windows notation: AM/PM as "tt", no time zone.
QString windowsTimeFormat(QString f)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
        } else if (quoted) {
            out += c;
        } else if (c == QLatin1Char('t')) {
            // a time zone name: dropped with the blank before it
            while (i + 1 < f.size() && f.at(i + 1) == QLatin1Char('t'))
                ++i;
            while (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {
            if (i + 1 < f.size() && (f.at(i + 1) == QLatin1Char('P') || f.at(i + 1) == QLatin1Char('p')))
                ++i;
            out += QStringLiteral("tt");
        } else {
            out += c;
        }
    }
    out = out.trimmed();
    // Without an AM/PM marker Qt's 'h' is a 24-hour hour, which Windows writes 'H'.
    if (!out.contains(QLatin1String("tt")))
        out.replace(QLatin1Char('h'), QLatin1Char('H'));
    return out;
}

Locale &current()
{
    static Locale loc = Locale::system();
    return loc;
}

} // namespace

Locale Locale::italian()
{
    return Locale();
}

Locale Locale::usEnglish()
{
    Locale l;
    l.decimalSep = QLatin1Char('.');
    l.thousandsSep = QLatin1Char(',');
    l.dateSep = QStringLiteral("/");
    l.timeSep = QStringLiteral(":");
    l.shortDateFormat = QStringLiteral("M/d/yyyy");
    l.longTimeFormat = QStringLiteral("h:mm:ss tt");
    l.name = QStringLiteral("en_US");
    return l;
}

Locale Locale::system()
{
    const QLocale q = QLocale::system();
    if (q.language() == QLocale::C)
        return italian();
    return fromQLocale(q);
}

Locale Locale::fromQLocale(const QLocale &q)
{
    Locale l;
    l.name = q.name();
    l.decimalSep = q.decimalPoint().isEmpty() ? QLatin1Char('.') : q.decimalPoint().at(0);
    l.thousandsSep = q.groupSeparator().isEmpty() ? QChar(0xA0) : q.groupSeparator().at(0);
    QString date = q.dateFormat(QLocale::ShortFormat);
    // Four-digit years: a two-digit year typed back in would land in another century.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    l.shortDateFormat = date;
    l.longTimeFormat = windowsTimeFormat(q.timeFormat(QLocale::LongFormat));
    auto firstSeparator = [](const QString &f, const QString &def) {
        for (QChar c : f)
            if (!c.isLetter() && c != QLatin1Char('\'') && c != QLatin1Char(' '))
                return QString(c);
        return def;
    };
    l.dateSep = firstSeparator(date, QStringLiteral("/"));
    l.timeSep = firstSeparator(l.longTimeFormat, QStringLiteral(":"));
    l.amDesignator = q.amText().isEmpty() ? QStringLiteral("AM") : q.amText();
    l.pmDesignator = q.pmText().isEmpty() ? QStringLiteral("PM") : q.pmText();
    return l;
}

const Locale &currentLocale()
{
    return current();
}

void setCurrentLocale(const Locale &locale)
{
    current() = locale;
}

LocaleScope::LocaleScope(const Locale &locale) : saved_(currentLocale())
{
    setCurrentLocale(locale);
}

LocaleScope::~LocaleScope()
{
    setCurrentLocale(saved_);
}

namespace detail {

int systemFirstDayOfWeek()
{
    // Qt counts Monday as 1 and Sunday as 7; the runtime counts Sunday as 1.
    const int q = int(QLocale(currentLocale().name).firstDayOfWeek());
    return q % 7 + 1;
}

} // namespace detail
} // namespace vb
