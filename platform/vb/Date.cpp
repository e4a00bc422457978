#include "platform/vb/vb.h"
#include "platform/vb/vb_internal.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace vb {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (any month carry already done).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

const int64_t kEpoch = daysFromCivil(1899, 12, 30);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : dm[m - 1];
}

} // namespace

namespace detail {

int64_t dayNumber(int y, int m, int d)
{
    return daysFromCivil(y, unsigned(m), unsigned(d)) - kEpoch;
}

bool validYmd(int y, int m, int d)
{
    return y >= 100 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

double serialOf(int64_t day, double timeFraction)
{
    // Before day 0 the whole part counts back and the time still runs forward.
    return day >= 0 ? double(day) + timeFraction : double(day) - timeFraction;
}

Parts split(double serial)
{
    Parts p;
    double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    int64_t day = int64_t(whole);
    int64_t secs = int64_t(std::nearbyint(frac * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        day += 1;
    }
    civilFromDays(day + kEpoch, p.y, p.m, p.d);
    p.day = day;
    p.h = int(secs / 3600);
    p.n = int(secs % 3600 / 60);
    p.s = int(secs % 60);
    return p;
}

} // namespace detail

Date Date::fromYmd(int y, int m, int d)
{
    if (!detail::validYmd(y, m, d))
        Raise(errTypeMismatch);
    return Date(double(detail::dayNumber(y, m, d)));
}

Date Date::fromHms(int h, int n, int s)
{
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59)
        Raise(errTypeMismatch);
    return Date((h * 3600 + n * 60 + s) / 86400.0);
}

Date Date::fromYmdHms(int y, int m, int d, int h, int n, int s)
{
    const double day = fromYmd(y, m, d).serial();
    const double t = fromHms(h, n, s).serial();
    return Date(detail::serialOf(int64_t(day), t));
}

Date Date::fromQDate(const QDate &d)
{
    if (!d.isValid())
        Raise(errTypeMismatch);
    return fromYmd(d.year(), d.month(), d.day());
}

Date Date::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        Raise(errTypeMismatch);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return fromYmdHms(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

int Date::Year() const { return detail::split(serial_).y; }
int Date::Month() const { return detail::split(serial_).m; }
int Date::Day() const { return detail::split(serial_).d; }
int Date::Hour() const { return detail::split(serial_).h; }
int Date::Minute() const { return detail::split(serial_).n; }
int Date::Second() const { return detail::split(serial_).s; }

int Date::Weekday(int firstDayOfWeek) const
{
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        firstDayOfWeek = detail::systemFirstDayOfWeek();
    // Day 0 (30 December 1899) was a Saturday: 7 counted from Sunday.
    const int64_t day = detail::split(serial_).day;
    const int fromSunday = int(((day + 6) % 7 + 7) % 7);   // 0 = Sunday
    return (fromSunday - (firstDayOfWeek - 1) + 7) % 7 + 1;
}

Date Date::datePart() const
{
    return Date(double(detail::split(serial_).day));
}

Date Date::timePart() const
{
    const detail::Parts p = detail::split(serial_);
    return Date((p.h * 3600 + p.n * 60 + p.s) / 86400.0);
}

QDate Date::toQDate() const
{
    const detail::Parts p = detail::split(serial_);
    return QDate(p.y, p.m, p.d);
}

QTime Date::toQTime() const
{
    const detail::Parts p = detail::split(serial_);
    return QTime(p.h, p.n, p.s);
}

QDateTime Date::toQDateTime() const
{
    return QDateTime(toQDate(), toQTime());
}

Date Now()
{
    return Date::fromQDateTime(QDateTime::currentDateTime());
}

Date Today()
{
    return Date::fromQDate(QDate::currentDate());
}

Date Time()
{
    const QTime t = QTime::currentTime();
    return Date::fromHms(t.hour(), t.minute(), t.second());
}

Date DateSerial(int y, int m, int d)
{
    if (y >= 0 && y <= 29)
        y += 2000;
    else if (y >= 30 && y <= 99)
        y += 1900;
    // Months and days carry over into the years and months around them.
    int64_t months = int64_t(y) * 12 + (m - 1);
    int64_t yy = months >= 0 ? months / 12 : (months - 11) / 12;
    int mm = int(months - yy * 12) + 1;
    if (yy < 100 || yy > 9999)
        Raise(errOverflow);
    int64_t day = detail::dayNumber(int(yy), mm, 1) + (d - 1);
    const detail::Parts p = detail::split(double(day));
    if (p.y < 100 || p.y > 9999)
        Raise(errOverflow);
    return Date(double(day));
}

Date TimeSerial(int h, int n, int s)
{
    const int64_t total = int64_t(h) * 3600 + int64_t(n) * 60 + s;
    int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    const int64_t rest = total - days * 86400;
    return Date(detail::serialOf(days, rest / 86400.0));
}

int WeekOfYear(Date date, int firstDayOfWeek, int firstWeekOfYear)
{
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        firstDayOfWeek = detail::systemFirstDayOfWeek();
    if (firstWeekOfYear == vbUseSystem)
        firstWeekOfYear = vbFirstJan1;
    const detail::Parts p = detail::split(date.serial());
    auto week1Start = [&](int year) {
        const int64_t jan1 = detail::dayNumber(year, 1, 1);
        const int offset = Date(double(jan1)).Weekday(firstDayOfWeek) - 1;   // days since the week began
        const int64_t weekStart = jan1 - offset;
        switch (firstWeekOfYear) {
        case vbFirstFourDays: return 7 - offset >= 4 ? weekStart : weekStart + 7;
        case vbFirstFullWeek: return offset == 0 ? jan1 : weekStart + 7;
        default: return weekStart;
        }
    };
    int64_t start = week1Start(p.y);
    if (p.day < start)
        start = week1Start(p.y - 1);
    else if (firstWeekOfYear != vbFirstJan1 && p.y < 9999 && p.day >= week1Start(p.y + 1))
        start = week1Start(p.y + 1);
    return int((p.day - start) / 7 + 1);
}

} // namespace vb
