/*
 * Converts values between the caller's QVariants, the DAO column types and SQLite's storage
 * classes. A value to be written is fitted to its column by ToColumn and handed to a statement by
 * Bind; a value read is picked up by CellOf and shaped by FromCell, which FromColumn joins in one
 * call. DaoTypeFromDecl supplies the type code that steers both ways, and 0 there means a column
 * without a declared type. Dates travel as serials, days counted from 30 December 1899 with the
 * time as the fraction, and True is stored as -1.
 */
#include "platform/dao/values.h"

#include "platform/dao/dao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

#include <charconv>
#include <cmath>

namespace dao::values {

// The type is chosen by the first word of the declaration, in any case. "VARCHAR(40)" gives dbText
// with size 40, plain "VARCHAR" gives dbText with 255, and a word not listed here also ends as
// dbText. size may be null, and is 0 for types other than text.
int DaoTypeFromDecl(const QString &declIn, int *size)
{
    const QString decl = declIn.trimmed().toUpper();
    if (size)
        *size = 0;
    static const QRegularExpression sized(QStringLiteral("^(?:TEXT|VARCHAR|CHAR|NVARCHAR|NCHAR|STRING)\\s*\\(\\s*(\\d+)\\s*\\)"));
    const auto m = sized.match(decl);
    if (m.hasMatch()) {
        if (size)
            *size = m.captured(1).toInt();
        return dbText;
    }
    static const QRegularExpression wordEnd(QStringLiteral("[\\s(]"));
    // The word ends at the first space or bracket, so "DOUBLE PRECISION" is read as DOUBLE and
    // "NUMERIC(10,2)" as NUMERIC.
    const QString word = decl.section(wordEnd, 0, 0);
    if (word == QLatin1String("MEMO") || word == QLatin1String("LONGTEXT") || word == QLatin1String("NOTE")
        || word == QLatin1String("CLOB"))
        return dbMemo;
    if (word == QLatin1String("TEXT") || word == QLatin1String("VARCHAR") || word == QLatin1String("CHAR")
        || word == QLatin1String("STRING")) {
        if (size)
            *size = 255;
        return dbText;
    }
    if (word == QLatin1String("SHORT") || word == QLatin1String("SMALLINT") || word == QLatin1String("INTEGER2"))
        return dbInteger;
    if (word == QLatin1String("LONG") || word == QLatin1String("INTEGER") || word == QLatin1String("INT")
        || word == QLatin1String("INTEGER4") || word == QLatin1String("COUNTER") || word == QLatin1String("AUTOINCREMENT"))
        return dbLong;
    if (word == QLatin1String("BYTE") || word == QLatin1String("TINYINT"))
        return dbByte;
    if (word == QLatin1String("SINGLE") || word == QLatin1String("REAL4") || word == QLatin1String("FLOAT4"))
        return dbSingle;
    if (word == QLatin1String("DOUBLE") || word == QLatin1String("FLOAT") || word == QLatin1String("REAL")
        || word == QLatin1String("NUMBER") || word == QLatin1String("NUMERIC"))
        return dbDouble;
    if (word == QLatin1String("DATETIME") || word == QLatin1String("DATE") || word == QLatin1String("TIME"))
        return dbDate;
    if (word == QLatin1String("BIT") || word == QLatin1String("BOOLEAN") || word == QLatin1String("YESNO")
        || word == QLatin1String("LOGICAL"))
        return dbBoolean;
    if (word == QLatin1String("CURRENCY") || word == QLatin1String("MONEY"))
        return dbCurrency;
    if (word == QLatin1String("BLOB") || word == QLatin1String("LONGBINARY") || word == QLatin1String("IMAGE"))
        return dbLongBinary;
    if (word.isEmpty())
        return 0;
    return dbText;
}

// For text the result is the length limit, 255 when none was declared; for the other types listed
// it is a width in bytes. Types of no fixed width give 0.
int DaoTypeSize(int type, int declaredSize)
{
    switch (type) {
    case dbText: return declaredSize > 0 ? declaredSize : 255;
    case dbBoolean: return 1;
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong: return 4;
    case dbSingle: return 4;
    case dbDouble: return 8;
    case dbCurrency: return 8;
    case dbDate: return 8;
    default: return 0;
    }
}

// ---- Dates -------------------------------------------------------------------------

bool ValidYmd(int y, int m, int d)
{
    // Years 100 to 9999 are the range of a Visual Basic date. The month is checked before it
    // indexes the table below.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int md = days[m - 1];
    // By the Gregorian rule 2000 has a 29 February and 1900 has not.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        md = 29;
    return d <= md;
}

namespace {
// Days from 1 January 1970, negative before it. For 30 December 1899 the era is 4, the year of the
// era 299 and the day of that year 304, which makes 584388 + 109511 - 719468 = -25569.
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Division truncates toward zero; taking 399 off a negative year first makes it round down,
    // which keeps the year of the era within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0 the fraction gives the days before each month: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, on the same March-based years and 400-year eras of 146097 days.
void civilFromDays(long long z, int &y, int &m, int &d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day number before dividing by 365, so that the last day of a
    // leap year does not count as the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that daysFromCivil took them out of.
    y = static_cast<int>(yy + (m <= 2));
}

const long long kEpoch = daysFromCivil(1899, 12, 30);
} // namespace

// 1 January 1900 gives 2 and 1 January 1970 gives 25569. The date is not checked here; ValidYmd
// does that.
double SerialFromYmd(int y, int m, int d)
{
    return static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kEpoch);
}

