#pragma once
// The language runtime the program is written against: values, conversions,
// rounding, dates, run-time errors and the locale. Values are QVariant; Null is
// a null QVariant.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace vb {

// Run-time error numbers used across the program.
enum ErrorNumber : int {
    errInvalidProcedureCall = 5,
    errOverflow = 6,
    errDivisionByZero = 11,
    errTypeMismatch = 13,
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

// Raises the standard error for a number with its Italian text (overflow, ...).
[[noreturn]] void Raise(int number);

// A date/time as a serial day number: days since 30 December 1899, the fraction
// is the time of day. A duration is a Date on day 0. No time zones, ever.
class Date
{
public:
    constexpr Date() = default;
    constexpr explicit Date(double serial) : serial_(serial) {}
    static Date fromYmd(int y, int m, int d);                       // invalid -> errTypeMismatch
    static Date fromHms(int h, int n, int s);                       // a duration on day 0
    static Date fromYmdHms(int y, int m, int d, int h, int n, int s);
    constexpr double serial() const { return serial_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    friend constexpr bool operator==(Date a, Date b) { return a.serial_ == b.serial_; }
    friend constexpr auto operator<=>(Date a, Date b) { return a.serial_ <=> b.serial_; }

private:
    double serial_ = 0.0;
};

} // namespace vb

Q_DECLARE_METATYPE(vb::Date)
