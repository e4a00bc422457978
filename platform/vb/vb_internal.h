#pragma once
// Helpers shared by the runtime's own sources; not for the program.
#include "platform/vb/vb.h"

#include <QString>
#include <cstdint>

namespace vb::detail {

struct Parts
{
    int64_t day = 0;   // the serial's whole day
    int y = 1899, m = 12, d = 30, h = 0, n = 0, s = 0;
};

int64_t dayNumber(int y, int m, int d);   // serial day of a valid date
bool validYmd(int y, int m, int d);
double serialOf(int64_t day, double timeFraction);
Parts split(double serial);
int systemFirstDayOfWeek();

// Plain C text of a number ("-12.5e3") to double, whatever the process locale;
// beyond the double range gives an infinity.
bool cDouble(const QByteArray &c, double &out);
// Text to number by the locale's separators; false when it is not a number.
bool parseNumber(const QString &text, const Locale &loc, double &out);
// Text to date by the locale's date order; false when it is not a date or time.
bool parseDate(const QString &text, const Locale &loc, double &serial);

// A finite value as decimal digits rounded to `significant` digits:
// value = 0.d1d2d3... x 10^exponent (digits without trailing zeros; empty for 0).
struct Decimal
{
    QString digits;
    int exponent = 0;
    bool negative = false;
};
Decimal toDecimal(double v, int significant);
// Rounds to `decimals` places after the point, a half to the even neighbour
// (Round, conversions) or away from zero (number pictures, as the platform's
// formatting does); returns the whole part's digits (no leading zeros, empty
// for 0) and exactly `decimals` fraction digits.
enum class Half { ToEven, AwayFromZero };
void roundDecimal(const Decimal &dec, int decimals, QString &whole, QString &fraction, Half half = Half::ToEven);

// A date in the locale's short date / long time format (Windows notation).
QString formatShortDate(const Parts &p, const Locale &loc);
QString formatLongTime(const Parts &p, const Locale &loc);

} // namespace vb::detail
