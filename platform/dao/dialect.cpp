/*
 * Turns SQL in the Jet dialect into SQL that SQLite accepts, and takes SELECT statements apart for
 * the code that runs them. Tokenize cuts the text into tokens and already converts literals and
 * quoted names; TranslateTokens rewrites keywords, functions, TOP and quantified comparisons on
 * that list, and Join glues the token texts together again. LiftComparedLiterals and AnalyzeSelect
 * work on such a token list too, the first by changing it, the second by reading it. Text that
 * cannot be read ends in an Error, not in a partial result.
 */
#include "platform/dao/dialect.h"

#include "platform/dao/dao.h"
#include "platform/dao/values.h"

#include <QHash>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>

namespace dao::dialect {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // The dollar sign belongs to a word, so LEFT$ arrives as one token and can be found in
    // renames.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

[[noreturn]] void syntax(const QString &what)
{
    throw Error(errSyntax, what);
}

// Doubles the apostrophes inside, so it's becomes 'it''s'.
QString sqlString(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// A Jet date literal's content: m/d/y with an optional time, y-m-d, or a time alone.
double parseDateLiteral(const QString &content)
{
    static const QRegularExpression us(
        QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{1,4})(?:\\s+(.*))?$"));
    static const QRegularExpression iso(
        QStringLiteral("^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:\\s+(.*))?$"));
    static const QRegularExpression time(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?\\s*$"));
    int y = 1899, m = 12, d = 30;
    QString rest;
    bool hasDate = false;
    auto mi = iso.match(content);
    // The two date patterns cannot both match: one wants four digits before the first separator,
    // the other one or two. #3/4/2020# is read month first, as 4 March.
    auto mu = us.match(content);
    if (mi.hasMatch()) {
        y = mi.captured(1).toInt();
        m = mi.captured(2).toInt();
        d = mi.captured(3).toInt();
        rest = mi.captured(4);
        hasDate = true;
    } else if (mu.hasMatch()) {
        m = mu.captured(1).toInt();
        d = mu.captured(2).toInt();
        y = mu.captured(3).toInt();
        // 29 becomes 2029 and 30 becomes 1930; a year written with more than two digits stands as
        // it is.
        if (mu.captured(3).size() <= 2)
            y += y < 30 ? 2000 : 1900;
        rest = mu.captured(4);
        hasDate = true;
    } else {
        // Without a date the whole content must be a time, and serial stays 0 as its day part.
        rest = content;
    }
    double serial = 0;
    if (hasDate) {
        if (!values::ValidYmd(y, m, d))
            syntax(QLatin1Char('#') + content + QLatin1Char('#'));
        serial = values::SerialFromYmd(y, m, d);
    }
    if (!rest.trimmed().isEmpty()) {
        auto mt = time.match(rest);
        if (!mt.hasMatch())
            syntax(QLatin1Char('#') + content + QLatin1Char('#'));
        int h = mt.captured(1).toInt(), n = mt.captured(2).toInt(), s = mt.captured(3).toInt();
        const QString ap = mt.captured(4).toUpper();
        // 12 PM stays 12 and 12 AM becomes 0. 6:30 PM becomes hour 18, which gives (18 * 3600 + 30
        // * 60) / 86400, about 0.7708.
        if (ap == QLatin1String("PM") && h < 12)
            h += 12;
        if (ap == QLatin1String("AM") && h == 12)
            h = 0;
        if (h > 23 || n > 59 || s > 59)
            syntax(QLatin1Char('#') + content + QLatin1Char('#'));
        const double frac = (h * 3600 + n * 60 + s) / 86400.0;
        // The time counts away from zero on both sides: day -2 at 6:00 is -2.25, not -1.75.
        serial = serial < 0 ? serial - frac : serial + frac;
    } else if (!hasDate) {
        syntax(QLatin1Char('#') + content + QLatin1Char('#'));
    }
    return serial;
}

QString numberText(double v)
{
    // 17 significant digits bring a double back unchanged. The .0 added to a whole value makes
    // SQLite read it as REAL: 43894 would be an integer, and dividing it by another integer would
    // drop the fraction.
    QString t = QString::number(v, 'g', 17);
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
        t += QLatin1String(".0");
    return t;
}

// Jet function names that SQLite knows under another name (or cannot parse).
const QHash<QString, QString> &renames()
{
    // Keys are upper case because they are looked up by Token::upper. The vx_ names are not built
    // into SQLite, so the connection needs them registered before translated SQL is prepared. A
    // function missing here goes to SQLite under its own name.
    static const QHash<QString, QString> map = {
        {QStringLiteral("LEFT"), QStringLiteral("vx_left")},
        {QStringLiteral("LEFT$"), QStringLiteral("vx_left")},
        {QStringLiteral("RIGHT"), QStringLiteral("vx_right")},
        {QStringLiteral("RIGHT$"), QStringLiteral("vx_right")},
        {QStringLiteral("MID"), QStringLiteral("substr")},
        {QStringLiteral("MID$"), QStringLiteral("substr")},
        {QStringLiteral("UCASE"), QStringLiteral("upper")},
        {QStringLiteral("UCASE$"), QStringLiteral("upper")},
        {QStringLiteral("LCASE"), QStringLiteral("lower")},
        {QStringLiteral("LCASE$"), QStringLiteral("lower")},
        {QStringLiteral("LEN"), QStringLiteral("length")},
        {QStringLiteral("TRIM$"), QStringLiteral("trim")},
        {QStringLiteral("LTRIM$"), QStringLiteral("ltrim")},
        {QStringLiteral("RTRIM$"), QStringLiteral("rtrim")},
        {QStringLiteral("NOW"), QStringLiteral("vx_now")},
        {QStringLiteral("INT"), QStringLiteral("vx_int")},
        {QStringLiteral("FIX"), QStringLiteral("vx_fix")},
        {QStringLiteral("VAL"), QStringLiteral("vx_val")},
        {QStringLiteral("NZ"), QStringLiteral("vx_nz")},
        {QStringLiteral("CSTR"), QStringLiteral("vx_cstr")},
        {QStringLiteral("STR"), QStringLiteral("vx_cstr")},
        {QStringLiteral("STR$"), QStringLiteral("vx_cstr")},
    };
    return map;
}

bool isComparison(const Token &t)
{
    if (t.kind != Token::Punct)
        return false;
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                    QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="),
                                    QStringLiteral("!=")};
    return ops.contains(t.text);
}

size_t nextSolid(const std::vector<Token> &t, size_t i)
{
    // Gives t.size() when nothing but spaces is left, so callers check the result before they
    // index with it.
    while (i < t.size() && t[i].kind == Token::Space)
        ++i;
    return i;
}

size_t prevSolid(const std::vector<Token> &t, size_t i)
{
    // index of the last non-space token before i, or size_t(-1)
    while (i > 0) {
        --i;
        if (t[i].kind != Token::Space)
            return i;
    }
    return size_t(-1);
}

// Index of the ")" matching the "(" at open.
size_t matchParen(const std::vector<Token> &t, size_t open)
{
    // Parentheses inside a string literal are part of its String token and do not count. Without a
    // match the call ends in an Error, so a returned index is valid.
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != Token::Punct)
            continue;
        if (t[i].text == QLatin1String("("))
            ++depth;
        else if (t[i].text == QLatin1String(")") && --depth == 0)
            return i;
    }
    syntax(QStringLiteral("("));
}

