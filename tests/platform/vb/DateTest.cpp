// Serial dates: the calendar, days before day 0, the runtime's carry rules, and
// text read in the locale's day/month order.
#include "platform/vb/vb.h"
#include "support/testenv.h"

#include <QDateTime>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

using namespace vb;

namespace {

using testenv::errorOf;

} // namespace

// Pins the date type to a double whose whole part counts days from 30 December 1899 and whose
// fraction is the part of the day gone by. fromYmd and fromHms refuse parts outside the calendar,
// while DateSerial and TimeSerial carry them into the next larger unit. CDate, CStr and IsDate
// work by the locale that a LocaleScope puts in force until it ends, so the text checks open one
// first. Errors are compared by number, got by running a lambda through errorOf.
TEST(Date, SerialDayNumbers)
{
    EXPECT_EQ(Date::fromYmd(1899, 12, 30).serial(), 0.0);
    EXPECT_EQ(Date::fromYmd(1900, 1, 1).serial(), 2.0);
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).serial(), 36526.0);
    EXPECT_EQ(Date::fromYmd(1899, 12, 29).serial(), -1.0);
    EXPECT_DOUBLE_EQ(Date::fromYmdHms(2000, 1, 1, 6, 0, 0).serial(), 36526.25);
    // The fraction runs forward from midnight even below zero: day -1 plus a quarter. Plain
    // subtraction would give 18:00 on the 28th.
    const Date before(-1.25);   // 29 December 1899 at 06:00
    EXPECT_EQ(before.Day(), 29);
    EXPECT_EQ(before.Hour(), 6);
    EXPECT_DOUBLE_EQ(Date::fromYmdHms(1899, 12, 29, 6, 0, 0).serial(), -1.25);
    const Date d = Date::fromYmdHms(2004, 2, 29, 23, 59, 59);
    EXPECT_EQ(d.Year(), 2004);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Second(), 59);
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).Weekday(), 7);   // a Saturday
    // Counting from Monday as 1 puts Saturday at 6; the default count starts on Sunday.
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).Weekday(vbMonday), 6);
    EXPECT_EQ(errorOf([] { Date::fromYmd(2001, 2, 29); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { Date::fromHms(24, 0, 0); }), errTypeMismatch);
    const QDateTime qt(QDate(2010, 7, 4), QTime(13, 14, 15));
    EXPECT_EQ(Date::fromQDateTime(qt).toQDateTime(), qt);
    // Dates travel in QVariant and compare there.
    EXPECT_EQ(QVariant::fromValue(Date(5.0)), QVariant::fromValue(Date(5.0)));
    EXPECT_DOUBLE_EQ(QVariant::fromValue(Date(5.5)).toDouble(), 5.5);
}

TEST(Date, SerialBuildersCarry)
{
    EXPECT_EQ(DateSerial(2000, 13, 1), Date::fromYmd(2001, 1, 1));
    // Day 0 is the day before the 1st, here 29 February because 2000 is a leap year.
    EXPECT_EQ(DateSerial(2000, 3, 0), Date::fromYmd(2000, 2, 29));
    EXPECT_EQ(DateSerial(99, 1, 1), Date::fromYmd(1999, 1, 1));
    EXPECT_EQ(DateSerial(5, 1, 1), Date::fromYmd(2005, 1, 1));
    EXPECT_DOUBLE_EQ(TimeSerial(1, 2, 5).serial(), (3600 + 120 + 5) / 86400.0);
    EXPECT_EQ(TimeSerial(0, 90, 0).Hour(), 1);
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), errOverflow);
}

TEST(Date, TextInTheLocalesOrder)
{
    // Serial 36526 is 1 January 2000, so 01/02 gives 36557 (1 February) day first and 36527 (2
    // January) month first. A two-digit year 00 reads as 2000 and 45 as 1945.
    const struct { const char *text; double italian; double english; } cases[] = {
        {"31/01/2000", 36556, 36556},                  // the day cannot be a month: swapped
        {"01/02/2000", 36557, 36527},
        {"1-2-2000", 36557, 36527},
        {"2000-02-01", 36557, 36557},
        {"12/05/00", 36658, 36865},
        {"12/05/45", 16569, 16776},
        {"7:5", (7 * 3600 + 5 * 60) / 86400.0, (7 * 3600 + 5 * 60) / 86400.0},
        {"7.05.30", (7 * 3600 + 5 * 60 + 30) / 86400.0, (7 * 3600 + 5 * 60 + 30) / 86400.0},
        {"31/01/2000 10:30", 36556 + 10.5 / 24, 36556 + 10.5 / 24},
        {"10:30 pm", 22.5 / 24, 22.5 / 24},
        {"1 gennaio 2000", 36526, -1},
        {"January 1, 2000", 36526, 36526},
    };
    for (const auto &c : cases) {
        {
            LocaleScope it(Locale::italian());
            EXPECT_DOUBLE_EQ(CDate(QVariant(QString::fromUtf8(c.text))).serial(), c.italian) << c.text;
        }
        // A negative value marks a text with no English expectation: the Italian month name is
        // tried under the Italian locale alone.
        if (c.english >= 0) {
            LocaleScope en(Locale::usEnglish());
            EXPECT_DOUBLE_EQ(CDate(QVariant(QString::fromUtf8(c.text))).serial(), c.english) << c.text;
        }
    }
    LocaleScope it(Locale::italian());
    // Swapping day and month rescues none of these: February has no 31st and 13 is no month. A
    // lone number is no date either.
    for (const char *bad : {"25:00", "31/02/2000", "abc", "12", "", "7:60", "1/2/3/4", "13/13/2000"}) {
        EXPECT_FALSE(IsDate(QVariant(QString::fromUtf8(bad)))) << bad;
    }
    EXPECT_EQ(errorOf([] { CDate(QVariant(QStringLiteral("25:00"))); }), errTypeMismatch);
    EXPECT_TRUE(IsDate(QVariant(QStringLiteral("7:5"))));
    // A number has the right type but lies far past the last year, hence overflow and not a type
    // mismatch.
    EXPECT_EQ(errorOf([] { CDate(QVariant(1e10)); }), errOverflow);
}

TEST(Locale, FromTheSystemsSettings)
{
    const Locale it = Locale::fromQLocale(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(it.decimalSep, QLatin1Char(','));
    EXPECT_EQ(it.thousandsSep, QLatin1Char('.'));
    EXPECT_EQ(it.shortDateFormat, "dd/MM/yyyy");   // four-digit years always
    EXPECT_EQ(it.longTimeFormat, "HH:mm:ss");      // no time zone
    const Locale us = Locale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSep, QLatin1Char('.'));
    EXPECT_EQ(us.shortDateFormat, "M/d/yyyy");
    EXPECT_EQ(us.longTimeFormat, "h:mm:ss tt");
    LocaleScope scope(us);
    EXPECT_EQ(CStr(Date::fromYmdHms(2000, 1, 31, 0, 0, 1)), "1/31/2000 12:00:01 AM");
    const Locale de = Locale::fromQLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.dateSep, ".");
    // Opened while the American scope still lives; the innermost scope decides.
    LocaleScope german(de);
    EXPECT_EQ(CStr(Date::fromYmd(2000, 1, 31)), "31.01.2000");
    EXPECT_EQ(CDate(QVariant(QStringLiteral("31.01.2000"))), Date::fromYmd(2000, 1, 31));
}
