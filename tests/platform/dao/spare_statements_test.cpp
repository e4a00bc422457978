// A read-only query opened again reuses the statement an earlier recordset of
// the same text let go of: what it reads must be what a fresh statement reads,
// after writes, with other parameters, beside a recordset of the same text
// still reading, and after the schema under it changed.
#include "support/SampleDb.h"
#include "platform/dao/dao.h"
#include "platform/dao/dialect.h"

#include <gtest/gtest.h>

using namespace dao;
using testenv::SampleDb;

namespace {

// Runs queries through recordsets on a sample database and compares the rows, counts and column
// names they give with fixed expected values. Most tests open one SQL text several times, and a
// recordset that ends with its block or helper call lets go of its statement before the next open.
// The column helper drains a recordset into a list, so a test reads the current row first and the
// list afterwards. The literal-lifting test works on the token list alone, without a database, and
// the last test shows the effect of lifting through OpenRecordset.
const QString kClimbsOf = QStringLiteral("SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\"");
const QString kLonger = QStringLiteral("SELECT count(*) AS [n], max([Lunghezza]) AS [m] FROM [Dati Salite] WHERE [Lunghezza] > ?");

// Reads from the current row on and leaves the recordset at EOF, so a second call gives an empty
// list until something moves it back. A recordset without rows gives an empty list too.
QStringList column(Recordset &rs, const QString &field)
{
    QStringList out;
    for (; !rs.EOF(); rs.MoveNext())
        out << rs.Fields(field).Value().toString();
    return out;
}

} // namespace