Token punct(const QString &s) { return Token{Token::Punct, s, QString()}; }

// "x op ALL (SELECT e ...)" becomes a comparison with the least or greatest
// value of the subquery (an empty subquery satisfies ALL and fails ANY).
void rewriteQuantified(std::vector<Token> &t)
{
    // An outer quantifier is met before those in its subquery. The loop then goes on through the
    // inserted tokens, so nested ones are rewritten as well.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Word)
            continue;
        const QString &w = t[i].upper;
        if (w != QLatin1String("ALL") && w != QLatin1String("ANY") && w != QLatin1String("SOME"))
            continue;
        const size_t op = prevSolid(t, i);
        const size_t open = nextSolid(t, i + 1);
        // SELECT ALL and UNION ALL have no comparison in front of them and so stay unchanged.
        if (op == size_t(-1) || !isComparison(t[op]) || open >= t.size() || t[open].text != QLatin1String("("))
            continue;
        const size_t close = matchParen(t, open);
        const bool all = w == QLatin1String("ALL");
        const QString o = t[op].text;
        std::vector<Token> sub(t.begin() + open + 1, t.begin() + close);
        if ((o == QLatin1String("=") && !all) || ((o == QLatin1String("<>") || o == QLatin1String("!=")) && all)) {
            // = ANY is IN, <> ALL is NOT IN
            std::vector<Token> repl;
            if (o != QLatin1String("="))
                repl.push_back(Token{Token::Word, QStringLiteral("NOT"), QStringLiteral("NOT")});
            repl.push_back(Token{Token::Space, QStringLiteral(" "), QString()});
            repl.push_back(Token{Token::Word, QStringLiteral("IN"), QStringLiteral("IN")});
            repl.push_back(Token{Token::Space, QStringLiteral(" "), QString()});
            repl.push_back(punct(QStringLiteral("(")));
            repl.insert(repl.end(), sub.begin(), sub.end());
            repl.push_back(punct(QStringLiteral(")")));
            // The operator goes too, as IN takes its place: x = ANY (SELECT y FROM T) becomes x IN
            // (SELECT y FROM T). Setting i back to op lets the loop walk through the inserted
            // tokens.
            t.erase(t.begin() + op, t.begin() + close + 1);
            t.insert(t.begin() + op, repl.begin(), repl.end());
            i = op;
            continue;
        }
        // = ALL and <> ANY depend on more than one extreme value, so neither the least nor the
        // greatest can stand in for the subquery.
        if (o == QLatin1String("=") || o == QLatin1String("<>") || o == QLatin1String("!="))
            syntax(o + QLatin1Char(' ') + w);
        // Name the first item of the subquery's select list.
        size_t s = nextSolid(sub, 0);
        if (s >= sub.size() || sub[s].upper != QLatin1String("SELECT"))
            syntax(w);
        size_t itemStart = nextSolid(sub, s + 1);
        if (itemStart < sub.size() && sub[itemStart].upper == QLatin1String("DISTINCT"))
            itemStart = nextSolid(sub, itemStart + 1);
        size_t itemEnd = itemStart;
        int depth = 0;
        // Counting depth keeps the search out of function calls: in "f(a, b), c FROM T" the first
        // item ends at the comma before c, not at the one after a.
        for (; itemEnd < sub.size(); ++itemEnd) {
            const Token &k = sub[itemEnd];
            if (k.kind == Token::Punct && k.text == QLatin1String("("))
                ++depth;
            else if (k.kind == Token::Punct && k.text == QLatin1String(")"))
                --depth;
            else if (depth == 0 && ((k.kind == Token::Punct && k.text == QLatin1String(","))
                                    || (k.kind == Token::Word && k.upper == QLatin1String("FROM"))))
                break;
        }
        QString col;
        const size_t last = prevSolid(sub, itemEnd);
        const size_t beforeLast = last == size_t(-1) ? size_t(-1) : prevSolid(sub, last);
        if (beforeLast != size_t(-1) && sub[beforeLast].upper == QLatin1String("AS"))
            col = sub[last].text;
        else {
            // The outer min or max needs a column name to refer to, so an item without AS gets
            // this one.
            col = QStringLiteral("vx_quantified");
            sub.insert(sub.begin() + itemEnd, {Token{Token::Space, QStringLiteral(" "), QString()},
                                               Token{Token::Word, QStringLiteral("AS"), QStringLiteral("AS")},
                                               Token{Token::Space, QStringLiteral(" "), QString()},
                                               Token{Token::Ident, col, col},
                                               Token{Token::Space, QStringLiteral(" "), QString()}});
        }
        const bool less = o.startsWith(QLatin1Char('<'));
        // ALL with < or <=: compare with the least; ANY with <: with the greatest.
        const bool useMin = all ? less : !less;
        // Empty subquery: ALL holds, ANY fails.
        const bool fallbackHigh = all ? less : !less;
        // Apart from blanks, x > ALL (SELECT y FROM T) comes out as x > coalesce((SELECT
        // max(vx_quantified) FROM (SELECT y AS vx_quantified FROM T)), -9e999).
        QString head = QStringLiteral("coalesce((SELECT %1(%2) FROM (")
                           .arg(useMin ? QStringLiteral("min") : QStringLiteral("max"), col);
        // min and max over no rows give NULL, which coalesce replaces. 9e999 is beyond the range
        // of a double and becomes infinity: x < ALL of nothing turns into x < 9e999 and holds, x <
        // ANY of nothing into x < -9e999 and fails.
        QString tail = QStringLiteral(")), %1)").arg(fallbackHigh ? QStringLiteral("9e999") : QStringLiteral("-9e999"));
        std::vector<Token> repl;
        repl.push_back(Token{Token::Punct, head, QString()});
        repl.insert(repl.end(), sub.begin(), sub.end());
        repl.push_back(Token{Token::Punct, tail, QString()});
        // Erasing starts at the quantifier, so the left operand and its operator stay in place.
        t.erase(t.begin() + i, t.begin() + close + 1);
        t.insert(t.begin() + i, repl.begin(), repl.end());
    }
}

} // namespace

