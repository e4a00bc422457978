// Snapshots read their rows a batch at a time: walks across batch edges in
// both directions, bookmarks and finds, and rows changed or deleted between
// and inside batches, by the same connection or another one.
#include "support/SampleDb.h"
#include "platform/dao/dao.h"
#include "platform/dao/native.h"
#include "support/testenv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace dao;
using testenv::SampleDb;

namespace {

using testenv::errorOf;

// More rows than several batches; row ids follow another order than Altezza,
// which numbers the rows in the order the recordsets sort them.
constexpr int kRows = 1000;
const QString kSorted = QStringLiteral("SELECT * FROM [CampioniSalite] ORDER BY [Altezza]");

void fillSamples(SampleDb &s)
{
    sqlite3 *h = native::Handle(s.db());
    ASSERT_EQ(sqlite3_exec(h, "BEGIN; INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza) VALUES ('Lunga', 100)",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
                                    "VALUES ('Lunga', ?1 * 0.5, ?1, 'n' || ?1)", -1, &st, nullptr), SQLITE_OK);
    for (int i = 0; i < kRows; ++i) {
        sqlite3_bind_int(st, 1, (i * 7919) % kRows);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
}

int height(Recordset &rs)
{
    return rs.Fields("Altezza").Value().toInt();
}

std::vector<int> walkForward(Recordset &rs)
{
    std::vector<int> out;
    for (; !rs.EOF(); rs.MoveNext())
        out.push_back(height(rs));
    return out;
}

std::vector<int> upTo(int n, const std::vector<int> &skip = {})
{
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        if (std::find(skip.begin(), skip.end(), i) == skip.end())
            out.push_back(i);
    return out;
}

} // namespace

TEST(Snapshot, WalksAcrossBatchesReadEveryRowOnceInOrderTypedAsADynaset)
{
    SampleDb s(SampleDb::Empty);
    fillSamples(s);
    auto dyn = s.db().OpenRecordset(kSorted, dbOpenDynaset);
    for (int type : {dbOpenSnapshot, dbOpenForwardOnly}) {
        SCOPED_TRACE(type);
        auto rs = s.db().OpenRecordset(kSorted, type);
        dyn->MoveFirst();
        int i = 0;
        for (; !rs->EOF(); rs->MoveNext(), dyn->MoveNext(), ++i) {
            ASSERT_EQ(height(*rs), i);
            for (int c = 0; c < rs->FieldCount(); ++c) {
                const QVariant a = rs->Fields(c).Value(), b = dyn->Fields(c).Value();
                ASSERT_EQ(a.typeId(), b.typeId()) << "field " << c << " of row " << i;
                ASSERT_EQ(a, b) << "field " << c << " of row " << i;
            }
        }
        EXPECT_EQ(i, kRows);
        EXPECT_EQ(rs->RecordCount(), kRows);
        EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), errNoCurrentRecord);
    }
    // The first rows come before the keyset is read to its end.
    auto fresh = s.db().OpenRecordset(kSorted, dbOpenSnapshot);
    EXPECT_EQ(fresh->Fields("Note").Value().toString(), "n0");
    EXPECT_EQ(walkForward(*fresh), upTo(kRows));
}

TEST(Snapshot, BackwardMovesBookmarksAndFindsAcrossBatchEdges)
{
    SampleDb s(SampleDb::Empty);
    fillSamples(s);
    auto rs = s.db().OpenRecordset(kSorted, dbOpenSnapshot);

    rs->MoveLast();
    std::vector<int> back;
    for (; !rs->BOF(); rs->MovePrevious())
        back.push_back(height(*rs));
    std::vector<int> expected = upTo(kRows);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(back, expected);

    // Positions on both sides of each edge, visited out of order.
    const int edges[] = {127, 128, 255, 256, 0, 999, 383, 384, 1};
    std::map<int, Bookmark> marks;
    for (int p : edges) {
        rs->setAbsolutePosition(p);
        ASSERT_EQ(height(*rs), p);
        marks[p] = rs->Bookmark();
    }
    auto clone = rs->Clone();
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        rs->setBookmark(it->second);
        EXPECT_EQ(height(*rs), it->first);
        EXPECT_EQ(rs->AbsolutePosition(), it->first);
        clone->setBookmark(it->second);
        EXPECT_EQ(clone->Fields("Note").Value().toString(), QStringLiteral("n%1").arg(it->first));
    }
    // Upward by absolute positions, as a grid scrolls.
    for (int p = 300; p >= 100; --p) {
        rs->setAbsolutePosition(p);
        ASSERT_EQ(height(*rs), p);
    }
    rs->setAbsolutePosition(128);
    rs->MovePrevious();
    EXPECT_EQ(height(*rs), 127);
    rs->Move(130);
    EXPECT_EQ(height(*rs), 257);
    rs->Move(-200);
    EXPECT_EQ(height(*rs), 57);

    rs->FindFirst("[Note] = \"n300\" OR [Note] = \"n700\"");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(height(*rs), 300);
    rs->FindNext("[Note] = \"n300\" OR [Note] = \"n700\"");
    EXPECT_EQ(height(*rs), 700);
    rs->FindPrevious("[Altezza] < 5");
    EXPECT_EQ(height(*rs), 4);
    rs->FindNext("[Note] = \"n300\" OR [Note] = \"n700\"");
    EXPECT_EQ(height(*rs), 300);
}