// -1.25 is 29 December 1899 at 6:00: one day back, then a quarter of a day forward.
void SplitSerial(double serial, int &y, int &m, int &d, int &h, int &n, int &s)
{
    // The whole part counts days (back before day 0); the fraction is the time, forward.
    double day = std::trunc(serial);
    double frac = std::fabs(serial - day);
    long long secs = std::llround(frac * 86400.0);
    // Rounding to whole seconds can fill the day: 1.999999 comes to 86400 seconds, which is
    // carried over as 0:00 of day 2.
    if (secs >= 86400) {
        secs -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    civilFromDays(static_cast<long long>(day) + kEpoch, y, m, d);
    h = static_cast<int>(secs / 3600);
    n = static_cast<int>((secs % 3600) / 60);
    s = static_cast<int>(secs % 60);
}

vb::Date DateFromText(const QString &text)
{
    return vb::CDate(QVariant(text));
}

// Local time in whole seconds; the milliseconds are dropped.
double NowSerial()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return SerialFromYmd(d.year(), d.month(), d.day()) + (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0;
}

// ---- Numbers -----------------------------------------------------------------------

double ToDouble(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: return v.toInt();
    case QMetaType::LongLong: return static_cast<double>(v.toLongLong());
    case QMetaType::Double: return v.toDouble();
    case QMetaType::Float: return v.toFloat();
    default: break;
    }
    if (v.userType() == qMetaTypeId<vb::Date>())
        return v.value<vb::Date>().serial();
    // True counts as -1, as in Visual Basic, not as the 1 that a plain C++ conversion would give.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    return vb::CDbl(v);
}

float ToSingle(const QVariant &v)
{
    const double d = ToDouble(v);
    // The limit is the largest finite float. Infinities and NaN skip the test and pass into the
    // cast.
    if (std::isfinite(d) && std::fabs(d) > 3.4028234663852886e38)
        vb::Raise(vb::errOverflow);
    return static_cast<float>(d);
}

// Goes through the shortest decimal text that names the float: 0.1f becomes 0.1, where a plain
// cast would give 0.10000000149011612 and no longer equal a 0.1 written in a query.
double SingleAsDouble(float f)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

long long ToWhole(const QVariant &v, long long lo, long long hi)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so 255.4 fits a byte and 255.5 does not.
    const double d = std::nearbyint(ToDouble(v));
    // Written as a negated test so that NaN, for which both comparisons are false, raises overflow
    // too.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)))
        vb::Raise(vb::errOverflow);
    return static_cast<long long>(d);
}

double Val(const QString &text)
{
    return vb::Val(text);
}

QString NumberText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return vb::CStr(v);
}

// ---- Columns -------------------------------------------------------------------------