// Keeps a name with blanks, quotes or a keyword's spelling one identifier: a"b becomes "a""b".
QString QuoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// What upper holds depends on the kind: the upper-cased spelling for a Word, the plain unquoted
// content for a String or Ident, nothing for the rest. Later steps recognise keywords by upper and
// emit text, so both must be kept right when a token is replaced.
std::vector<Token> Tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace())
                ++j;
            out.push_back({Token::Space, s.mid(i, j - i), QString()});
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote inside the literal stands for one, so 'it''s' gives v =
                    // it's. Both quote styles come out single-quoted, because double quotes mark
                    // an identifier in SQLite.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += s[j++];
            }
            if (!closed)
                syntax(s.mid(i));
            out.push_back({Token::String, sqlString(v), v});
            i = j;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            // These quotes have no escape: the first closing mark ends the name.
            const int j = s.indexOf(close, i + 1);
            if (j < 0)
                syntax(s.mid(i));
            const QString name = s.mid(i + 1, j - i - 1);
            out.push_back({Token::Ident, QuoteIdent(name), name});
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const int j = s.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0)
                syntax(s.mid(i));
            // The date becomes its serial number, so later steps see an ordinary Number token.
            out.push_back({Token::Number, numberText(parseDateLiteral(s.mid(i + 1, j - i - 1))), QString()});
            i = j + 1;
        } else if (c == QLatin1Char('?')) {
            out.push_back({Token::Param, QStringLiteral("?"), QString()});
            ++i;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                // The e counts as an exponent only with a digit behind it or its sign: 2e5 is one
                // number, while 2ex is the number 2 and the word ex.
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            out.push_back({Token::Number, s.mid(i, j - i), QString()});
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            const QString w = s.mid(i, j - i);
            out.push_back({Token::Word, w, w.toUpper()});
            i = j;
        } else {
            QString p(c);
            if (i + 1 < n) {
                // Two-character operators stay whole. Split up, <= would leave just = in front of
                // a quantifier, and rewriteQuantified would pick the wrong comparison.
                const QString two = s.mid(i, 2);
                if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                    || two == QLatin1String("!=") || two == QLatin1String("||"))
                    p = two;
            }
            out.push_back({Token::Punct, p, QString()});
            i += p.size();
        }
    }
    return out;
}

