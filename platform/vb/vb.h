#pragma once
// The language runtime the program is written against: values, conversions,
// rounding, dates, run-time errors and the locale. Values are QVariant; Null is
// a null QVariant.
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

class QDate;
class QLocale;
class QDateTime;
class QTime;

namespace vb {

// ---- Run-time errors ------------------------------------------------------------

// Run-time error numbers used across the program.
enum ErrorNumber : int {
    errInvalidProcedureCall = 5,
    errOverflow = 6,
    errOutOfMemory = 7,
    errSubscriptOutOfRange = 9,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
    errBadFileName = 52,
    errFileNotFound = 53,
    errFileAlreadyOpen = 55,
    errFileAlreadyExists = 58,
    errDiskFull = 61,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errObjectRequired = 424,
    errInvalidUseOfNull = 94,
    errUserCancel = 32755,   // common dialog cancelled with CancelError set
};

// A run-time error: the number and the text that the error box shows.
class Error : public std::runtime_error
{
public:
    Error(int number, const QString &description, const QString &source = QString());
    int Number() const { return number_; }
    QString Description() const { return description_; }
    QString Source() const { return source_; }

private:
    int number_;
    QString description_;
    QString source_;
};

// The Italian text of a run-time error number ("Overflow", "Divisione per zero",
// "Tipo non corrispondente", ...); "Errore definito dall'applicazione o
// dall'oggetto" for numbers it does not know.
QString ErrorText(int number);

// Raises the standard error for a number with its Italian text (overflow, ...).
[[noreturn]] void Raise(int number);
// Raises an error with a text of the caller's.
[[noreturn]] void Raise(int number, const QString &description, const QString &source = QString());

// ---- Checked arithmetic ---------------------------------------------------------
// C++ arithmetic never gives inf, NaN or a wrapped integer silently: these raise
// what the runtime raises.

// a / b in double: b == 0 raises errDivisionByZero (errOverflow for 0 / 0);
// a result out of the double range raises errOverflow.
double Div(double a, double b);
// a / b in single precision (operands and result float): as Div, and a result
// beyond the single range raises errOverflow.
float DivSng(float a, float b);
// Integer division a \ b of 32-bit operands (truncating); b == 0 raises
// errDivisionByZero, a result out of range errOverflow.
int32_t IDiv(int32_t a, int32_t b);
// a Mod b (sign of a); b == 0 raises errDivisionByZero.
int32_t Mod(int32_t a, int32_t b);
// A double result checked: inf or NaN raises errOverflow; otherwise returned.
double Checked(double v);
// A double narrowed to single precision: beyond the single range raises errOverflow.
float ToSingle(double v);
// 64-bit intermediate results narrowed with a range check (errOverflow).
int16_t ToInteger(int64_t v);
int32_t ToLong(int64_t v);
// Checked 16- and 32-bit arithmetic (errOverflow on a result out of range).
int16_t AddI(int16_t a, int16_t b);
int16_t SubI(int16_t a, int16_t b);
int16_t MulI(int16_t a, int16_t b);
int32_t AddL(int32_t a, int32_t b);
int32_t SubL(int32_t a, int32_t b);
int32_t MulL(int32_t a, int32_t b);

// ---- Dates ------------------------------------------------------------------------

// A date/time as a serial day number: days since 30 December 1899, the fraction
// is the time of day. A duration is a Date on day 0. No time zones, ever.
// Before day 0 the whole part counts days back and the fraction still counts the
// time forward (-1.25 is 29 December 1899 at 06:00).
class Date
{
public:
    constexpr Date() = default;
    constexpr explicit Date(double serial) : serial_(serial) {}
    static Date fromYmd(int y, int m, int d);                       // invalid -> errTypeMismatch
    static Date fromHms(int h, int n, int s);                       // a duration on day 0; invalid -> errTypeMismatch
    static Date fromYmdHms(int y, int m, int d, int h, int n, int s);
    static Date fromQDate(const QDate &d);
    static Date fromQDateTime(const QDateTime &dt);                 // its wall-clock fields, no zone shift
    constexpr double serial() const { return serial_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Weekday(int firstDayOfWeek = 1) const;   // 1..7; firstDayOfWeek 1 = Sunday (vbSunday)
    Date datePart() const;                       // midnight of the same day
    Date timePart() const;                       // the time of day on day 0
    QDate toQDate() const;
    QTime toQTime() const;
    QDateTime toQDateTime() const;
    friend constexpr bool operator==(Date a, Date b) { return a.serial_ == b.serial_; }
    friend constexpr auto operator<=>(Date a, Date b) { return a.serial_ <=> b.serial_; }

private:
    double serial_ = 0.0;
};

// Day-of-week and week-of-year constants for Weekday, DatePart and Format.
enum FirstDayOfWeek : int { vbUseSystemDayOfWeek = 0, vbSunday = 1, vbMonday = 2 };
enum FirstWeekOfYear : int { vbUseSystem = 0, vbFirstJan1 = 1, vbFirstFourDays = 2, vbFirstFullWeek = 3 };

Date Now();    // the local date and time of day
Date Today();  // the local date at midnight (the runtime's Date function)
Date Time();   // the local time of day on day 0
// Whole-value builders that carry over like the runtime's (month 13 is January of
// the next year, day 0 the last day of the previous month); out of range
// (years beyond 100..9999) raises errOverflow.
Date DateSerial(int y, int m, int d);
Date TimeSerial(int h, int n, int s);
// Week of the year counted with the given first day and first-week rule.
int WeekOfYear(Date d, int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);

// ---- Locale -----------------------------------------------------------------------

// The user's regional settings that the program's texts depend on.
struct Locale
{
    QChar decimalSep = QLatin1Char(',');
    QChar thousandsSep = QLatin1Char('.');
    QString dateSep = QStringLiteral("/");
    QString timeSep = QStringLiteral(":");
    // Windows notation: d dd M MM yy yyyy for the date, h hh H HH m mm s ss tt for the time.
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
    QString amDesignator = QStringLiteral("AM");
    QString pmDesignator = QStringLiteral("PM");
    QString name = QStringLiteral("it_IT");   // month and day names come from this language

