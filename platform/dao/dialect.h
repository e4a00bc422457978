#pragma once
// Jet SQL into SQLite SQL. "text" and 'text' are string literals, [name] and
// `name` identifiers, #mm/dd/yyyy# a date (the serial day number), & string
// concatenation, True/False -1/0, Mod %, TOP n a LIMIT, "x op ALL/ANY (SELECT..)"
// a comparison with the subquery's minimum or maximum, and the Jet functions
// are renamed where SQLite knows another name. Values from outside reach SQL
// only as parameters or through the literal rule above.
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace dao::dialect {

struct Token
{
    enum Kind { Space, Word, Ident, String, Number, Param, Punct } kind;
    QString text;    // as SQLite will read it
    QString upper;   // Word: the word in upper case; Ident: the name unquoted
};

// Translates one statement; a trailing ";" is dropped. Raises dao::Error 3075
// on an unterminated literal or a date literal that is not a date.
QString Translate(const QString &jet);
std::vector<Token> TranslateTokens(const QString &jet);
std::vector<Token> Tokenize(const QString &jet);
QString Join(const std::vector<Token> &tokens, size_t from = 0, size_t to = size_t(-1));

// The shape of a SELECT at its top level, for keyed recordsets.
struct SelectShape
{
    bool isSelect = false;
    bool simple = false;        // one table, no DISTINCT, GROUP BY, HAVING, UNION, aggregates
    QString projection;         // between SELECT and FROM
    QString table;              // the table's name (unquoted)
    QString tableRef;           // how the statement names it (alias or quoted name)
    QString fromClause;         // from FROM to the end (FROM, WHERE, ORDER BY ...)
    QString whereAndAfter;      // WHERE ... ORDER BY ... (may be empty)
};
SelectShape AnalyzeSelect(const std::vector<Token> &translated);

// Turns the text literals that a top-level condition after FROM compares a
// value with ([IDPersonale] = "ROSSI") into numbered parameters, and answers
// their values in order, so that the same query for another value is the
// same statement. Nothing is lifted from a statement that has parameters of
// its own, and no literal that could name a column is touched.
QStringList LiftComparedLiterals(std::vector<Token> &translated);

// Identifier quoting for SQLite: "name" with inner quotes doubled.
QString QuoteIdent(const QString &name);
// A source given as a name: "[Dati Salite]", "Dati Salite" -> Dati Salite;
// empty when source is SQL text.
QString SourceName(const QString &source);

// Registers the Jet functions (hour, minute, second, cdbl, iif, ...) and
// Jet's LIKE on a connection.
void RegisterFunctions(sqlite3 *db);

// Jet's LIKE: * any run, ? one character, # one digit, [abc] [!abc] [a-z]
// classes; letter case ignored.
bool JetLike(const QString &text, const QString &pattern);

} // namespace dao::dialect
