/*
 * Supplies the functions and the LIKE operator that translated Jet SQL calls inside SQLite.
 * RegisterFunctions installs the callbacks on a connection; SQLite then calls them with its own
 * values, which argValue, serialArg or the sqlite3_value readers unpack before the conversions in
 * dao::values do the arithmetic. Dates travel as serial day numbers and truth values from cbool as
 * -1 or 0. Related functions share one callback and are told apart by a small tag stored as SQLite
 * user data. Callbacks wrapped in guarded report exceptions as SQL errors, while JetLike is a
 * plain matcher that can also be called without a database.
 */
#include "platform/dao/dialect.h"

#include "platform/dao/dao.h"
#include "platform/dao/values.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>

namespace dao::dialect {

// ---- Jet's LIKE ----------------------------------------------------------------

namespace {

// Tests one character against the class starting at pi. The caller must have found a closing
// bracket first, since running off the end still sets pi past it. Both sides are case folded, so
// [a-c] accepts B.
bool classMatch(const QString &p, int &pi, QChar c)
{
    // p[pi] == '['; on return pi is past the closing ']'
    int j = pi + 1;
    bool negate = false;
    if (j < p.size() && p[j] == QLatin1Char('!')) {
        negate = true;
        ++j;
    }
    bool hit = false;
    const QChar fc = c.toCaseFolded();
    // A closing bracket standing first is a member and does not end the class: []a] matches ] or
    // a.
    bool firstChar = true;
    while (j < p.size() && (p[j] != QLatin1Char(']') || firstChar)) {
        firstChar = false;
        QChar a = p[j].toCaseFolded();
        // A hyphen makes a range only when a character other than the closing bracket follows it.
        // In [a-] both a and the hyphen are therefore single members.
        if (j + 2 < p.size() && p[j + 1] == QLatin1Char('-') && p[j + 2] != QLatin1Char(']')) {
            QChar b = p[j + 2].toCaseFolded();
            if (fc >= a && fc <= b)
                hit = true;
            j += 3;
        } else {
            if (fc == a)
                hit = true;
            ++j;
        }
    }
    pi = j + 1;
    return hit != negate;
}

} // namespace

// Walks text and pattern together and, on a mismatch, goes back to the most recent star only; an
// earlier star never needs another try, because the later one can absorb any further text. An
// empty text matches an empty pattern or one made only of stars.
bool JetLike(const QString &text, const QString &p)
{
    int ti = 0, pi = 0;
    int starP = -1, starT = -1;
    while (ti < text.size()) {
        if (pi < p.size()) {
            const QChar pc = p[pi];
            if (pc == QLatin1Char('*')) {
                // Records the pattern position after the star and the text position where its run
                // begins. The star first matches nothing and grows only when the rest fails.
                starP = ++pi;
                starT = ti;
                continue;
            }
            bool ok = false;
            int next = pi + 1;
            if (pc == QLatin1Char('?'))
                ok = true;
            else if (pc == QLatin1Char('#'))
                ok = text[ti].isDigit();
            else if (pc == QLatin1Char('[') && p.indexOf(QLatin1Char(']'), pi + 2) > 0) {
                // Reached only when a closing bracket lies at least two places on; otherwise [ is
                // compared as an ordinary character. The copy q keeps pi on the class if the match
                // fails.
                int q = pi;
                ok = classMatch(p, q, text[ti]);
                next = q;
            } else
                ok = pc.toCaseFolded() == text[ti].toCaseFolded();
            if (ok) {
                pi = next;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // Gives the star one more character and retries what follows it. With *ab on aab, the
        // first try fails at the second a, so starT becomes 1 and ab then matches the remaining
        // text.
        pi = starP;
        ti = ++starT;
    }
    // The text is used up, so leftover stars match nothing; anything else left in the pattern
    // means failure.
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

// ---- Functions ------------------------------------------------------------------

namespace {

// Copies text and blob bytes, so the variant stays valid after SQLite releases its value. NULL
// becomes an invalid variant, which resultValue turns back into NULL.
QVariant argValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                          sqlite3_value_bytes(v)));
    case SQLITE_BLOB: return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void resultValue(sqlite3_context *ctx, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, v.toBool() ? -1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_result_double(ctx, v.toDouble());
        return;
    default:
        break;
    }
    // Dates must be caught before the text fallback below, or they would come back as formatted
    // text instead of a serial that SQL can compare and add to.
    if (v.canConvert<vb::Date>() && v.userType() == qMetaTypeId<vb::Date>()) {
        sqlite3_result_double(ctx, v.value<vb::Date>().serial());
        return;
    }
    const QByteArray u = v.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because u is destroyed on return.
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

// Runs f and turns a runtime error into an SQL error carrying its number.
template <typename F>
void guarded(sqlite3_context *ctx, F f)
{
    // An exception must not unwind through SQLite's C code. The message has the form
    // vx:number:description, so the error number survives the trip through an SQL error.
    try {
        f();
    } catch (const vb::Error &e) {
        const QByteArray m = (QStringLiteral("vx:%1:").arg(e.Number()) + e.Description()).toUtf8();
        sqlite3_result_error(ctx, m.constData(), m.size());
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// The serial of a date argument: numbers as they are, text through the date conversion.
bool serialArg(sqlite3_value *v, double &out)
{
    // Returns false only for NULL and then leaves out unset, so a caller must test the result or
    // rule out NULL beforehand.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    default: out = values::DateFromText(argValue(v).toString()).serial(); return true;
    }
}

// Passed as user data through a pointer cast. pHour is 0 and thus a null pointer, which is
// harmless because the pointer is only cast back and never dereferenced.
enum Part { pHour, pMinute, pSecond, pYear, pMonth, pDay, pWeekday };

void datePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Part part = static_cast<Part>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    guarded(ctx, [&] {
        double s;
        if (!serialArg(argv[0], s)) {
            sqlite3_result_null(ctx);
            return;
        }
        int y, m, d, h, n, sec;
        values::SplitSerial(s, y, m, d, h, n, sec);
        int r = 0;
        switch (part) {
        case pHour: r = h; break;
        case pMinute: r = n; break;
        case pSecond: r = sec; break;
        case pYear: r = y; break;
        case pMonth: r = m; break;
        case pDay: r = d; break;
        case pWeekday: {
            const long long day = static_cast<long long>(std::floor(s));
            // Numbers Sunday as 1. Day 0 gives (0+7+6)%7+1 = 7 and day 1 gives 1. The added 7
            // keeps the sum positive for days before the epoch, where % yields a negative
            // remainder: day -1 gives 6, a Friday.
            r = int(((day % 7) + 7 + 6) % 7) + 1;   // 30/12/1899 was a Saturday (7)
            break;
        }
        }
        sqlite3_result_int(ctx, r);
    });
}

enum Conv { cDbl, cSng, cInt, cLng, cBool, cDate };

// A number read from text: in the user's locale first, as Jet reads text; a
// number the stored views wrote as text ("11,22", or "11.22": digits, one
// separator, at most two decimals, no grouping) reads in every locale.
double textNumber(const QVariant &v)
{
    try {
        return values::ToDouble(v);
    } catch (const vb::Error &) {
        static const QRegularExpression plain(QStringLiteral("^\\s*([-+]?[0-9]+)(?:[.,]([0-9]{1,2}))?\\s*$"));
        const QRegularExpressionMatch m = plain.match(v.toString());
        if (m.hasMatch())
            return (m.captured(1) + QLatin1Char('.') + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)))
                .toDouble();
        // Rethrows the first conversion's error, so guarded reports that error's own number.
        throw;
    }
}

void convert(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Conv c = static_cast<Conv>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const QVariant v = argValue(argv[0]);
        // Only cdbl and csng use textNumber for text; the whole-number and boolean cases pass the
        // value straight to dao::values.
        const bool text = sqlite3_value_type(argv[0]) == SQLITE_TEXT;
        switch (c) {
        case cDbl: sqlite3_result_double(ctx, text ? textNumber(v) : values::ToDouble(v)); break;
        case cSng: {
            const double d = text ? textNumber(v) : values::ToDouble(v);
            // SQLite stores reals as doubles only, so the value is narrowed to single precision
            // and widened again before it is returned.
            sqlite3_result_double(ctx, values::SingleAsDouble(values::ToSingle(QVariant(d))));
            break;
        }
        case cInt: sqlite3_result_int64(ctx, values::ToWhole(v, -32768, 32767)); break;
        case cLng: sqlite3_result_int64(ctx, values::ToWhole(v, INT32_MIN, INT32_MAX)); break;
        case cBool: sqlite3_result_int64(ctx, values::ToDouble(v) != 0 ? -1 : 0); break;
        case cDate: {
            double s;
            // The result can be ignored here because NULL was answered above, so s is always set.
            serialArg(argv[0], s);
            sqlite3_result_double(ctx, s);
            break;
        }
        }
    });
}

