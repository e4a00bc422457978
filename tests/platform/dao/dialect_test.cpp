// The Jet dialect: how statements are translated, and the program's own
// statements run unchanged on a sample database.
#include "support/SampleDb.h"
#include "platform/dao/dao.h"
#include "platform/dao/dialect.h"

#include <gtest/gtest.h>

using namespace dao;
using testenv::SampleDb;

// Each Jet fragment must come out as exactly the SQLite text beside it, spaces included: bracketed
// names become double-quoted ones, double-quoted text becomes single-quoted, and Jet operators and
// functions become SQLite ones. Malformed input must raise errSyntax instead of giving some
// translation.
TEST(Dialect, TranslatesJetIntoSqlite)
{
    // Dates become day numbers with the time as a fraction: #07/02/2020# is read month first, 2
    // July, and gives 44014.0; noon adds 0.5; #00:30:00# alone is 30/1440, or 0.0208333. True
    // becomes -1, not 1. TOP 3 moves to the end as LIMIT 3, ahead of which the final semicolon is
    // dropped, and the spaces around the removed words stay. A LIKE pattern keeps its Jet
    // wildcards.
    const struct { const char *jet; const char *sqlite; } cases[] = {
        {"SELECT * FROM [Dati Salite] WHERE [IDPercorso] = \"Al \"\"Passo\"\"\"",
         "SELECT * FROM \"Dati Salite\" WHERE \"IDPercorso\" = 'Al \"Passo\"'"},
        {"[Nome] = \"L'Aquila\"", "\"Nome\" = 'L''Aquila'"},
        {"[Cognome] LIKE 'D''Amico*'", "\"Cognome\" LIKE 'D''Amico*'"},
        {"[Data] >= #07/02/2020#", "\"Data\" >= 44014.0"},
        {"[Data] = #1/31/2000 12:00:00#", "\"Data\" = 36556.5"},
        {"[Tempo] < #00:30:00#", "\"Tempo\" < 0.020833333333333332"},
        {"[Data] = #2000-01-31#", "\"Data\" = 36556.0"},
        {"[Data] = #2000/01/31#", "\"Data\" = 36556.0"},
        {"[Data] = #01-31-2000#", "\"Data\" = 36556.0"},
        {"[Cognome] & \" \" & [Nome]", "\"Cognome\" || ' ' || \"Nome\""},
        {"[Attivo] = True OR [Attivo] = False", "\"Attivo\" = -1 OR \"Attivo\" = 0"},
        {"SELECT TOP 3 * FROM [Tempi Salita] ORDER BY [Tempo];", "SELECT   * FROM \"Tempi Salita\" ORDER BY \"Tempo\" LIMIT 3"},
        {"[a] Mod 7", "\"a\" % 7"},
        {"SELECT DISTINCTROW [x] FROM [t]", "SELECT  \"x\" FROM \"t\""},
        {"Left([Nome], 2) & Mid([Nome], 3)", "vx_left(\"Nome\", 2) || substr(\"Nome\", 3)"},
        {"[Tempi Salita]![Data]", "\"Tempi Salita\".\"Data\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dialect::Translate(QString::fromUtf8(c.jet)).toStdString(), c.sqlite) << c.jet;

    // In turn: a string with no closing quote, a name with no closing bracket, a date whose month
    // and day are both 31, and a word where a date belongs.
    for (const char *bad : {"[x] = \"open", "[x = 1", "[Data] = #31/31/2000#", "[Data] = #oggi#"}) {
        try {
            dialect::Translate(bad);
            // Reached only when Translate returns normally, so accepting a bad statement fails the
            // test too.
            ADD_FAILURE() << bad;
        } catch (const Error &e) {
            EXPECT_EQ(e.Number(), errSyntax) << bad;
        }
    }
}

// JetLike must match the whole text, not a part of it: "stel" does not match "Stelvio", while
// "ste*" does.
TEST(Dialect, LikeUsesJetWildcardsAndIgnoresCase)
{
    // A ? stands for exactly one character, # for one digit, * for any run including an empty one,
    // and [!C] for a character other than C. The SQL wildcards % and _ are plain characters here,
    // so "a_b" does not match "axb". The "Città" row needs case folding beyond ASCII, which
    // SQLite's built-in LIKE does not do.
    const struct { const char *text; const char *pattern; bool match; } cases[] = {
        {"Stelvio", "ste*", true},       {"Stelvio", "*LVI*", true},    {"Stelvio", "stelvio", true},
        {"Stelvio", "stel", false},      {"Stelvio", "St?lvio", true},  {"Stelvio", "St??lvio", false},
        {"Passo 2", "Passo #", true},    {"Passo X", "Passo #", false}, {"Bormio", "[AB]ormio", true},
        {"Cormio", "[!C]ormio", false},  {"dormio", "[a-e]ormio", true}, {"Città", "CITTÀ", true},
        {"100%", "100%", true},          {"a_b", "a_b", true},          {"axb", "a_b", false},
        {"", "*", true},                 {"abc", "a*c*", true},         {"abc", "*b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dialect::JetLike(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " LIKE " << c.pattern;
}

namespace {

// Runs a query with its ? parameters bound and returns one value of its first row: the named
// field, or the first column when no name is given.
QVariant first(Database &db, const QString &sql, const QString &field = QString(), const QVariantList &params = {})
{
    auto rs = db.OpenRecordset(sql, dbOpenSnapshot, params);
    // Reading a field with no current row would raise an error, so an empty result gives a marker
    // text instead. Converted to a number the marker is 0, so a numeric check through this helper
    // should expect something other than 0.
    if (rs->EOF())
        return QStringLiteral("<none>");
    return field.isEmpty() ? rs->Fields(0).Value() : rs->Fields(field).Value();
}

// Counts by stepping through the result instead of asking RecordCount, so every row is really
// fetched.
int rows(Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dbOpenSnapshot);
    int n = 0;
    for (; !rs->EOF(); rs->MoveNext())
        ++n;
    return n;
}

} // namespace

// SQLite reads a double-quoted word as a column name first and as text only if no column fits.
// Values that are spelled like column names show whether the quotes were translated.
TEST(Dialect, TextInDoubleQuotesIsNeverAColumn)
{
    SampleDb s;
    Database &db = s.db();
    db.Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"Altezza\", 1)");
    db.Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES (\"IDPercorso\", 2)");
    // Taken as a column, "IDPercorso" would be compared with itself and match all four rows: the
    // two samples and the two just added.
    EXPECT_EQ(rows(db, "SELECT * FROM [Dati Salite] WHERE [IDPercorso] = \"IDPercorso\""), 1);
    // The stored value is "Altezza"; the lower-case text finds it because comparisons on this
    // column ignore case.
    EXPECT_EQ(first(db, "SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = \"altezza\"").toFloat(), 1.0f);
    auto rs = db.OpenRecordset("Dati Salite", dbOpenDynaset);
    // Criteria given to FindFirst follow the same quoting rule as whole statements.
    rs->FindFirst("[IDPercorso]= \"Altezza\"");
    EXPECT_EQ(rs->Fields("Lunghezza").Value().toFloat(), 1.0f);
}

// The statements the windows run, as they build them.
TEST(Dialect, TheProgramsStatementsRun)
{
    SampleDb s;
    Database &db = s.db();
    // "SELECT * " is nine characters long, so current.mid(9) starts at FROM and can be put behind
    // another column list. Changing the start of this text breaks each statement built that way.
    const QString current = "SELECT * FROM [Riepilogo Salite] WHERE [IDPersonale] = \"ROSSI\"";
    const QString climbStats = QString("SELECT count(*) AS [NumeroSal], sum([Lunghezzau]) AS [Kmtot], ")
                               + "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
                               + "avg([VAMA]) AS [MedVam], avg(cdbl([Velocità])) AS [kmh] ";
    auto stats = db.OpenRecordset(climbStats + current.mid(9), dbOpenSnapshot);
    EXPECT_EQ(stats->Fields("NumeroSal").Value().toInt(), 2);
    EXPECT_NEAR(stats->Fields("Kmtot").Value().toDouble(), 34.3, 1e-5);
    // The times are 1:00:00 and 2:10:00, that is 3600 and 7800 seconds, with a mean of 5700. This
    // checks hour, minute and second together.
    EXPECT_DOUBLE_EQ(stats->Fields("Secondi").Value().toDouble(), (3600 + 7800) / 2.0);
    // The second climb gives 1553 * 3600 / 7800, about 716.77 an hour, so the mean with 600 is
    // about 658.38.
    EXPECT_NEAR(stats->Fields("MedVam").Value().toDouble(), (600 + 1553 * 3600 / 7800.0) / 2, 1e-9);
    EXPECT_NEAR(stats->Fields("kmh").Value().toDouble(), (10 + 11.22) / 2, 1e-9);

    const QString training = "SELECT * FROM [Riepilogo Tempi Allenamento] WHERE [IDPersonale] = \"NERI\"";
    const QString trainingStats = QString("SELECT count(*) AS [NumeroAll], sum([Dist2]) AS [Kmtot], ")
                                  + "avg((3600*hour([Tempo]))+(60*minute([Tempo]))+second([Tempo])) AS [Secondi], "
                                  + "avg(cdbl([Velocità media])) AS [kmh] ";
    // 4800 seconds is 1:20:00. The query has several columns, so the field is asked for by name.
    EXPECT_EQ(first(db, trainingStats + training.mid(9), "Secondi").toDouble(), 4800.0);
    // An athlete without times: a count of 0 and Nulls.
    auto none = db.OpenRecordset(climbStats + "FROM [Riepilogo Salite] WHERE [IDPersonale] = \"VERDI\"", dbOpenSnapshot);
    // An aggregate without GROUP BY returns one row even when nothing matches, which is why the
    // fields can be read here without testing EOF.
    EXPECT_EQ(none->Fields("NumeroSal").Value().toInt(), 0);
    EXPECT_TRUE(none->Fields("Secondi").IsNull());

    // Each statement stands with its expected number of rows; a bare Count(*) therefore expects 1,
    // whatever it counts. The two date filters part the athlete's climbs between 1 and 2 July, so
    // they also check that dates are read month first. The last one uses <= ALL (SELECT ...), a
    // form SQLite does not have, so it can run only if it is rewritten.
    const struct { QString sql; int rows; } statements[] = {
        // analyses: selection and date filters, sorts, chart count
        {current + " AND ([IDPercorso] =  \"Stelvio\") ", 1},
        {current + " AND ([Data] >= #07/02/2020# ) ", 1},
        {current + " AND ([Data] <= #07/01/2020# )  AND ([IDPercorso] =  \"Salita Test\") ", 1},
        {current + " ORDER BY [Tempo]  DESC", 2},
        {current + " ORDER BY [Velocità] ASC", 2},
        {"SELECT Count(*) AS [Numcamp] " + current.mid(9), 1},
        {"SELECT * FROM [Riepilogo per Atleta] ORDER BY [Cognome]  ASC", 3},
        {"SELECT * FROM [Dati Personali] ORDER BY [Nome]  DESC", 4},
        // the openers and the time cards
        {"SELECT * FROM [Dati Personali] ORDER BY IDPersonale", 4},
        {"SELECT * FROM [Dati Salite] ORDER BY IDPercorso", 2},
        {"SELECT * FROM [Dati Percorsi] ORDER BY IDPercorso", 1},
        {"SELECT * FROM [Tempi Salita] ORDER BY Data", 3},
        {"SELECT * FROM [Tempi Allenamento] ORDER BY Data", 2},
        // table prints of the cards
        {"SELECT [IDPersonale] AS [Codice],[Cognome],[Nome],[Datanascita] AS [Data nascita],[Peso],[Fqped] AS "
         "[Frequenza Pedalata],[Fcmax],[Pesobici] AS [Peso Bici],[Circonfruota] AS [Circonferenza ruota],"
         "[Kmparziali] AS [km parziali] FROM [Dati Personali]", 4},
        {"SELECT [IDPercorso] AS [Nome Salita],[Lunghezza],[Quotainiziale] AS [Quota Iniziale],[Quotafinale] AS "
         "[Quota Finale],[Regione],[Località],[Provincia] FROM [Dati Salite]", 2},
        {"SELECT [IDPercorso] AS [Nome Percorso],[Lunghezza],[Regione], [Località],[Provincia] FROM [Dati Percorsi]", 1},
        {"SELECT [DistParz] AS [Distanza],[Altezza],[Note] FROM [CampioniSalite] WHERE [IDPercorso]= \"Stelvio\" "
         "ORDER BY [DistParz] ASC", 3},
        // analysis prints
        {"SELECT [IDPercorso] AS [Nome Percorso],[Data],[Distanza],[Tempo],[Velocità media],[Potenza],[PotenzaPeso] "
         "AS [Rapporto Potenza-Peso] " + training.mid(9), 1},
        {"SELECT [IDPercorso] AS [Nome Salita],[Data],[Lunghezza],[Quotainiziale] AS [Quota Iniziale],[Quotafinale] "
         "AS [Quota Finale],[Pendenza media],[Tempo],[VAM],[Velocità] AS [Velocità media],[Pedalate] AS [rpm],"
         "[Anteriore] AS [Anteriore usato],[Posteriore] AS [Posteriore usato],[Anteriore consigliato],"
         "[Posteriore consigliato],[Velocità media ideale],[Potenza],[PotenzaPeso] AS [Rapporto Potenza-Peso] "
         + current.mid(9), 2},
        // import tools
        {"SELECT COUNT(*) AS [NumeroDati] FROM [Dati Salite]", 1},
        // the best-climber ranking: each athlete's best time on the climb
        {"SELECT R2.* FROM [Riepilogo Salite] AS R2 WHERE EXISTS (SELECT R1.[IDPercorso], R1.[IDPersonale], "
         "Min(R1.[Tempo]) AS [MinTime] FROM [Riepilogo Salite] AS R1 WHERE R1.[IDPercorso] = \"Salita Test\" AND "
         "R1.[IDPersonale] = R2.[IDPersonale] AND R1.[IDPercorso] = R2.[IDPercorso] AND R1.[Tempo] >= R2.[Tempo] "
         "GROUP BY R1.[IDPercorso], R1.[IDPersonale]) AND R2.[Tempo] <= ALL (SELECT Min(R3.[Tempo]) FROM "
         "[Riepilogo Salite] AS R3 WHERE R3.[IDPercorso] = \"Salita Test\" AND R3.[IDPersonale] = R2.[IDPersonale] "
         "AND R3.[IDPercorso] = R2.[IDPercorso] GROUP BY R3.[IDPercorso], R3.[IDPersonale]) ORDER BY R2.[Tempo];", 2},
    };
    // A wrong count is reported and the loop goes on, but a statement that throws ends the test
    // there, and those after it are not tried.
    for (const auto &st : statements)
        EXPECT_EQ(rows(db, st.sql), st.rows) << st.sql.toStdString();

    // The bound value differs in case from the stored "Stelvio" and must still find its three
    // samples.
    EXPECT_EQ(first(db, "SELECT Count(*) AS [NumCamp] FROM [CampioniSalite] WHERE [IDPercorso] = ?", "NumCamp",
                    {"stelvio"}).toInt(), 3);
    EXPECT_EQ(first(db, "SELECT Count(*) AS [NumeroCampioni], Max([DistParz]) AS [DArrivo], Max([Altezza]) AS [HMax], "
                        "Min([Altezza]) AS [HMin] FROM [CampioniSalite] WHERE [IDPercorso] = ?", "HMin", {"Stelvio"}).toInt(),
              1205);
    // The ranking's first row is the best time.
    auto ranking = db.OpenRecordset(
        "SELECT R2.[IDPersonale], R2.[Tempo] FROM [Riepilogo Salite] AS R2 WHERE R2.[IDPercorso] = \"Salita Test\" "
        "AND R2.[Tempo] <= ALL (SELECT Min(R3.[Tempo]) AS [MinTime] FROM [Riepilogo Salite] AS R3 WHERE "
        "R3.[IDPercorso] = R2.[IDPercorso] AND R3.[IDPersonale] = R2.[IDPersonale]) ORDER BY R2.[Tempo]",
        dbOpenSnapshot);
    // The inner query is tied to the outer athlete and climb, so an athlete keeps only rows at his
    // own best time. The sort then decides which athlete comes first.
    EXPECT_EQ(ranking->Fields("IDPersonale").Value().toString(), "BIANCHI");

    // Comes after the queries above because they need these samples. The count of 3 is the number
    // found by the parameter query.
    db.Execute("DELETE FROM [CampioniSalite] WHERE [IDPercorso] = ?", {"Stelvio"});
    EXPECT_EQ(db.RecordsAffected(), 3);
    try {
        // Execute is for statements that return no rows; a SELECT must be refused with error 3065.
        db.Execute("SELECT * FROM [Dati Salite]");
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), 3065);
    }
}