TEST(Snapshot, OwnWritesShowAtOnceInsideTheBatchAlreadyRead)
{
    SampleDb s(SampleDb::Empty);
    fillSamples(s);
    auto rs = s.db().OpenRecordset(kSorted, dbOpenSnapshot);
    rs->Move(2);
    ASSERT_EQ(height(*rs), 2);
    // Every row below is in the batch read when the walk began.
    s.db().Execute("UPDATE [CampioniSalite] SET [Note] = \"cambiata\" WHERE [Altezza] = 2 OR [Altezza] = 5");
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "cambiata");
    s.db().Execute("DELETE FROM [CampioniSalite] WHERE [Altezza] = 20 OR [Altezza] = 21");
    auto dyn = s.db().OpenRecordset(kSorted, dbOpenDynaset);
    dyn->FindFirst("[Altezza] = 6");
    dyn->Edit();
    dyn->Fields("Note").setValue("dal dynaset");
    dyn->Update();
    std::vector<int> rest;
    for (rs->MoveNext(); !rs->EOF(); rs->MoveNext()) {
        rest.push_back(height(*rs));
        if (height(*rs) == 5)
            EXPECT_EQ(rs->Fields("Note").Value().toString(), "cambiata");
        if (height(*rs) == 6)
            EXPECT_EQ(rs->Fields("Note").Value().toString(), "dal dynaset");
    }
    std::vector<int> expected = upTo(kRows, {0, 1, 2, 20, 21});
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(rs->RecordCount(), kRows - 2);

    // A write inside a transaction, and its rollback, are seen as they happen.
    Workspace &ws = DBEngine::Workspaces(0);
    rs->MoveFirst();
    ws.BeginTrans();
    s.db().Execute("UPDATE [CampioniSalite] SET [Note] = \"provvisoria\" WHERE [Altezza] = 1");
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "provvisoria");
    ws.Rollback();
    rs->MovePrevious();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "n1");
}

TEST(Snapshot, RowsDeletedByAnotherConnectionAreSkippedAndRequeryReadsAgain)
{
    SampleDb s(SampleDb::Empty);
    fillSamples(s);
    s.close();
    auto mine = OpenDatabase(s.path(), false, false, SampleDb::connect());
    auto other = OpenDatabase(s.path(), false, false, SampleDb::connect());
    auto rs = mine->OpenRecordset(kSorted, dbOpenSnapshot);
    ASSERT_EQ(rs->RecordCount(), kRows);   // the keyset read whole, so no read lock is left held
    rs->Move(10);
    ASSERT_EQ(height(*rs), 10);
    // Rows of later batches: one on an edge, two across one, the last.
    other->Execute("DELETE FROM [CampioniSalite] WHERE [Altezza] IN (128, 255, 256, 999)");
    other->Execute("UPDATE [CampioniSalite] SET [Note] = \"altrove\" WHERE [Altezza] = 500");
    std::vector<int> rest;
    for (rs->MoveNext(); !rs->EOF(); rs->MoveNext()) {
        rest.push_back(height(*rs));
        if (height(*rs) == 500)
            EXPECT_EQ(rs->Fields("Note").Value().toString(), "altrove");
    }
    std::vector<int> expected = upTo(kRows, {128, 255, 256, 999});
    expected.erase(expected.begin(), expected.begin() + 11);
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(rs->RecordCount(), kRows - 4);
    rs->MoveLast();
    EXPECT_EQ(height(*rs), 998);

    // A bookmark of a row deleted since is refused as today.
    rs->setAbsolutePosition(600);
    const int h = height(*rs);
    const Bookmark gone = rs->Bookmark();
    rs->MoveFirst();
    other->Execute(QStringLiteral("DELETE FROM [CampioniSalite] WHERE [Altezza] = %1").arg(h));
    EXPECT_EQ(errorOf([&] { rs->setBookmark(gone); }), errRecordDeleted);

    // Requery drops what was read: a change inside the current batch shows.
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "n1");
    other->Execute("UPDATE [CampioniSalite] SET [Note] = \"nuova\" WHERE [Altezza] = 1");
    rs->Requery();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "nuova");
    EXPECT_EQ(rs->RecordCount(), kRows - 5);
}