// NULL and text that is not a number count as false. SQLite evaluates both branches before the
// call, so an error in the branch not chosen still fails the statement. The chosen value is passed
// on with its type unchanged.
void fnIif(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    bool cond = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: cond = false; break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: cond = sqlite3_value_double(argv[0]) != 0; break;
    default: {
        bool ok = false;
        const double d = argValue(argv[0]).toString().toDouble(&ok);
        cond = ok && d != 0;
        break;
    }
    }
    sqlite3_result_value(ctx, argv[cond ? 1 : 2]);
}

// Registered for one and two arguments; with one, NULL becomes the number 0 even where the column
// holds text.
void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

void fnIntFix(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool fix = sqlite3_user_data(ctx) != nullptr;
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        const double d = values::ToDouble(argValue(argv[0]));
        // The two differ only below zero: for -2.5 fix gives -2 and int gives -3.
        const double r = fix ? std::trunc(d) : std::floor(d);
        // The limit lies just under 2^63, about 9.22e18, beyond which the cast to a 64-bit integer
        // would be undefined; larger results stay doubles.
        if (std::fabs(r) < 9.2e18)
            sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
        else
            sqlite3_result_double(ctx, r);
    });
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, values::Val(argValue(argv[0]).toString()));
}

void fnCStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        resultValue(ctx, values::NumberText(argValue(argv[0])));
    });
}

void fnLeftRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool right = sqlite3_user_data(ctx) != nullptr;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = argValue(argv[0]).toString();
    // A negative length is clamped to 0 because QString would answer it with the whole string. A
    // NULL length reads as 0 and also gives empty text.
    const int n = std::max(0, sqlite3_value_int(argv[1]));
    resultValue(ctx, right ? s.right(n) : s.left(n));
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, values::NowSerial());
}

// SQLite calls like(pattern, text) for "text LIKE pattern", so the pattern comes first. Only the
// two-argument form is replaced; LIKE with ESCAPE passes three arguments and keeps SQLite's own
// matcher.
void fnLike(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argValue(argv[0]).toString();
    const QString text = argValue(argv[1]).toString();
    sqlite3_result_int(ctx, JetLike(text, pattern) ? 1 : 0);
}

// SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so only functions that
// depend on nothing else may be registered here. No destructor is given, as data is a tag and not
// owned memory.
void reg(sqlite3 *db, const char *name, int nargs, void (*f)(sqlite3_context *, int, sqlite3_value **),
         void *data = nullptr)
{
    sqlite3_create_function_v2(db, name, nargs, SQLITE_UTF8 | SQLITE_DETERMINISTIC, data, f, nullptr, nullptr, nullptr);
}

} // namespace

// SQLite keeps functions per connection, so this has to run on each one before translated
// statements are prepared there.
void RegisterFunctions(sqlite3 *db)
{
    auto tag = [](int v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); };
    reg(db, "hour", 1, datePart, tag(pHour));
    reg(db, "minute", 1, datePart, tag(pMinute));
    reg(db, "second", 1, datePart, tag(pSecond));
    reg(db, "year", 1, datePart, tag(pYear));
    reg(db, "month", 1, datePart, tag(pMonth));
    reg(db, "day", 1, datePart, tag(pDay));
    reg(db, "weekday", 1, datePart, tag(pWeekday));
    reg(db, "cdbl", 1, convert, tag(cDbl));
    reg(db, "csng", 1, convert, tag(cSng));
    reg(db, "cint", 1, convert, tag(cInt));
    reg(db, "clng", 1, convert, tag(cLng));
    reg(db, "cbool", 1, convert, tag(cBool));
    reg(db, "cdate", 1, convert, tag(cDate));
    reg(db, "iif", 3, fnIif);
    reg(db, "vx_nz", 1, fnNz);
    reg(db, "vx_nz", 2, fnNz);
    reg(db, "vx_int", 1, fnIntFix, nullptr);
    reg(db, "vx_fix", 1, fnIntFix, tag(1));
    reg(db, "vx_val", 1, fnVal);
    reg(db, "vx_cstr", 1, fnCStr);
    reg(db, "vx_left", 2, fnLeftRight, nullptr);
    reg(db, "vx_right", 2, fnLeftRight, tag(1));
    // Registered without the deterministic flag, since the clock moves between calls.
    sqlite3_create_function_v2(db, "vx_now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr, nullptr);
    // Jet's LIKE replaces SQLite's on our connections only.
    reg(db, "like", 2, fnLike);
}

} // namespace dao::dialect
