#pragma once
// Values between Jet's types and SQLite's storage: the DAO type a declared
// column type names, conversion on write as Jet converts, and the serial day
// numbers of dates.
#include "platform/vb/vb.h"

#include <QString>
#include <QVariant>

struct sqlite3_stmt;
struct sqlite3_value;

namespace dao::values {

// The DAO type code a declared column type names ("TEXT(50)" -> dbText, size 50).
int DaoTypeFromDecl(const QString &decl, int *size = nullptr);
// The size DAO reports for a type (text: its declared size).
int DaoTypeSize(int type, int declaredSize);

// A value made ready for a column of the given type, as Jet converts on
// write: locale number texts, date texts, single precision kept as the double
// of its shortest decimal text. Raises dao::Error 3421 (no conversion),
// 3349 (out of range), 3163 (text longer than the column).
QVariant ToColumn(const QVariant &v, int daoType, int size, const QString &fieldName);
// A stored value as SQLite gives it: its storage class and its number or bytes.
struct Cell
{
    int storage = 5;            // SQLITE_INTEGER, _FLOAT, _TEXT, _BLOB or _NULL (5)
    long long i = 0;            // integer
    double d = 0;               // real
    const char *bytes = nullptr;   // text (UTF-8) or blob
    int size = 0;
};
// The current row's column as stored; the bytes live until the statement moves.
Cell CellOf(sqlite3_stmt *st, int col);
// A stored value read back as the column's type (null stays null); with no
// type (0), as stored.
QVariant FromCell(const Cell &c, int daoType);
// A stored value read back as the column's type (null stays null).
QVariant FromColumn(sqlite3_stmt *st, int col, int daoType);
// A value whose column has no declared type, by its storage class.
QVariant FromStorage(sqlite3_stmt *st, int col);
// The DAO type of a computed column's value, by its storage class.
int DaoTypeOfStorage(int sqliteType);

// Binds a value to a parameter (1-based).
void Bind(sqlite3_stmt *st, int index, const QVariant &v);

// Dates as serial day numbers, with no time zone.
bool ValidYmd(int y, int m, int d);
double SerialFromYmd(int y, int m, int d);
void SplitSerial(double serial, int &y, int &m, int &d, int &h, int &n, int &s);
vb::Date DateFromText(const QString &text);       // the locale's date and time texts; 13 otherwise
double NowSerial();

double ToDouble(const QVariant &v);               // numbers, Booleans, locale texts; 13 otherwise
float ToSingle(const QVariant &v);                // as ToDouble, in single range (6)
double SingleAsDouble(float f);                   // the double of the float's shortest decimal text
long long ToWhole(const QVariant &v, long long lo, long long hi);   // halves to even; 6 out of range
double Val(const QString &text);
QString NumberText(const QVariant &v);            // numbers as the runtime prints them

} // namespace dao::values
