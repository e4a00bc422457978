// Conversions with the runtime's rules: halves to the even neighbour, range
// checks, locale-aware text, Val's plain reading, and the errors they raise.
#include "platform/vb/vb.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vb;

namespace {

using testenv::errorOf;

} // namespace

TEST(Convert, CIntAndCLngRoundHalvesToEvenAndCheckRange)
{
    // A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range applies to the
    // rounded result, so -32768.5 still fits because it rounds to -32768.
    const struct { double v; int expected; } ints[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {1.4999, 1}, {32767.4, 32767}, {-32768.5, -32768},
    };
    for (const auto &c : ints)
        EXPECT_EQ(CInt(c.v), c.expected) << c.v;
    // The tie between 32767 and 32768 goes to the even 32768, one past the top of a 16-bit
    // Integer.
    EXPECT_EQ(errorOf([] { CInt(32767.5); }), errOverflow);
    EXPECT_EQ(errorOf([] { CInt(-32768.6); }), errOverflow);
    // NaN has no nearest integer, so it has to raise instead of reaching an integer cast, which
    // C++ leaves undefined.
    EXPECT_EQ(errorOf([] { CInt(std::numeric_limits<double>::quiet_NaN()); }), errOverflow);
    EXPECT_EQ(CLng(2147483646.5), 2147483646);
    EXPECT_EQ(CLng(-2.5), -2);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), errOverflow);
    EXPECT_EQ(errorOf([] { CSng(1e39); }), errOverflow);
    // True is -1, not C++'s 1.
    EXPECT_EQ(CInt(QVariant(true)), -1);
}

TEST(Convert, TextByTheLocale)
{
    LocaleScope it(Locale::italian());
    EXPECT_EQ(CInt(QVariant(QStringLiteral("2,5"))), 2);
    // Outer blanks are ignored, and the point counts as grouping because three digits follow it.
    EXPECT_EQ(CInt(QVariant(QStringLiteral(" 1.500 "))), 1500);
    EXPECT_DOUBLE_EQ(CDbl(QVariant(QStringLiteral("-1.234.567,25"))), -1234567.25);
    EXPECT_FLOAT_EQ(CSng(QVariant(QStringLiteral("12,5"))), 12.5f);
    // A point that cannot be grouping is not read as one.
    EXPECT_EQ(errorOf([] { CDbl(QVariant(QStringLiteral("1.5"))); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CInt(QVariant(QStringLiteral("abc"))); }), errTypeMismatch);
    // A null string inside a QVariant is still text, hence a type mismatch; only the invalid
    // QVariant below stands for Null and gets its own error.
    EXPECT_EQ(errorOf([] { CInt(QVariant(QString())); }), errTypeMismatch);
    EXPECT_EQ(errorOf([] { CDbl(QVariant()); }), errInvalidUseOfNull);
    // Text that parses but lands out of range is an overflow, not a mismatch: 40000 is above
    // 32767.
    EXPECT_EQ(errorOf([] { CInt(QVariant(QStringLiteral("40000"))); }), errOverflow);
    EXPECT_EQ(errorOf([] { CDbl(QVariant(QStringLiteral("1e400"))); }), errOverflow);
    EXPECT_TRUE(CBool(QVariant(QStringLiteral("-1"))));
    EXPECT_TRUE(CBool(QVariant(QStringLiteral("1"))));
    EXPECT_FALSE(CBool(QVariant(QStringLiteral("0"))));
    EXPECT_TRUE(CBool(QVariant(QStringLiteral("True"))));
    EXPECT_EQ(errorOf([] { CBool(QVariant(QStringLiteral("forse"))); }), errTypeMismatch);
}

TEST(Convert, IsNumericFollowsTheLocale)
{
    // "1.500" is numeric in both locales but means different things: 1500 in Italian, 1.5 in
    // English. "1,5" fails in English because a group needs three digits.
    const struct { const char *text; bool italian; bool english; } cases[] = {
        {"1,5", true, false},   {"1.5", false, true},   {"1.500", true, true},     {"1,500.25", false, true},
        {"  -3 ", true, true},  {"1e3", true, true},    {"", false, false},        {"abc", false, false},
        {"12abc", false, false}, {"1..5", false, false}, {"-", false, false},      {",5", true, false},
    };
    for (const auto &c : cases) {
        {
            // Each locale has a block of its own, so the Italian scope ends before the English one
            // starts.
            LocaleScope it(Locale::italian());
            EXPECT_EQ(IsNumeric(QVariant(QString::fromUtf8(c.text))), c.italian) << c.text;
        }
        {
            LocaleScope en(Locale::usEnglish());
            EXPECT_EQ(IsNumeric(QVariant(QString::fromUtf8(c.text))), c.english) << c.text;
        }
    }
    EXPECT_FALSE(IsNumeric(QVariant()));
    EXPECT_TRUE(IsNumeric(QVariant(3)));
}