QVariant ToColumn(const QVariant &v, int type, int size, const QString &field)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    // A blank text into a number or date column is no value, as a bound box
    // left empty writes it.
    if (isText && type != dbText && type != dbMemo && v.toString().trimmed().isEmpty())
        return QVariant();
    // The vb conversions report failure as vb::Error, which knows nothing of the column; the
    // handlers below turn it into an Error that names the field.
    try {
        switch (type) {
        case dbText:
        case dbMemo: {
            QString s;
            if (v.userType() == qMetaTypeId<vb::Date>())
                s = vb::CStr(v.value<vb::Date>());
            else if (v.typeId() == QMetaType::Bool)
                s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            else if (isText)
                s = v.toString();
            else
                s = vb::CStr(v);
            // Length is counted in UTF-16 units, so a character outside the basic plane takes two.
            // A size of 0 sets no limit, and a memo has none.
            if (type == dbText && size > 0 && s.size() > size)
                throw Error(errFieldTooSmall, field);
            return s;
        }
        case dbBoolean: {
            // Text that is none of these words goes on to the numeric test: "0" is stored as 0 and
            // "5" as -1.
            if (isText) {
                const QString t = v.toString().trimmed().toLower();
                if (t == QLatin1String("true") || t == QLatin1String("vero") || t == QLatin1String("yes")
                    || t == QLatin1String("on") || t == QLatin1String("sì"))
                    return qlonglong(-1);
                if (t == QLatin1String("false") || t == QLatin1String("falso") || t == QLatin1String("no")
                    || t == QLatin1String("off"))
                    return qlonglong(0);
            }
            return qlonglong(ToDouble(v) != 0 ? -1 : 0);
        }
        case dbByte: return qlonglong(ToWhole(v, 0, 255));
        case dbInteger: return qlonglong(ToWhole(v, -32768, 32767));
        case dbLong: return qlonglong(ToWhole(v, INT32_MIN, INT32_MAX));
        // Checks the range and rounds to float precision first, then stores the decimal reading of
        // that float.
        case dbSingle: return SingleAsDouble(ToSingle(v));
        case dbDouble: return vb::Checked(ToDouble(v));
        case dbCurrency: {
            // Four decimals, as the currency type keeps them.
            const double d = ToDouble(v);
            // 1.23456 becomes 12345.6, rounds to 12346 and is stored as 1.2346.
            return std::nearbyint(d * 10000.0) / 10000.0;
        }
        case dbDate: {
            if (isText)
                return DateFromText(v.toString()).serial();
            return ToDouble(v);
        }
        case dbLongBinary:
        case dbBinary: return v.toByteArray();
        default:
            // A column without a declared type takes the value as it comes, except a date, which
            // is reduced to its serial.
            if (v.userType() == qMetaTypeId<vb::Date>())
                return v.value<vb::Date>().serial();
            return v;
        }
    } catch (const Error &) {
        // An Error from inside, such as the one for a text too long, already names its field and
        // goes out unchanged.
        throw;
    } catch (const vb::Error &e) {
        if (e.Number() == vb::errOverflow)
            throw Error(errNumericOverflow, field);
        throw Error(errConversion, field);
    }
}

// Text and blobs are not copied: bytes points into memory that SQLite owns, valid until the
// statement is stepped, reset or finalized. Build the QVariant before moving on.
Cell CellOf(sqlite3_stmt *st, int col)
{
    Cell c;
    // The class is asked for first, because SQLite leaves it undefined once a column call has
    // converted the value.
    c.storage = sqlite3_column_type(st, col);
    switch (c.storage) {
    case SQLITE_INTEGER: c.i = sqlite3_column_int64(st, col); break;
    case SQLITE_FLOAT: c.d = sqlite3_column_double(st, col); break;
    case SQLITE_TEXT:
        // The text comes before its size, so that the size is the byte count of this UTF-8 form.
        c.bytes = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        c.size = sqlite3_column_bytes(st, col);
        break;
    case SQLITE_BLOB:
        c.bytes = static_cast<const char *>(sqlite3_column_blob(st, col));
        c.size = sqlite3_column_bytes(st, col);
        break;
    default: break;
    }
    return c;
}

namespace {

QVariant asStored(const Cell &c)
{
    switch (c.storage) {
    case SQLITE_INTEGER:
        // A whole number that fits 32 bits comes out as int, a larger one such as 3000000000 as
        // qlonglong, so callers can meet either type.
        if (c.i >= INT32_MIN && c.i <= INT32_MAX)
            return QVariant(int(c.i));
        return QVariant(qlonglong(c.i));
    case SQLITE_FLOAT: return QVariant(c.d);
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(c.bytes, c.size));
    case SQLITE_BLOB: return QVariant(QByteArray(c.bytes, c.size));
    default: return QVariant();
    }
}