// A column added to the table while a dynaset is open: the rows still read
// with the fields the dynaset opened with, values as before.
TEST(Snapshot, AColumnAddedWhileADynasetIsOpenLeavesItsFieldsAsTheyWere)
{
    SampleDb s;
    fillSamples(s);
    auto rs = s.db().OpenRecordset(QStringLiteral("SELECT * FROM [CampioniSalite]"), dbOpenDynaset);
    const int fields = rs->FieldCount();
    auto leggi = [&] {
        QStringList righe;
        for (rs->MoveFirst(); !rs->EOF(); rs->MoveNext()) {
            QStringList r;
            for (int f = 0; f < rs->FieldCount(); ++f)
                r << rs->Fields(f).Value().toString();
            righe << r.join(QLatin1Char('|'));
        }
        return righe;
    };
    const QStringList prima = leggi();
    sqlite3 *h = native::Handle(s.db());
    ASSERT_EQ(sqlite3_exec(h, "ALTER TABLE CampioniSalite ADD COLUMN Extra TEXT DEFAULT 'x'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(prima, leggi());
    EXPECT_EQ(fields, rs->FieldCount());
    EXPECT_GE(prima.size(), kRows);
}

// The rows of a read-only query (a join) are kept as stored and become values
// when read: each field comes back typed as a dynaset reads the same row, for
// every kind of stored value, walked both ways; computed columns as stored.
TEST(Snapshot, ReadOnlyQueryRowsComeBackTypedAsTheTableRows)
{
    SampleDb s(SampleDb::Empty);
    sqlite3 *h = native::Handle(s.db());
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO \"Dati Personali\" (IDPersonale, Cognome, Nome, Datanascita, Peso, Fqped, Fcmax) "
                           "VALUES ('A1', 'Àlvarez ß €', '', 25000.75, 72.5, 90, NULL), "
                           "('B2', NULL, 'Bruno', NULL, NULL, -3, 185), "
                           "('C3', 'Cé', 'Cè', 1.5, 60, 0, 0)",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    auto dyn = s.db().OpenRecordset("SELECT * FROM [Dati Personali] ORDER BY [IDPersonale]", dbOpenDynaset);
    auto rs = s.db().OpenRecordset(
        "SELECT p.*, 7 AS [Intero], 5000000000 AS [Grande], 2.5 AS [Reale], 'testo' AS [Testo], NULL AS [Nullo], "
        "x'00ff' AS [Byte] FROM [Dati Personali] AS p LEFT JOIN [Dati Salite] AS s ON p.[IDPersonale] = s.[IDPercorso] "
        "ORDER BY p.[IDPersonale]",
        dbOpenSnapshot);
    const auto sameRow = [&](int row) {
        for (int c = 0; c < dyn->FieldCount(); ++c) {
            const QVariant a = rs->Fields(c).Value(), b = dyn->Fields(c).Value();
            EXPECT_EQ(a.typeId(), b.typeId()) << "field " << c << " of row " << row;
            EXPECT_EQ(a, b) << "field " << c << " of row " << row;
        }
        EXPECT_EQ(rs->Fields("Intero").Value(), QVariant(7));
        EXPECT_EQ(rs->Fields("Grande").Value(), QVariant(qlonglong(5000000000LL)));
        EXPECT_EQ(rs->Fields("Reale").Value(), QVariant(2.5));
        EXPECT_EQ(rs->Fields("Testo").Value(), QVariant(QStringLiteral("testo")));
        EXPECT_TRUE(rs->Fields("Nullo").Value().isNull());
        EXPECT_EQ(rs->Fields("Byte").Value(), QVariant(QByteArray("\x00\xff", 2)));
    };
    int row = 0;
    for (dyn->MoveFirst(); !rs->EOF(); rs->MoveNext(), dyn->MoveNext())
        sameRow(row++);
    EXPECT_EQ(row, 3);
    for (rs->MoveLast(), dyn->MoveLast(); !rs->BOF(); rs->MovePrevious(), dyn->MovePrevious())
        sameRow(--row);
    EXPECT_EQ(row, 0);
}

// The next athlete's rows reuse the kept statement and its description of the
// columns; a computed column is typed by each query's own first row, not by
// the one before it.
TEST(Snapshot, AKeptStatementGivesEachQueryItsOwnColumnTypes)
{
    SampleDb s(SampleDb::Empty);
    sqlite3 *h = native::Handle(s.db());
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO \"Dati Personali\" (IDPersonale, Cognome, Fcmax) "
                           "VALUES ('A1', 'Rossi', NULL), ('B2', 'Bianchi', 185)",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    const auto statements = [h] {
        int n = 0;
        for (sqlite3_stmt *st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
            ++n;
        return n;
    };
    struct Case
    {
        const char *code;
        int computedType;
        QVariant computed;
    };
    const Case cases[] = {{"B2", dbLong, 185}, {"A1", dbText, QVariant()}, {"B2", dbLong, 185}};
    int before = -1;
    for (const Case &c : cases) {
        auto rs = s.db().OpenRecordset(
            QStringLiteral("SELECT [Cognome], [Fcmax] + 0 AS [Calcolo] FROM [Dati Personali] AS p "
                           "LEFT JOIN [Dati Salite] AS d ON p.[IDPersonale] = d.[IDPercorso] WHERE [IDPersonale] = \"%1\"")
                .arg(QLatin1String(c.code)),
            dbOpenSnapshot);
        ASSERT_EQ(rs->FieldCount(), 2) << c.code;
        EXPECT_EQ(rs->Fields(0).Name(), QStringLiteral("Cognome"));
        EXPECT_EQ(rs->Fields(0).Type(), dbText);
        EXPECT_EQ(rs->Fields("Calcolo").Type(), c.computedType) << c.code;
        EXPECT_EQ(rs->Fields("Calcolo").Value(), c.computed) << c.code;
        rs->MoveLast();
        rs->Close();
        if (before >= 0)
            EXPECT_EQ(statements(), before) << c.code << ": the statement was compiled again";
        before = statements();
    }
}

// A closed snapshot leaves its row store to the next one: the next rows, more
// or fewer, longer or shorter texts, with one snapshot still open while the
// next reads, come back as stored and nothing of the rows before shows.
TEST(Snapshot, RowsReadIntoTheStoreOfAClosedSnapshotAreTheirOwn)
{
    SampleDb s(SampleDb::Empty);
    sqlite3 *h = native::Handle(s.db());
    ASSERT_EQ(sqlite3_exec(h,
                           "INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza) VALUES ('Lunga', 100), ('Corta', 1);"
                           "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
                           "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
                           "SELECT 'Lunga', i, i, printf('nota lunga numero %d', i) FROM n;"
                           "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza, Note) "
                           "VALUES ('Corta', 0, 7, NULL), ('Corta', 1, 8, 'x')",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    const auto open = [&](const char *route) {
        return s.db().OpenRecordset(QStringLiteral("SELECT [Altezza], [Note] FROM [CampioniSalite] WHERE [IDPercorso] = "
                                                   "\"%1\" ORDER BY [Altezza]").arg(QLatin1String(route)),
                                    dbOpenSnapshot);
    };
    const auto check = [](Recordset &rs, bool longRoute) {
        rs.MoveLast();
        EXPECT_EQ(rs.RecordCount(), longRoute ? 300 : 2);
        int i = 0;
        for (rs.MoveFirst(); !rs.EOF(); rs.MoveNext(), ++i) {
            const QVariant note = rs.Fields("Note").Value();
            if (longRoute) {
                EXPECT_EQ(rs.Fields("Altezza").Value().toInt(), i);
                EXPECT_EQ(note, QVariant(QStringLiteral("nota lunga numero %1").arg(i)));
            } else {
                EXPECT_EQ(rs.Fields("Altezza").Value().toInt(), 7 + i);
                EXPECT_EQ(note, i == 0 ? QVariant() : QVariant(QStringLiteral("x")));
            }
        }
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto big = open("Lunga");
        check(*big, true);
        big->Close();
        big.reset();
        auto small = open("Corta");
        check(*small, false);
        // Open while the next one reads.
        auto again = open("Lunga");
        small.reset();
        check(*again, true);
    }
}
