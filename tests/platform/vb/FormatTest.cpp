// Format with every picture the program uses, in a decimal-comma and a
// decimal-point locale: an exact half on the decimal text of the value rounds
// away from zero, as the platform's formatting does (conversions and Round take
// the even neighbour); single-precision values format as the single they are.
#include "platform/vb/vb.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace vb;

namespace {

struct Case
{
    double value;
    const char *pattern;
    const char *italian;
    const char *english;
};

const Case kCases[] = {
    {1.5, "0.#0", "1,50", "1.50"},
    {0.125, "0.#0", "0,13", "0.13"},          // exact half: away from zero
    {-0.125, "0.#0", "-0,13", "-0.13"},
    {0.0625, "0.##0", "0,063", "0.063"},
    {0.0125, "0.0%", "1,3%", "1.3%"},         // 1.25 % shown with one decimal
    {0.375, "0.#0", "0,38", "0.38"},
    {2.675, "0.#0", "2,68", "2.68"},          // a half on its decimal text
    {-1.5, "0.#0", "-1,50", "-1.50"},
    {-0.001, "0.#0", "0,00", "0.00"},         // no sign on a shown zero
    {12.3456, "0.##0", "12,346", "12.346"},
    {2.0, "0.##0", "2,000", "2.000"},
    {1.0 / 3.0, "0.##0", "0,333", "0.333"},
    {0.5, "#.#0", ",50", ".50"},
    {0.0, "#.#0", ",00", ".00"},
    {1234.5, "#.#0", "1234,50", "1234.50"},
    {5.3, "0#.#0", "05,30", "05.30"},
    {0.0, "0#.#0", "00,00", "00.00"},
    {123.456, "0#.#0", "123,46", "123.46"},
    {0.1234, "0.0%", "12,3%", "12.3%"},
    {0.12345, "0.0 %", "12,3 %", "12.3 %"},
    {0.25, "0%", "25%", "25%"},
    {5.25, "0.0", "5,3", "5.3"},
    {5.35, "0.0", "5,4", "5.4"},
    {2.5, "0", "3", "3"},
    {3.5, "0", "4", "4"},
    {-2.5, "0", "-3", "-3"},
    {2500.4, "0", "2500", "2500"},
    {5.2, "0.000", "5,200", "5.200"},
    {0.05, "0.00000", "0,05000", "0.05000"},
    {520.5, "0.0", "520,5", "520.5"},
    {5.0, "0.", "5,", "5."},
    {1234567.0, "#,###,###,###,##0", "1.234.567", "1,234,567"},
    {999.5, "#,###,###,###,##0", "1.000", "1,000"},
    {0.0, "#,###,###,###,##0", "0", "0"},
    {-1234.0, "#,##0", "-1.234", "-1,234"},
    {1234567.0, "#,##0,", "1.235", "1,235"},   // a comma before the point scales by 1000
    {1.5, "General Number", "1,5", "1.5"},
    {1234567.25, "General Number", "1234567,25", "1234567.25"},
    {1234.5, "Standard", "1.234,50", "1,234.50"},
    {12345.0, "0.00E+00", "1,23E+04", "1.23E+04"},
    {0.00012, "0.0E-00", "1,2E-04", "1.2E-04"},
    {5.0, "0.00;(0.00);\"zero\"", "5,00", "5.00"},
    {-5.0, "0.00;(0.00);\"zero\"", "(5,00)", "(5.00)"},
    {0.0, "0.00;(0.00);\"zero\"", "zero", "zero"},
    {7.0, "\"km \"0", "km 7", "km 7"},
    {5.25, ".00", "5,25", "5.25"},             // the whole part shows without placeholders
    {0.25, ".00", ",25", ".25"},
};

} // namespace

TEST(Format, NumberPicturesInBothLocales)
{
    for (const Case &c : kCases) {
        {
            LocaleScope it(Locale::italian());
            EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.italian))
                << c.value << " " << c.pattern;
        }
        {
            LocaleScope en(Locale::usEnglish());
            EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.english))
                << c.value << " " << c.pattern;
        }
    }
}

TEST(Format, SingleFormatsAsTheSingleItIs)
{
    LocaleScope it(Locale::italian());
    // 2.675f is 2.67499995...: as a single it reads 2.675 and rounds up,
    // widened to a double it is below the half.
    EXPECT_EQ(Format(2.675f, "0.00"), "2,68");
    EXPECT_EQ(Format(double(2.675f), "0.00"), "2,67");
    EXPECT_EQ(Format(QVariant(0.1f), "General Number"), "0,1");
}

TEST(Format, ExactHalvesBeyondFifteenDigitsRoundAwayFromZero)
{
    LocaleScope it(Locale::italian());
    // The sixteenth digit is an exact 5: the fifteen kept round up, as the
    // slow conversion did (the quick one alone would round to even).
    EXPECT_EQ(Format(763287067388048.5, "0"), "763287067388049");
    EXPECT_EQ(Format(-763287067388048.5, "0"), "-763287067388049");
    EXPECT_EQ(Format(0.125, "0.00"), "0,13");
    EXPECT_EQ(Format(2.5, "0"), "3");
    EXPECT_EQ(Format(1234.56789, "0.000"), "1234,568");
}