// The converter reads databases of the previous layout with these queries.
TEST(Dialect, TheConvertersQueriesRunOnTheOldLayout)
{
    // The sample database only provides the folder here; the old layout goes into a second file of
    // its own, where the column is still called Percorso.
    SampleDb s(SampleDb::Empty);
    auto db = DBEngine::Workspaces(0).CreateDatabase(s.file("Vecchio.mdb"), SampleDb::connect());
    db->Execute("CREATE TABLE [Tempi Allenamento] ([IDPersonale] TEXT(50), [Percorso] TEXT(50), [Data] DATETIME, "
                "[Tempo] DATETIME, [Distanza] SINGLE, [Note] MEMO)");
    // Data and Tempo are left out, so they are Null in all three rows.
    const char *ins = "INSERT INTO [Tempi Allenamento] ([IDPersonale],[Percorso],[Distanza],[Note]) VALUES (?,?,?,?)";
    db->Execute(ins, {"ROSSI", "Lago", 30, "007"});
    db->Execute(ins, {"ROSSI", "Lago", 32, QVariant()});
    db->Execute(ins, {"NERI", "Colle", 12, QVariant()});
    EXPECT_EQ(rows(*db, "SELECT [Percorso], COUNT([Percorso]) AS [NumeroDati] FROM [Tempi Allenamento] GROUP BY [Percorso]"), 2);
    // No space stands between the closing bracket and GROUP: the bracket alone must end the name.
    auto avg = db->OpenRecordset("SELECT [Percorso], avg([Distanza]) AS [Lunghezza] FROM [Tempi Allenamento]GROUP BY [Percorso]",
                                 dbOpenSnapshot);
    // Lago has the distances 30 and 32, so its average is 31. The criterion is in lower case and
    // is applied to a grouped result.
    avg->FindFirst("[Percorso] = \"lago\"");
    EXPECT_DOUBLE_EQ(avg->Fields("Lunghezza").Value().toDouble(), 31.0);
    // A memo keeps a note made of digits as it was written.
    EXPECT_EQ(first(*db, "SELECT [Note] FROM [Tempi Allenamento] WHERE [Note] IS NOT NULL").toString(), "007");
    // Rows count even though their Data and Tempo are Null.
    EXPECT_EQ(rows(*db, "SELECT [IDPersonale],[Percorso],[Data],[Tempo] FROM [Tempi Allenamento]"), 3);
    try {
        // The bracketed name becomes a double-quoted one, which SQLite by default takes as plain
        // text when no column has that name. The query would then return the word IDPercorso three
        // times, so the unknown name has to be turned into an error.
        db->OpenRecordset("SELECT [IDPercorso] FROM [Tempi Allenamento]", dbOpenSnapshot);
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.Number(), errUnknownName);
    }
}