    static Locale italian();   // "," "." "/" ":" dd/MM/yyyy HH:mm:ss
    static Locale usEnglish(); // "." "," "/" ":" M/d/yyyy h:mm:ss tt
    static Locale system();    // from the system; Italian when the system has none (C/POSIX)
    static Locale fromQLocale(const QLocale &q);   // four-digit years in the short date
};

// The current locale: every conversion and Format uses it. It starts as
// Locale::system(); tests set it.
const Locale &currentLocale();
void setCurrentLocale(const Locale &locale);

// Sets a locale for a scope and restores the previous one (tests).
class LocaleScope
{
public:
    explicit LocaleScope(const Locale &locale);
    ~LocaleScope();
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    Locale saved_;
};

// ---- Value tests and conversions ---------------------------------------------------
// Text converts by the current locale: the decimal separator, the thousands
// separator only in whole groups of three ("1.500" is 1500 in Italy, "1.5" is
// not a number there), a sign, blanks around, an exponent. A Null or text that
// does not convert raises errTypeMismatch (errInvalidUseOfNull for Null where the
// runtime says so); a value out of range raises errOverflow.

inline bool IsNull(const QVariant &v) { return v.isNull() || !v.isValid(); }
bool IsNumeric(const QVariant &v);   // a number, a Boolean, or text that converts to a number
bool IsDate(const QVariant &v);      // a Date, or text that converts to a date or time

int16_t CInt(const QVariant &v);     // halves to the even neighbour; 16-bit range
int16_t CInt(double v);
int32_t CLng(const QVariant &v);     // halves to the even neighbour; 32-bit range
int32_t CLng(double v);
float CSng(const QVariant &v);       // single range
float CSng(double v);
double CDbl(const QVariant &v);
bool CBool(const QVariant &v);       // numbers: non-zero; text "True"/"False"/"Vero"/"Falso" or a number
QString CStr(const QVariant &v);     // Null raises errInvalidUseOfNull
QString CStr(double v);              // up to 15 significant digits, locale decimal separator
QString CStr(float v);               // up to 7 significant digits
QString CStr(Date d);                // day 0: time only; midnight: date only; else both
QString CStr(bool v);                // "True" / "False"
QString CStr(int v);
QString CStr(long v);
QString CStr(long long v);
Date CDate(const QVariant &v);       // numbers are serials; text must be a date or time (IsDate)

// Whole parts: Int rounds down, Fix toward zero.
double Int(double v);
double Fix(double v);
// The runtime's Round: digits decimals, a half to the even neighbour.
double Round(double v, int digits = 0);
// Sign of v: -1, 0 or 1.
int Sgn(double v);

// The runtime's Val: the leading number of the text (blanks, tabs and line feeds
// skipped anywhere in it), '.' as the only decimal point whatever the locale,
// "&H"/"&O" prefixes; 0 when the text does not start with a number. Never raises.
double Val(const QString &text);

// Text of a number in the runtime's Str form: a leading blank for positive
// numbers, '.' as the decimal point.
QString Str(double v);

// ---- Format --------------------------------------------------------------------------
// Number patterns: 0 (a digit or zero), # (a digit or nothing), . (the locale's
// decimal separator), , (thousands grouping, or scaling by 1000 just before the
// point), % (times 100), E+/E- exponents, literals in double quotes or after a
// backslash, sections "positive;negative;zero;null". Named: "General Number",
// "Fixed", "Standard", "Percent", "Scientific", "Yes/No",
// "True/False", "On/Off".
// Date patterns: d dd ddd dddd ddddd dddddd, w ww, m mm mmm mmmm (minutes right
// after h or before s), q, y yy yyyy, h hh, n nn, s ss, ttttt, c, AM/PM am/pm
// A/P a/p AMPM, / and : as the locale's separators. Named: "General Date",
// "Long Date", "Medium Date", "Short Date", "Long Time", "Medium Time",
// "Short Time".
// A number is taken at its decimal text of 15 significant digits (7 for a
// single: a float QVariant formats as the single it is), which is then rounded
// to the pattern's places; at both steps an exact half goes away from zero
// (2.5 with "0" shows 3, 0.125 with "0.#0" shows 0,13), unlike Round and the
// conversions, which take the even neighbour. Text that converts to a number or
// a date formats as that; other text comes back unchanged. Null and an empty
// pattern: the default text (CStr), empty for Null.
QString Format(const QVariant &value, const QString &pattern = QString(),
               int firstDayOfWeek = vbSunday, int firstWeekOfYear = vbFirstJan1);
QString Format(double value, const QString &pattern);
QString Format(float value, const QString &pattern);
QString Format(Date value, const QString &pattern);
QString Format(int value, const QString &pattern);
QString Format(long value, const QString &pattern);
QString Format(long long value, const QString &pattern);
QString Format(bool value, const QString &pattern);   // True is -1
// The number that a picture with `decimals` places shows ("0.##0" has three),
// rounded exactly as Format rounds it, for a value stored as its shown number
// without the trip through text. Infinity or NaN raises errOverflow.
double FormatRound(double value, int decimals);
double FormatRound(float value, int decimals);

// ---- Strings (1-based positions as the runtime counts them) ---------------------------
QString Trim(const QString &s);      // blanks (spaces) only, both ends
QString LTrim(const QString &s);
QString RTrim(const QString &s);
QString Left(const QString &s, int n);
QString Right(const QString &s, int n);
QString Mid(const QString &s, int start, int length = -1);   // start from 1
int Len(const QString &s);
// Position (from 1) of find in s from start, 0 when absent; compare 0 binary, 1 text.
int InStr(int start, const QString &s, const QString &find, int compare = 0);
int InStr(const QString &s, const QString &find);
int InStrRev(const QString &s, const QString &find);
QString UCase(const QString &s);
QString LCase(const QString &s);
QString Replace(const QString &s, const QString &find, const QString &with);
QString Space(int n);
QString String(int n, QChar c);
QString Chr(int code);               // Windows-1252 code 0..255
int Asc(const QString &s);           // Windows-1252 code of the first character; empty raises errInvalidProcedureCall
QStringList Split(const QString &s, const QString &delimiter);

// Text in the Windows code page 1252 (files of the Windows programs of the
// field): every byte maps to one character; on the way out a character the code
// page lacks becomes '?'.
QString FromWindows1252(const QByteArray &bytes);
QByteArray ToWindows1252(const QString &text);

// ---- The user and the machine ------------------------------------------------------------
QString UserName();       // the logged-on user's login name; empty when unknown
QString ComputerName();   // the machine's host name; empty when unknown

} // namespace vb

// ---- The program's identity ----------------------------------------------------------------
// The runtime's App object: where the program runs from and its version
// information, kept in one place for every program of the system.
namespace App {
QString Path();            // the program folder (folder of the running executable)
QString EXEName();         // the executable's file name without extension
int Major();               // 2
int Minor();               // 0
int Revision();            // 0
QString CompanyName();     // "Veloxia"
QString LegalCopyright();
QString ProductName();     // "Veloxia"
QString FileDescription();
// The program's title: the application name that the program sets at start
// (QCoreApplication::applicationName()), as the runtime's App.Title.
QString Title();
} // namespace App

Q_DECLARE_METATYPE(vb::Date)