TEST(Convert, ValReadsTheLeadingNumberWithAPoint)
{
    // Blanks are skipped even between digits, so " 1 2 3" is 123, and reading stops at the first
    // character that doesn't fit, so "1,5" is 1. Four hex digits are a signed 16-bit value, which
    // makes &HFFFF -1. An exponent without digits is dropped.
    const struct { const char *text; double v; } cases[] = {
        {"12.5abc", 12.5}, {"1,5", 1.0}, {" 1 2 3", 123.0}, {"abc", 0.0}, {"", 0.0}, {"-3.2e2x", -320.0},
        {".5", 0.5}, {"&HFF", 255.0}, {"&HFFFF", -1.0}, {"&O17", 15.0}, {"1e", 1.0}, {"+7", 7.0},
    };
    // The Italian locale is in force to show that Val ignores it.
    LocaleScope it(Locale::italian());
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.v) << c.text;
}

// Every significant digit shows, with the point and its zeros wherever the
// number puts them, up to where the scientific form takes over.
TEST(Convert, CStrOfNumbersAcrossThePlacesOfThePoint)
{
    LocaleScope it(Locale::italian());
    // A Double shows up to 15 significant digits, a Single up to 7. That is why 99999999999999.9
    // stays whole as a Double but rounds up to 1E+14 as a Single.
    const struct
    {
        double v;
        const char *asDouble, *asSingle;
    } cases[] = {
        {0.00012, "0,00012", "0,00012"},
        {0.00001, "0,00001", "0,00001"},
        {1e-6, "1E-06", "1E-06"},
        {-0.000123456, "-0,000123456", "-0,000123456"},
        {0.5, "0,5", "0,5"},
        {1.0 / 3, "0,333333333333333", "0,3333333"},
        {3.14159265358979, "3,14159265358979", "3,141593"},
        {27.8, "27,8", "27,8"},
        {-1000, "-1000", "-1000"},
        {100.25, "100,25", "100,25"},
        {99999999999999.9, "99999999999999,9", "1E+14"},
        {123456789012345.0, "123456789012345", "1,234568E+14"},
        {1e14, "100000000000000", "1E+14"},
        {1234567890123456.0, "1,23456789012346E+15", "1,234568E+15"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CStr(c.v), QString::fromLatin1(c.asDouble)) << c.v;
        EXPECT_EQ(CStr(float(c.v)), QString::fromLatin1(c.asSingle)) << c.v;
    }
}

// A short date may name its day and month, in the locale's language, beside
// the numbers of the common patterns.
TEST(Convert, CStrOfADateNamesItsDayAndMonthWhereThePatternSays)
{
    Locale named = Locale::italian();
    const struct
    {
        const char *pattern, *shown;
    } cases[] = {
        {"dd/MM/yyyy", "05/03/2001"},
        {"d/M/yy", "5/3/01"},
        {"ddd d MMM yyyy", "lun 5 mar 2001"},
        {"dddd d MMMM", "luned\u00ec 5 marzo"},
    };
    for (const auto &c : cases) {
        // The pattern has to be set before the scope is built from this locale.
        named.shortDateFormat = QString::fromLatin1(c.pattern);
        LocaleScope scope(named);
        EXPECT_EQ(CStr(Date::fromYmd(2001, 3, 5)), QString::fromUtf8(c.shown)) << c.pattern;
    }
}

TEST(Convert, CStrOfNumbersAndDates)
{
    LocaleScope it(Locale::italian());
    EXPECT_EQ(CStr(1.5), "1,5");
    // The sum is really 0.30000000000000004; the 15-digit limit hides the tail.
    EXPECT_EQ(CStr(0.1 + 0.2), "0,3");
    EXPECT_EQ(CStr(100.0), "100");
    EXPECT_EQ(CStr(-0.25), "-0,25");
    EXPECT_EQ(CStr(1e20), "1E+20");
    EXPECT_EQ(CStr(0.1f), "0,1");
    // The variant must keep its Single type: widened to Double, 1.1f would show as
    // 1,10000002384186.
    EXPECT_EQ(CStr(QVariant(1.1f)), "1,1");
    EXPECT_EQ(CStr(QVariant(true)), "True");
    // Str uses a point in every locale and keeps a leading blank where a minus would stand.
    EXPECT_EQ(Str(1.5), " 1.5");
    EXPECT_EQ(Str(-1.5), "-1.5");
    // Half a day is noon. A date of day zero shows only its time, and one at midnight shows only
    // its day, except that zero itself shows 00:00:00.
    EXPECT_EQ(CStr(Date(0.5)), "12:00:00");
    EXPECT_EQ(CStr(Date(0.0)), "00:00:00");
    EXPECT_EQ(CStr(Date::fromYmd(2000, 1, 31)), "31/01/2000");
    EXPECT_EQ(CStr(Date::fromYmdHms(2000, 1, 31, 10, 30, 0)), "31/01/2000 10:30:00");
    LocaleScope en(Locale::usEnglish());
    EXPECT_EQ(CStr(Date::fromYmdHms(2000, 1, 31, 22, 30, 0)), "1/31/2000 10:30:00 PM");
    EXPECT_EQ(CStr(QVariant::fromValue(Date::fromYmd(2000, 1, 31))), "1/31/2000");
}