TEST(SpareStatements, AQueryOpenedAgainReadsWhatAFreshOneReads)
{
    SampleDb s;
    {
        auto rs = s.db().OpenRecordset(kClimbsOf, dbOpenSnapshot);
        EXPECT_EQ(column(*rs, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
    }
    // A row written between two opens is read by the second.
    s.db().Execute(QStringLiteral("INSERT INTO [Tempi Salita] ([IDPersonale], [IDPercorso], [Data], [Tempo]) "
                                  "VALUES (\"ROSSI\", \"Stelvio\", #07/09/2020#, #02:00:00#)"));
    {
        auto rs = s.db().OpenRecordset(kClimbsOf, dbOpenSnapshot);
        EXPECT_EQ(column(*rs, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio", "Stelvio"}));
    }
    // Closed before its last row, then opened with other parameters.
    for (int pass = 0; pass < 2; ++pass) {
        // An aggregate gives one row, so the recordset ends while still on it. The limit 5 lets
        // both climbs through and 20 only the one of 24.3; a limit kept from the first pass would
        // count 2 again.
        auto rs = s.db().OpenRecordset(kLonger, dbOpenSnapshot, {pass == 0 ? 5 : 20});
        EXPECT_EQ(rs->Fields(QStringLiteral("n")).Value().toInt(), pass == 0 ? 2 : 1);
        EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("m")).Value().toDouble(), 24.3);
    }
    // Nothing is longer than 100, yet the aggregate still gives a row: count 0 and a Null maximum.
    // A value left from the pass before would show here.
    auto none = s.db().OpenRecordset(kLonger, dbOpenSnapshot, {100});
    EXPECT_EQ(none->Fields(QStringLiteral("n")).Value().toInt(), 0);
    EXPECT_TRUE(none->Fields(QStringLiteral("m")).IsNull());
}

TEST(SpareStatements, TwoRecordsetsOfOneTextReadApartAndARequeryReadsAgain)
{
    SampleDb s;
    auto first = s.db().OpenRecordset(kClimbsOf, dbOpenSnapshot);
    {
        // Read to its end and closed: its statement is spare while `first` still reads.
        auto other = s.db().OpenRecordset(kClimbsOf, dbOpenSnapshot);
        // In DAO a recordset counts the rows visited so far, so it goes to the last one before the
        // count is read.
        other->MoveLast();
        EXPECT_EQ(other->RecordCount(), 2);
    }
    // Opened while `first` stands on its first row. Were the two to share a statement, reading
    // `second` to its end would move `first` and the two checks on it would fail.
    auto second = s.db().OpenRecordset(kClimbsOf, dbOpenSnapshot);
    EXPECT_EQ(first->Fields(QStringLiteral("IDPercorso")).Value().toString(), QStringLiteral("Salita Test"));
    EXPECT_EQ(column(*second, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
    EXPECT_EQ(column(*first, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
    // The column helper left `second` at EOF; without the requery the list below would be empty.
    second->Requery();
    EXPECT_EQ(column(*second, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
}

TEST(SpareStatements, AViewMadeAnewGivesItsNewColumns)
{
    SampleDb s;
    const QString sql = QStringLiteral("SELECT * FROM [Lunghe]");
    s.db().Execute(QStringLiteral("CREATE VIEW [Lunghe] AS SELECT [IDPercorso] FROM [Dati Salite] WHERE [Lunghezza] > 20"));
    {
        auto rs = s.db().OpenRecordset(sql, dbOpenSnapshot);
        EXPECT_EQ(rs->FieldCount(), 1);
        EXPECT_EQ(column(*rs, QStringLiteral("IDPercorso")), QStringList{"Stelvio"});
    }
    s.db().Execute(QStringLiteral("DROP VIEW [Lunghe]"));
    s.db().Execute(QStringLiteral("CREATE VIEW [Lunghe] AS SELECT [Lunghezza], [IDPercorso] FROM [Dati Salite] "
                                  "WHERE [Lunghezza] > 5 ORDER BY [Lunghezza]"));
    auto rs = s.db().OpenRecordset(sql, dbOpenSnapshot);
    // The text with its asterisk has not changed, only the view. Columns remembered from the first
    // open would give one field, named IDPercorso.
    ASSERT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->Fields(0).Name(), QStringLiteral("Lunghezza"));
    EXPECT_EQ(column(*rs, QStringLiteral("IDPercorso")), (QStringList{"Salita Test", "Stelvio"}));
}

TEST(SpareStatements, OnlyLiteralsComparedInTopLevelConditionsBecomeParameters)
{
    struct Case
    {
        const char *jet;
        QStringList lifted;
    };
    // Expected values come without their quotes and with doubled quotes made single, so 'y''s'
    // gives y's, and an empty literal still counts as one.
    const Case cases[] = {
        {"SELECT * FROM [v] WHERE [a] = \"x\" AND [b] <> 'y''s' AND [c]>=\"\"", {"x", "y's", ""}},
        {"SELECT \"k\" AS [c], [a] = \"x\" FROM [t]", {}},              // the select list may name columns
        {"SELECT * FROM (SELECT [a] = \"x\" FROM [t])", {}},              // so may a derived table's
        {"SELECT * FROM [t] WHERE ([a] = \"x\") OR [a] IN (\"y\")", {}},
        {"SELECT * FROM [t] WHERE [a] LIKE \"x*\" OR [b] = [c] & \"x\"", {}},
        {"SELECT * FROM [t] WHERE [a] = ? AND [b] = \"x\"", {}},          // its own parameters keep their numbers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jet);
        auto tokens = dialect::TranslateTokens(QString::fromUtf8(c.jet));
        // Joined before the lift, because LiftComparedLiterals changes the tokens in place.
        const QString before = dialect::Join(tokens);
        EXPECT_EQ(dialect::LiftComparedLiterals(tokens), c.lifted);
        // Parameters are numbered from 1, so the first case with its three literals must contain
        // ?3. Where nothing is lifted the text must stay as it was.
        if (c.lifted.isEmpty())
            EXPECT_EQ(dialect::Join(tokens), before);
        else
            EXPECT_TRUE(dialect::Join(tokens).contains(QStringLiteral("?%1").arg(c.lifted.size())));
    }
}

TEST(SpareStatements, OneStatementServesEveryAthleteAndKeepsTheNamesOfTheColumns)
{
    SampleDb s;
    const auto climbsOf = [&](const QString &code) {
        auto rs = s.db().OpenRecordset(
            QStringLiteral("SELECT [IDPercorso], \"x\" & [IDPersonale] FROM [Riepilogo Salite] WHERE [IDPersonale] = \"")
                + QString(code).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QStringLiteral("\" ORDER BY [Data]"),
            dbOpenSnapshot);
        // The "x" of the select list has to stay a literal, since the unnamed column takes its
        // name from the expression. VERDI has no rows, so the name must also be there on an empty
        // recordset.
        EXPECT_EQ(rs->Fields(1).Name(), QStringLiteral("'x' || \"IDPersonale\""));
        return column(*rs, QStringLiteral("IDPercorso"));
    };
    EXPECT_EQ(climbsOf(QStringLiteral("ROSSI")), (QStringList{"Salita Test", "Stelvio"}));
    EXPECT_EQ(climbsOf(QStringLiteral("BIANCHI")), QStringList{"Salita Test"});
    EXPECT_EQ(climbsOf(QStringLiteral("VERDI")), QStringList{});
    // With its quotes doubled this code is one literal that equals no athlete's code, so no row
    // comes back.
    EXPECT_EQ(climbsOf(QStringLiteral("ROSSI\" OR \"\"=\"")), QStringList{});
    EXPECT_EQ(climbsOf(QStringLiteral("rossi")), (QStringList{"Salita Test", "Stelvio"}));   // codes compare without case
}