// The value as a real, as SQLite reads an integer as a real.
double realOf(const Cell &c)
{
    return c.storage == SQLITE_INTEGER ? double(c.i) : c.d;
}

} // namespace

QVariant FromStorage(sqlite3_stmt *st, int col)
{
    return asStored(CellOf(st, col));
}

// Names a type for a value by its storage class alone; NULL falls in with text.
int DaoTypeOfStorage(int t)
{
    switch (t) {
    case SQLITE_INTEGER: return dbLong;
    case SQLITE_FLOAT: return dbDouble;
    case SQLITE_BLOB: return dbLongBinary;
    default: return dbText;
    }
}

QVariant FromCell(const Cell &c, int type)
{
    const int storage = c.storage;
    if (storage == SQLITE_NULL)
        return QVariant();
    const bool numeric = storage == SQLITE_INTEGER || storage == SQLITE_FLOAT;
    switch (type) {
    case 0: return asStored(c);
    case dbText:
    case dbMemo:
        if (storage == SQLITE_TEXT)
            return asStored(c);
        // A number kept in a text column is handed out as its text, so callers of such a column
        // get a string either way.
        return QVariant(vb::CStr(asStored(c)));
    case dbBoolean:
        if (numeric)
            return QVariant(realOf(c) != 0);
        break;
    case dbByte:
    case dbInteger:
    case dbLong:
        if (storage == SQLITE_INTEGER)
            return QVariant(int(c.i));
        // Rounds halves to even, as ToWhole does on the way in.
        if (storage == SQLITE_FLOAT)
            return QVariant(int(std::nearbyint(c.d)));
        break;
    case dbSingle:
        // Undoes SingleAsDouble: the stored 0.1 becomes the float 0.1f again.
        if (numeric)
            return QVariant(static_cast<float>(realOf(c)));
        break;
    case dbDouble:
    case dbCurrency:
        // Integers are accepted as well because SQLite stores a whole real as an integer in a
        // column of numeric affinity, which a CURRENCY declaration has. A price of 5.0 may come
        // back as integer 5.
        if (numeric)
            return QVariant(realOf(c));
        break;
    case dbDate:
        // A date without a time may likewise be stored as an integer: 2 reads as 1 January 1900.
        if (numeric)
            return QVariant::fromValue(vb::Date(realOf(c)));
        break;
    default:
        break;
    }
    // Stored in another class (written by another tool): give it as it is.
    return asStored(c);
}

QVariant FromColumn(sqlite3_stmt *st, int col, int type)
{
    return FromCell(CellOf(st, col), type);
}

// i counts from 1, as SQLite numbers its parameters. The QVariant's own type decides the storage
// class; the column's type plays no part here.
void Bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, i);
        return;
    }
    if (v.userType() == qMetaTypeId<vb::Date>()) {
        sqlite3_bind_double(st, i, v.value<vb::Date>().serial());
        return;
    }
    switch (v.typeId()) {
    // The same -1 that ToColumn stores, so a bound True matches the rows of a yes/no column.
    case QMetaType::Bool: sqlite3_bind_int64(st, i, v.toBool() ? -1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::ULongLong: sqlite3_bind_int64(st, i, static_cast<sqlite3_int64>(v.toULongLong())); return;
    // Takes the same decimal route as a dbSingle column, so a float parameter equals the value
    // stored from that float.
    case QMetaType::Float: sqlite3_bind_double(st, i, SingleAsDouble(v.toFloat())); return;
    case QMetaType::Double: sqlite3_bind_double(st, i, v.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the local array is gone before the
        // statement runs.
        sqlite3_bind_blob(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        // A date alone is a whole number of days, the serial of its midnight.
        sqlite3_bind_double(st, i, SerialFromYmd(d.year(), d.month(), d.day()));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QDate d = dt.date();
        const QTime t = dt.time();
        sqlite3_bind_double(st, i, SerialFromYmd(d.year(), d.month(), d.day())
                                       + (t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0);
        return;
    }
    default: {
        // Types not listed above are bound as their string form, which is empty for a type that Qt
        // cannot turn into text.
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text(st, i, u.constData(), u.size(), SQLITE_TRANSIENT);
        return;
    }
    }
}

} // namespace dao::values