// to is exclusive and may lie past the end. A from at or past the end gives an empty string, which
// AnalyzeSelect uses when no clause follows FROM.
QString Join(const std::vector<Token> &t, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < t.size() && i < to; ++i)
        out += t[i].text;
    return out;
}

std::vector<Token> TranslateTokens(const QString &jet)
{
    std::vector<Token> t = Tokenize(jet);
    // Trailing semicolons and blanks.
    while (!t.empty() && (t.back().kind == Token::Space || (t.back().kind == Token::Punct && t.back().text == QLatin1String(";"))))
        t.pop_back();
    const size_t first = nextSolid(t, 0);
    const bool ddl = first < t.size()
                     && (t[first].upper == QLatin1String("CREATE") || t[first].upper == QLatin1String("ALTER"));
    // One statement a call: text after a ";" is refused, never run or dropped.
    // (A definition may hold a body of its own statements.)
    if (!ddl)
        for (const Token &k : t)
            if (k.kind == Token::Punct && k.text == QLatin1String(";"))
                throw Error(errTextAfterStatement);
    QString limit;
    int depth = 0;
    // The loop changes tokens but adds and removes none, so indices from nextSolid and prevSolid
    // stay good. String and Ident tokens are passed over, which leaves a literal 'True' or a
    // column written [Top] untouched.
    for (size_t i = 0; i < t.size(); ++i) {
        Token &k = t[i];
        // & joins strings in Jet, where SQLite wants ||, and the ! between an object and its
        // member becomes a dot.
        if (k.kind == Token::Punct) {
            if (k.text == QLatin1String("("))
                ++depth;
            else if (k.text == QLatin1String(")"))
                --depth;
            else if (k.text == QLatin1String("&"))
                k.text = QStringLiteral("||");
            else if (k.text == QLatin1String("!"))
                k.text = QStringLiteral(".");
            continue;
        }
        if (k.kind != Token::Word)
            continue;
        // Jet's True is -1 while SQLite's own TRUE is 1, so a comparison with a stored -1 needs
        // the number spelled out.
        if (k.upper == QLatin1String("TRUE")) {
            k = Token{Token::Number, QStringLiteral("-1"), QString()};
        } else if (k.upper == QLatin1String("FALSE")) {
            k = Token{Token::Number, QStringLiteral("0"), QString()};
        } else if (k.upper == QLatin1String("MOD")) {
            k = punct(QStringLiteral("%"));
        } else if (k.upper == QLatin1String("DISTINCTROW")) {
            // Emptied, not erased, to keep the indices steady; SQLite does not know this word.
            k.text.clear();
        } else if (ddl && k.upper == QLatin1String("MEMO")) {
            // A memo keeps text affinity, so "007" stays "007".
            const size_t nx = nextSolid(t, i + 1);
            // A type that already reads MEMO TEXT is left alone, so TEXT is not doubled.
            if (nx >= t.size() || t[nx].upper != QLatin1String("TEXT"))
                k.text = QStringLiteral("MEMO TEXT");
        } else if (k.upper == QLatin1String("TOP") && depth == 0) {
            // SELECT TOP 5 a FROM T becomes SELECT a FROM T LIMIT 5. TOP counts as the keyword
            // only right after SELECT or DISTINCT and before a number, so a column named Top stays
            // a name.
            const size_t p = prevSolid(t, i);
            const size_t num = nextSolid(t, i + 1);
            if (p != size_t(-1) && (t[p].upper == QLatin1String("SELECT") || t[p].upper == QLatin1String("DISTINCT"))
                && num < t.size() && t[num].kind == Token::Number) {
                limit = t[num].text;
                k.text.clear();
                t[num].text.clear();
            }
        } else {
            const size_t nx = nextSolid(t, i + 1);
            // Only a following parenthesis makes the word a function: LEFT JOIN keeps its LEFT,
            // while Left(a, 2) becomes vx_left(a, 2). upper keeps the Jet name.
            if (nx < t.size() && t[nx].kind == Token::Punct && t[nx].text == QLatin1String("(")) {
                auto it = renames().constFind(k.upper);
                if (it != renames().constEnd())
                    k.text = it.value();
            }
        }
    }
    // This inserts and erases tokens, so it has to wait until the loop above is done with its
    // indices.
    rewriteQuantified(t);
    // SQLite takes LIMIT at the end of the statement, after ORDER BY, so the number saved from TOP
    // is added last.
    if (!limit.isEmpty()) {
        t.push_back(Token{Token::Space, QStringLiteral(" "), QString()});
        t.push_back(Token{Token::Word, QStringLiteral("LIMIT"), QStringLiteral("LIMIT")});
        t.push_back(Token{Token::Space, QStringLiteral(" "), QString()});
        t.push_back(Token{Token::Number, limit, QString()});
    }
    return t;
}