TEST(Convert, WholeParts)
{
    EXPECT_EQ(Int(-2.5), -3.0);
    EXPECT_EQ(Fix(-2.5), -2.0);
    EXPECT_EQ(Int(2.9), 2.0);
    EXPECT_EQ(Round(2.5), 2.0);
    // 0.125 is exact in binary, so this is a true tie: 12.5 hundredths go to the even 12.
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(-1.005, 2), -1.0);
}

TEST(Arithmetic, ErrorsInsteadOfInfinitiesAndWraps)
{
    EXPECT_EQ(errorOf([] { Div(1, 0); }), errDivisionByZero);
    // Zero over zero is an overflow, unlike any other division by zero here.
    EXPECT_EQ(errorOf([] { Div(0, 0); }), errOverflow);
    EXPECT_EQ(errorOf([] { Div(1e308, 1e-308); }), errOverflow);
    EXPECT_EQ(errorOf([] { DivSng(1e30f, 1e-30f); }), errOverflow);
    EXPECT_EQ(errorOf([] { IDiv(5, 0); }), errDivisionByZero);
    EXPECT_EQ(errorOf([] { Mod(5, 0); }), errDivisionByZero);
    // The quotient 2147483648 doesn't fit, and the C++ division itself would be undefined, so the
    // check must come first.
    EXPECT_EQ(errorOf([] { IDiv(INT32_MIN, -1); }), errOverflow);
    EXPECT_EQ(errorOf([] { MulI(200, 200); }), errOverflow);
    EXPECT_EQ(errorOf([] { AddL(INT32_MAX, 1); }), errOverflow);
    // The quotient is cut toward zero, so the remainder takes the dividend's sign: -7 = -2 * 3 -
    // 1.
    EXPECT_EQ(Mod(-7, 3), -1);
    EXPECT_EQ(IDiv(-7, 2), -3);
    try {
        Raise(errTypeMismatch);
    } catch (const Error &e) {
        EXPECT_EQ(e.Description(), "Tipo non corrispondente");
    }
}

TEST(Strings, PositionsFromOne)
{
    EXPECT_EQ(Mid("Veloxia", 3, 3), "lox");
    // A start past the end gives an empty text, while a start of 0 raises.
    EXPECT_EQ(Mid("Veloxia", 10), "");
    EXPECT_EQ(InStr("Veloxia", "x"), 5);
    EXPECT_EQ(InStr(6, "Veloxia", "x"), 0);
    // The last argument, 1, compares without regard to case.
    EXPECT_EQ(InStr(1, "Veloxia", "LOX", 1), 3);
    EXPECT_EQ(Trim("  a b \t"), "a b \t");   // blanks only
    EXPECT_EQ(errorOf([] { Mid("x", 0); }), errInvalidProcedureCall);
    EXPECT_EQ(Asc(QString::fromUtf8("€")), 0x80);
    EXPECT_EQ(Chr(0xE0), QString::fromUtf8("à"));
    // The dash, curly quotes and euro sit in 0x80 to 0x9F, where Windows-1252 differs from
    // Latin-1. The round trip holds only for characters the code page has; others become '?'.
    const QString text = QString::fromUtf8("Località – “€” ÿ");
    EXPECT_EQ(FromWindows1252(ToWindows1252(text)), text);
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("Località")), QByteArray("Localit\xE0"));
    EXPECT_EQ(ToWindows1252(QString::fromUtf8("ω")), QByteArray("?"));
}

TEST(App, VersionInformation)
{
    EXPECT_EQ(App::Major(), 2);
    EXPECT_EQ(App::Minor(), 0);
    EXPECT_EQ(App::CompanyName(), "Veloxia");
    EXPECT_FALSE(App::Path().isEmpty());
    EXPECT_FALSE(App::EXEName().isEmpty());
    EXPECT_FALSE(App::Title().isEmpty());
}