TEST(Format, FormatRoundGivesTheNumberThePictureShows)
{
    LocaleScope en(Locale::usEnglish());
    struct Case
    {
        double value;
        int decimals;
        const char *pattern;
    };
    const Case doubles[] = {
        {0.125, 2, "0.00"}, {-0.125, 2, "0.00"}, {2.5, 0, "0"}, {-2.5, 0, "0"}, {2.675, 2, "0.00"},
        {763287067388048.5, 0, "0"}, {1234.56789, 3, "0.000"}, {-0.0004, 3, "0.000"}, {0.0, 3, "0.000"},
        {1e300, 3, "0.000"}, {999.9995, 3, "0.000"},
    };
    for (const Case &c : doubles)
        EXPECT_EQ(FormatRound(c.value, c.decimals), Format(c.value, c.pattern).toDouble()) << c.value;
    const Case singles[] = {
        {1165.5625, 3, "0.##0"}, {2.675, 2, "0.00"}, {12345.125, 3, "0.##0"}, {123456.5, 3, "0.##0"},
        {1234566.5, 3, "0.##0"}, {0.0625, 3, "0.##0"}, {-1165.5625, 3, "0.##0"}, {3.0e38, 3, "0.##0"},
    };
    for (const Case &c : singles) {
        const float f = float(c.value);
        EXPECT_EQ(FormatRound(f, c.decimals), Format(f, c.pattern).toDouble()) << c.value;
    }
    EXPECT_EQ(FormatRound(1165.5625f, 3), 1165.563);
    EXPECT_EQ(Format(1165.5625f, "0.##0"), "1165.563");
    EXPECT_FALSE(std::signbit(FormatRound(-0.0004, 3)));
    EXPECT_THROW(FormatRound(std::numeric_limits<double>::infinity(), 3), Error);
}

TEST(Format, TextNullAndBooleans)
{
    LocaleScope it(Locale::italian());
    EXPECT_EQ(Format(QVariant(), "0.#0"), "");
    EXPECT_EQ(Format(QVariant(QStringLiteral("1,5")), "0.#0"), "1,50");
    EXPECT_EQ(Format(QVariant(QStringLiteral("abc")), "0.#0"), "abc");
    EXPECT_EQ(Format(QVariant(12), "0.0"), "12,0");
    EXPECT_EQ(Format(QVariant(true), "Yes/No"), "Yes");
    EXPECT_EQ(Format(QVariant(1.5), QString()), "1,5");
}

TEST(Format, DatePictures)
{
    const Date d = Date::fromYmdHms(2001, 12, 5, 7, 5, 3);
    {
        LocaleScope it(Locale::italian());
        EXPECT_EQ(Format(d, "dd/mm/yy hh:nn"), "05/12/01 07:05");
        EXPECT_EQ(Format(d, "mm/dd/yyyy"), "12/05/2001");
        EXPECT_EQ(Format(d, "hh:mm:ss"), "07:05:03");
        EXPECT_EQ(Format(d, "d/m/yyyy h:n:s"), "5/12/2001 7:5:3");
        EXPECT_EQ(Format(d, "Short Date"), "05/12/2001");
        EXPECT_EQ(Format(d, "General Date"), "05/12/2001 07:05:03");
        EXPECT_EQ(Format(d, "hh:mm AM/PM"), "07:05 AM");
        EXPECT_EQ(Format(d, "mmmm"), "dicembre");
        // Unpadded parts of a duration in text become a padded time.
        EXPECT_EQ(Format(QVariant(QStringLiteral("1:2:5")), "hh:mm:ss"), "01:02:05");
        // A day or more is no time of day: the text comes back as it was.
        EXPECT_EQ(Format(QVariant(QStringLiteral("25:0:0")), "hh:mm:ss"), "25:0:0");
    }
    Locale dots = Locale::italian();
    dots.timeSep = ".";
    dots.dateSep = "-";
    LocaleScope sep(dots);
    EXPECT_EQ(Format(d, "dd/mm/yy hh:nn"), "05-12-01 07.05");
    EXPECT_EQ(Format(Date::fromHms(1, 2, 5), "hh:mm:ss"), "01.02.05");
    // Numbers are serial days under a date picture.
    EXPECT_EQ(Format(0.5, "hh:mm:ss"), "12.00.00");
}

TEST(Format, WeekOfYearWithSundayAndFirstJanuary)
{
    LocaleScope it(Locale::italian());
    // 1 January 2000 was a Saturday: week 1; the Sunday after starts week 2.
    EXPECT_EQ(Format(QVariant::fromValue(Date::fromYmd(2000, 1, 1)), "ww", vbSunday, vbFirstJan1), "1");
    EXPECT_EQ(Format(QVariant::fromValue(Date::fromYmd(2000, 1, 2)), "ww", vbSunday, vbFirstJan1), "2");
    EXPECT_EQ(Format(QVariant::fromValue(Date::fromYmd(2000, 12, 31)), "ww", vbSunday, vbFirstJan1), "54");
    EXPECT_EQ(WeekOfYear(Date::fromYmd(2021, 1, 3), vbMonday, vbFirstFourDays), 53);
}

TEST(Format, WholeNumbersAndBooleans)
{
    LocaleScope it(Locale::italian());
    EXPECT_EQ(Format(5, "0.#0"), "5,00");
    EXPECT_EQ(Format(int16_t(-7), "0"), "-7");
    EXPECT_EQ(Format(1234567890123LL, "#,##0"), "1.234.567.890.123");
    EXPECT_EQ(Format(true, "0"), "-1");
    EXPECT_EQ(CStr(true), "True");
    EXPECT_EQ(CStr(42), "42");
    EXPECT_EQ(CStr(int16_t(-3)), "-3");
}