QString Translate(const QString &jet)
{
    return Join(TranslateTokens(jet));
}

QString SourceName(const QString &source)
{
    // Tells a table name from SQL text: both My Table and [My Table] give My Table. An empty
    // result means SQL, or that nothing but blanks came in.
    QString s = source.trimmed();
    // The first ] must also be the last character; otherwise the brackets do not enclose the whole
    // text.
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.indexOf(QLatin1Char(']')) == s.size() - 1)
        return s.mid(1, s.size() - 2);
    const QString up = s.left(7).toUpper();
    if (up.startsWith(QLatin1String("SELECT")) || up.startsWith(QLatin1String("WITH ")) || up.startsWith(QLatin1String("(")))
        return QString();
    // A plain name: letters, digits, blanks, accents and the odd symbol, no SQL punctuation.
    for (QChar c : s)
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('\'') || c == QLatin1Char('"')
            || c == QLatin1Char(';') || c == QLatin1Char(','))
            return QString();
    return s;
}

// Replaces string literals that follow a comparison with numbered parameters and returns their
// values in order. Queries that differ just in such a value then share one SQL text, which lets
// statements kept by their text be reused. The caller has to bind the n-th value to ?n.
QStringList LiftComparedLiterals(std::vector<Token> &t)
{
    // Parameters already in the query would share their numbering with the new ones, so such a
    // query stays as it is.
    for (const Token &k : t)
        if (k.kind == Token::Param)
            return {};
    QStringList values;
    int depth = 0;
    bool afterFrom = false;
    for (size_t i = 0; i < t.size(); ++i) {
        Token &k = t[i];
        if (k.kind == Token::Punct) {
            if (k.text == QLatin1String("("))
                ++depth;
            else if (k.text == QLatin1String(")"))
                --depth;
            continue;
        }
        // Literals within parentheses stay in the text, and so do those of the select list, which
        // stand before FROM.
        if (depth != 0)
            continue;
        if (k.kind == Token::Word && k.upper == QLatin1String("FROM")) {
            afterFrom = true;
            continue;
        }
        if (!afterFrom || k.kind != Token::String)
            continue;
        const size_t p = prevSolid(t, i);
        if (p == size_t(-1) || t[p].kind != Token::Punct)
            continue;
        const QString &op = t[p].text;
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("!=")
            || op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=")
            || op == QLatin1String(">=")) {
            // The value is read from upper before the token is replaced, and the list size after
            // the push numbers from 1: n = 'x' AND m <> 'y' becomes n = ?1 AND m <> ?2 with the
            // values x and y.
            values << k.upper;
            k = Token{Token::Param, QStringLiteral("?%1").arg(values.size()), QString()};
        }
    }
    return values;
}

// Splits a SELECT at its top level and decides whether it reads one table row by row. For SELECT a
// FROM T AS x WHERE a = 1 the projection is a, whereAndAfter is WHERE a = 1, table is T, tableRef
// is x and simple is true. fromClause runs from FROM to the end, so it holds the WHERE text as
// well.
SelectShape AnalyzeSelect(const std::vector<Token> &t)
{
    SelectShape shape;
    size_t i = nextSolid(t, 0);
    if (i >= t.size() || t[i].upper != QLatin1String("SELECT"))
        return shape;
    shape.isSelect = true;
    const size_t projStart = i + 1;
    bool distinct = false;
    {
        // DISTINCT folds rows together, so a result row may no longer stand for one table row. The
        // word itself stays in the projection text.
        const size_t nx = nextSolid(t, projStart);
        if (nx < t.size() && (t[nx].upper == QLatin1String("DISTINCT") || t[nx].upper == QLatin1String("ALL")))
            distinct = t[nx].upper == QLatin1String("DISTINCT");
    }
    // Find FROM and the clause keywords at the top level.
    int depth = 0;
    // size_t(-1) means that FROM has not been met; fromEnd == t.size() means that the FROM part is
    // still open. The tests in the loop rely on both.
    size_t from = size_t(-1), fromEnd = t.size();
    bool complex = distinct;
    for (size_t k = projStart; k < t.size(); ++k) {
        const Token &x = t[k];
        // A top-level comma matters only while the FROM part is open, where it separates tables;
        // in the select list or in ORDER BY it does not.
        if (x.kind == Token::Punct) {
            if (x.text == QLatin1String("("))
                ++depth;
            else if (x.text == QLatin1String(")"))
                --depth;
            else if (depth == 0 && from != size_t(-1) && fromEnd == t.size() && x.text == QLatin1String(","))
                complex = true;
            continue;
        }
        if (x.kind != Token::Word)
            continue;
        if (depth == 0) {
            if (x.upper == QLatin1String("FROM") && from == size_t(-1)) {
                from = k;
            } else if (from != size_t(-1)
                       && (x.upper == QLatin1String("WHERE") || x.upper == QLatin1String("ORDER")
                           || x.upper == QLatin1String("GROUP") || x.upper == QLatin1String("HAVING")
                           || x.upper == QLatin1String("LIMIT") || x.upper == QLatin1String("UNION")
                           || x.upper == QLatin1String("EXCEPT") || x.upper == QLatin1String("INTERSECT"))) {
                // The first clause word closes the FROM part, and later ones must not move its
                // end.
                if (fromEnd == t.size())
                    fromEnd = k;
                // Grouping and set operations yield rows that need not match a single table row,
                // whereas WHERE, ORDER BY and LIMIT just pick and sort them.
                if (x.upper != QLatin1String("WHERE") && x.upper != QLatin1String("ORDER")
                    && x.upper != QLatin1String("LIMIT"))
                    complex = true;
            } else if (from != size_t(-1) && fromEnd == t.size()
                       && (x.upper == QLatin1String("JOIN") || x.upper == QLatin1String("INNER")
                           || x.upper == QLatin1String("LEFT") || x.upper == QLatin1String("RIGHT")
                           || x.upper == QLatin1String("OUTER") || x.upper == QLatin1String("CROSS")
                           || x.upper == QLatin1String("NATURAL") || x.upper == QLatin1String("ON"))) {
                // Join words count only inside the FROM part, so Left( in a WHERE is not taken for
                // a join.
                complex = true;
            }
        }
        if (from == size_t(-1)) {
            static const QStringList aggregates = {
                QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
                QStringLiteral("MAX"), QStringLiteral("TOTAL"), QStringLiteral("GROUP_CONCAT")};
            const size_t nx = nextSolid(t, k + 1);
            // The parenthesis tells the function from a column called Count. Depth is not checked,
            // so an aggregate within a larger expression such as (SUM(a) + 1) is found too.
            if (aggregates.contains(x.upper) && nx < t.size() && t[nx].text == QLatin1String("("))
                complex = true;
        }
    }
    // A query such as SELECT 1 has no table: isSelect is set and the other parts keep their
    // defaults.
    if (from == size_t(-1))
        return shape;
    shape.projection = Join(t, projStart, from).trimmed();
    shape.fromClause = Join(t, from);
    shape.whereAndAfter = Join(t, fromEnd).trimmed();
    // The FROM part: one name with an optional alias.
    std::vector<const Token *> src;
    for (size_t k = from + 1; k < fromEnd; ++k)
        if (t[k].kind != Token::Space)
            src.push_back(&t[k]);
    auto isName = [](const Token *x) { return x->kind == Token::Ident || x->kind == Token::Word; };
    // A FROM part that opens with a parenthesis, such as a subquery, has no table name to offer.
    if (src.empty() || !isName(src[0]))
        complex = true;
    else {
        // An Ident has its plain name in upper and the quoted one in text, while a Word has its
        // own spelling in text. Taking the wrong one would quote a name twice or change its case.
        shape.table = src[0]->kind == Token::Ident ? src[0]->upper : src[0]->text;
        shape.tableRef = QuoteIdent(shape.table);
        // T x and T AS x both give x. The alias comes from text, so a bracketed one is already
        // quoted; a longer FROM part makes the query complex.
        if (src.size() == 2 && isName(src[1]))
            shape.tableRef = src[1]->text;
        else if (src.size() == 3 && src[1]->upper == QLatin1String("AS") && isName(src[2]))
            shape.tableRef = src[2]->text;
        else if (src.size() != 1)
            complex = true;
    }
    shape.simple = !complex;
    return shape;
}

} // namespace dao::dialect
