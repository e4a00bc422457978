// Recordsets on a real file made from the template: moving, positions,
// bookmarks and clones, finding, editing, types and conversions.
#include "support/SampleDb.h"
#include "platform/dao/dao.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace dao;
using testenv::SampleDb;

namespace {

using testenv::errorOf;

// Collects one field as text over all rows, in the recordset's order. It moves the recordset it is
// given and leaves it at EOF, so a caller has to move again before reading a field.
QStringList column(Recordset &rs, const QString &field)
{
    QStringList out;
    // Both ends at once means there are no rows, and MoveFirst would then raise
    // errNoCurrentRecord. BOF alone does not mean empty: it is also true after stepping back from
    // the first row.
    if (rs.EOF() && rs.BOF())
        return out;
    rs.MoveFirst();
    while (!rs.EOF()) {
        out << rs[field].Value().toString();
        rs.MoveNext();
    }
    return out;
}

} // namespace

// Runs the same walk over a table, a dynaset, a snapshot, a view and a grouped join, since moving
// must work alike on all of them even where writing is not possible.
TEST(Recordset, EveryKindMovesAndCounts)
{
    SampleDb s;
    // Asking for a dynaset is not enough to make it updatable: the one over a view stays
    // read-only, as do the snapshots.
    const struct { QString source; int type; bool updatable; } cases[] = {
        {"Dati Personali", dbOpenTable, true},
        {"SELECT * FROM [Dati Personali] ORDER BY IDPersonale", dbOpenDynaset, true},
        {"SELECT * FROM [Dati Personali] ORDER BY IDPersonale", dbOpenSnapshot, false},
        {"SELECT [IDPersonale], [Cognome] FROM [Riepilogo per Atleta] ORDER BY [IDPersonale]", dbOpenDynaset, false},
        {"SELECT p.[IDPersonale], count(*) AS n FROM [Dati Personali] p, [Tempi Salita] t "
         "WHERE p.IDPersonale = t.IDPersonale GROUP BY p.[IDPersonale]", dbOpenSnapshot, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        auto rs = s.db().OpenRecordset(c.source, c.type);
        EXPECT_EQ(rs->Updatable(), c.updatable);
        EXPECT_FALSE(rs->EOF());
        EXPECT_FALSE(rs->BOF());
        EXPECT_EQ(rs->AbsolutePosition(), 0);
        // DAO promises a full RecordCount only once the last row has been visited, so the move
        // comes before the count.
        rs->MoveLast();
        const int n = rs->RecordCount();
        // The Move(1) further down needs a second row to land on.
        EXPECT_GE(n, 2);
        EXPECT_EQ(rs->AbsolutePosition(), n - 1);
        // One step past the last row is allowed and gives EOF. A second step, or reading a field
        // there, is an error, and MovePrevious returns to the last row.
        rs->MoveNext();
        EXPECT_TRUE(rs->EOF());
        EXPECT_EQ(errorOf([&] { rs->MoveNext(); }), errNoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs->Fields(0).Value(); }), errNoCurrentRecord);
        rs->MovePrevious();
        EXPECT_EQ(rs->AbsolutePosition(), n - 1);
        rs->MoveFirst();
        // The same at the other end: before the first row BOF is true and EOF is not, and a
        // relative Move from there is refused until MoveFirst gives a current row.
        rs->MovePrevious();
        EXPECT_TRUE(rs->BOF());
        EXPECT_FALSE(rs->EOF());
        EXPECT_EQ(errorOf([&] { rs->Move(2); }), errNoCurrentRecord);
        rs->MoveFirst();
        rs->Move(1);
        EXPECT_EQ(rs->AbsolutePosition(), 1);
        rs->Move(-1);
        EXPECT_EQ(rs->AbsolutePosition(), 0);
    }
    auto sorted = s.db().OpenRecordset("SELECT * FROM [Dati Personali] ORDER BY IDPersonale", dbOpenDynaset);
    EXPECT_EQ(column(*sorted, "IDPersonale"), QStringList({"BIANCHI", "NERI", "ROSSI", "VERDI"}));
}

// With no rows, EOF and BOF are both true and the position is -1. Moves to either end and Bookmark
// raise an error, while Clone still works and gives another empty recordset.
TEST(Recordset, EmptyRecordsetIsBothEndsAndRefusesMoves)
{
    SampleDb s(SampleDb::Empty);
    for (const QString &src : {QString("Dati Salite"), QString("SELECT * FROM [Riepilogo Salite]")}) {
        auto rs = s.db().OpenRecordset(src, dbOpenDynaset);
        EXPECT_TRUE(rs->EOF());
        EXPECT_TRUE(rs->BOF());
        EXPECT_EQ(rs->RecordCount(), 0);
        EXPECT_EQ(rs->AbsolutePosition(), -1);
        EXPECT_EQ(rs->PercentPosition(), 0.0f);
        EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), errNoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs->MoveLast(); }), errNoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs->Bookmark(); }), errNoCurrentRecord);
        auto clone = rs->Clone();
        EXPECT_TRUE(clone->EOF());
    }
}

// Positions count from 0 up to RecordCount - 1, and the percentage has to lead back to the same
// row.
TEST(Recordset, PercentAndAbsolutePositionGiveTheRecordNumber)
{
    SampleDb s;
    auto rs = s.db().OpenRecordset("SELECT * FROM [CampioniSalite] ORDER BY [IDPercorso], [DistParz]");
    const int n = rs->RecordCount();
    ASSERT_EQ(n, 6);
    for (int i = 0; i < n; ++i) {
        // For the third of six rows i is 2 and the percentage about 33.33; times 0.01 and 6 that
        // is about 2, and adding 1 gives record 3. Rounding matters because the float product may
        // fall just under 2.
        rs->setAbsolutePosition(i);
        // What the record number beside a data control computes.
        EXPECT_EQ(int(std::nearbyint(rs->PercentPosition() * 0.01 * n)) + 1, i + 1);
    }
    // 50% of six rows is position 3. 100% would be 6, past the end, so it is held at the last row,
    // 5. An absolute position of 6 is refused instead of being held.
    rs->setPercentPosition(50);
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->setPercentPosition(100);
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(6); }), errInvalidArgument);
}

// A clone has its own current row and edit state but shares the rows and bookmarks of its
// original, so a bookmark taken from one can be set on the other.
TEST(Recordset, ClonesShareBookmarksAndSeeAddedRowsInsideATransaction)
{
    SampleDb s;
    auto rs = s.db().OpenRecordset("SELECT * FROM [Dati Salite] ORDER BY IDPercorso", dbOpenDynaset);
    rs->MoveLast();
    const Bookmark last = rs->Bookmark();
    auto clone = rs->Clone();
    // A new clone is not at EOF, yet it has no current row until it is moved or given a bookmark.
    EXPECT_FALSE(clone->EOF());
    EXPECT_EQ(errorOf([&] { clone->Fields("IDPercorso").Value(); }), errNoCurrentRecord);
    clone->setBookmark(last);
    EXPECT_EQ(clone->Fields("IDPercorso").Value().toString(), "Stelvio");
    EXPECT_EQ(rs->AbsolutePosition(), clone->AbsolutePosition());

    // The transaction belongs to the workspace, so it covers what the clone writes, and the
    // Rollback below undoes it.
    DBEngine::Workspaces(0).BeginTrans();
    clone->AddNew();
    clone->Fields("IDPercorso").setValue("Gavia");
    clone->Fields("Lunghezza").setValue(17.3);
    EXPECT_EQ(clone->EditMode(), dbEditAdd);
    clone->Update();
    EXPECT_EQ(clone->EditMode(), dbEditNone);
    // The new row joins the end of the shared keyset, for the original too.
    EXPECT_EQ(rs->RecordCount(), 3);
    // The clone's LastModified is a bookmark to the row it just added, and it is valid on the
    // original as well.
    rs->setBookmark(clone->LastModified());
    EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Gavia");
    auto other = rs->Clone();
    other->FindFirst("[IDPercorso] = \"gavia\"");
    EXPECT_FALSE(other->NoMatch());
    DBEngine::Workspaces(0).Rollback();

    // Rollback takes the row out of the file, but the shared keyset was built with it. Requery
    // reads the keys again, which leaves the two sample climbs.
    rs->Requery();
    EXPECT_EQ(column(*rs, "IDPercorso"), QStringList({"Salita Test", "Stelvio"}));
    rs->MoveFirst();
    const Bookmark first = rs->Bookmark();
    rs->MoveLast();
    // The move counts from the given bookmark, not from the current row. From the last row one
    // step would reach EOF; from the first it lands on Stelvio.
    rs->Move(1, first);
    EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Stelvio");

    // A read-only recordset over a view runs its query again on Requery.
    auto view = s.db().OpenRecordset("SELECT * FROM [Riepilogo Salite] ORDER BY [Tempo]", dbOpenSnapshot);
    view->MoveLast();
    EXPECT_EQ(view->RecordCount(), 3);
    s.db().Execute("DELETE FROM [Tempi Salita] WHERE [IDPersonale] = \"BIANCHI\"");
    view->Requery();
    view->MoveLast();
    EXPECT_EQ(view->RecordCount(), 2);
    EXPECT_EQ(errorOf([&] { rs->setBookmark(QByteArray("nonsense")); }), errInvalidBookmark);
}

// The same searches run on a table and on a view. By date the rows are ROSSI on Salita Test, ROSSI
// on Stelvio and BIANCHI on Salita Test, at positions 0, 1 and 2.
TEST(Recordset, FindsWithJetCriteriaInBothDirections)
{
    SampleDb s;
    for (const QString &src : {QString("SELECT * FROM [Tempi Salita] ORDER BY Data"),
                               QString("SELECT * FROM [Riepilogo Salite] ORDER BY Data")}) {
        SCOPED_TRACE(src.toStdString());
        auto rs = s.db().OpenRecordset(src, dbOpenDynaset);
        rs->FindFirst("[IDPersonale] = \"rossi\"");
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->AbsolutePosition(), 0);
        rs->FindNext("[IDPersonale] = \"rossi\"");
        EXPECT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Stelvio");
        // FindNext starts after the current row, and no third row of ROSSI follows. A failed
        // search sets NoMatch and leaves the current row alone.
        rs->FindNext("[IDPersonale] = \"rossi\"");
        EXPECT_TRUE(rs->NoMatch());
        EXPECT_EQ(rs->AbsolutePosition(), 1);   // stays where it was
        rs->FindLast("[IDPercorso] LIKE 'salita*'");
        EXPECT_EQ(rs->Fields("IDPersonale").Value().toString(), "BIANCHI");
        // Searching back from position 2 skips Stelvio at 1 and stops at 0.
        rs->FindPrevious("[IDPercorso] LIKE '*test'");
        EXPECT_EQ(rs->Fields("IDPersonale").Value().toString(), "ROSSI");
        EXPECT_EQ(rs->AbsolutePosition(), 0);
        // The Stelvio row at position 1 also meets the date condition, so reaching 2 shows that
        // both conditions are applied.
        rs->FindFirst("[Data] >= #07/02/2020# AND [Anteriore] = 53");
        EXPECT_EQ(rs->AbsolutePosition(), 2);
        EXPECT_EQ(errorOf([&] { rs->FindFirst("[Nessuno] = 1"); }), errUnknownName);
    }
    // A number found as the samples grid writes it: point as decimal separator.
    auto samples = s.db().OpenRecordset("SELECT * FROM [CampioniSalite] WHERE [IDPercorso] = ? ORDER BY [DistParz]",
                                        dbOpenDynaset, {"Stelvio"});
    samples->FindFirst("[DistParz]= 24.3");
    EXPECT_FALSE(samples->NoMatch());
    EXPECT_EQ(samples->Fields("Note").Value().toString(), "Passo");
}

// Edit opens a pending change on the current row, which Update stores and CancelUpdate or a move
// discards. The steps build on each other: the name stored in the middle is the one the dropped
// edit must leave in place.
TEST(Recordset, EditsDeletesAndCancelsOnTheCurrentRow)
{
    SampleDb s;
    auto rs = s.db().OpenRecordset("SELECT * FROM [Dati Personali] ORDER BY IDPersonale", dbOpenDynaset);
    rs->FindFirst("[IDPersonale] = \"NERI\"");
    rs->Edit();
    rs->Fields("Cognome").setValue("Neretti");
    // The pending value can be read back before Update; cancelling brings the stored one back.
    EXPECT_EQ(rs->Fields("Cognome").Value().toString(), "Neretti");
    rs->CancelUpdate();
    EXPECT_EQ(rs->Fields("Cognome").Value().toString(), "Neri");

    rs->Edit();
    rs->Fields("cognome").setValue("Neretti");
    rs->Update();
    EXPECT_EQ(rs->Bookmark(), rs->LastModified());
    EXPECT_EQ(rs->Fields("Cognome").Value().toString(), "Neretti");

    // A move drops an edit in progress, as the engine does.
    rs->Edit();
    rs->Fields("Cognome").setValue("Perso");
    rs->MovePrevious();
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Cognome").Value().toString(), "Neretti");
    // The moves ended the edit, so Update and setValue now fail as if Edit had never been called.
    EXPECT_EQ(errorOf([&] { rs->Update(); }), errUpdateWithoutEdit);
    EXPECT_EQ(errorOf([&] { rs->Fields("Cognome").setValue("x"); }), errUpdateWithoutEdit);

    // Delete does not move on. The recordset stays on the deleted row, where reading raises
    // errRecordDeleted and EOF is still false, until MoveNext goes to the next row.
    rs->Delete();
    EXPECT_EQ(errorOf([&] { rs->Fields("Cognome").Value(); }), errRecordDeleted);
    EXPECT_FALSE(rs->EOF());
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("IDPersonale").Value().toString(), "ROSSI");
    EXPECT_EQ(rs->RecordCount(), 3);

    // A read-only recordset refuses at Edit, AddNew or Delete already, before any value is set.
    auto view = s.db().OpenRecordset("Riepilogo Salite", dbOpenDynaset);
    EXPECT_EQ(errorOf([&] { view->Edit(); }), errNotUpdatable);
    EXPECT_EQ(errorOf([&] { view->AddNew(); }), errNotUpdatable);
    auto snap = s.db().OpenRecordset("Dati Salite", dbOpenSnapshot);
    EXPECT_EQ(errorOf([&] { snap->Delete(); }), errNotUpdatable);
}

// The recordset gets its list of rows before two of them are deleted, one through a clone and one
// by SQL. Walking it must pass over both without an error.
TEST(Recordset, RowsDeletedBehindItsBackAreSkipped)
{
    SampleDb s;
    auto rs = s.db().OpenRecordset("SELECT * FROM [CampioniSalite] ORDER BY [IDPercorso], [DistParz]");
    auto clone = rs->Clone();
    clone->MoveFirst();
    clone->Delete();
    s.db().Execute("DELETE FROM [CampioniSalite] WHERE [DistParz] = 5");
    rs->MoveFirst();
    std::vector<float> left;
    while (!rs->EOF()) {
        left.push_back(rs->Fields("DistParz").Value().toFloat());
        rs->MoveNext();
    }
    // The rows were 0, 5 and 10 for Salita Test, then 0, 12 and 24.3 for Stelvio. The clone
    // removed the first 0 and the statement removed 5.
    EXPECT_EQ(left, (std::vector<float>{10, 0, 12, 24.3f}));
}

TEST(Recordset, FieldsTypesAndWriteConversions)
{
    // Text written to number and date fields is read by the current locale. Italian makes "72,3" a
    // number and "31/01/2000" a date with the day first; the scope has to be in place before those
    // values are set.
    vb::LocaleScope italian(vb::Locale::italian());
    SampleDb s;
    auto rs = s.db().OpenRecordset("Dati Personali", dbOpenTable);
    const struct { const char *name; int type; int size; } fields[] = {
        {"IDPersonale", dbText, 50}, {"Cognome", dbText, 15}, {"Datanascita", dbDate, 8}, {"Peso", dbSingle, 4},
        {"Fqped", dbInteger, 2}, {"Kmparziali", dbSingle, 4},
    };
    EXPECT_EQ(rs->Fields().Count(), 10);
    for (const auto &f : fields) {
        SCOPED_TRACE(f.name);
        // Names are looked up without regard to case, but Name() gives the spelling of the table.
        Field &fld = rs->Fields(QString(f.name).toUpper());
        EXPECT_EQ(fld.Name(), f.name);
        EXPECT_EQ(fld.Type(), f.type);
        EXPECT_EQ(fld.Size(), f.size);
    }
    EXPECT_EQ(errorOf([&] { rs->Fields("Altezza"); }), errItemNotFound);
    // Ten fields have the indexes 0 to 9, so 10 is the first one out of range.
    EXPECT_EQ(errorOf([&] { rs->Fields(10); }), errItemNotFound);
    auto descr = s.db().OpenRecordset("Dati Salite", dbOpenTable);
    EXPECT_EQ(descr->Fields("Descrizione").Type(), dbMemo);
    auto times = s.db().OpenRecordset("Tempi Salita", dbOpenTable);
    EXPECT_EQ(times->Fields("Tempo").Value().value<vb::Date>().Hour(), 1);

    rs->AddNew();
    rs->Fields("IDPersonale").setValue("GIALLI");
    rs->Fields("Peso").setValue("72,3");            // the locale's decimal comma
    rs->Fields("Datanascita").setValue("31/01/2000");
    rs->Fields("Fqped").setValue(QString("85"));
    rs->Fields("Pesobici").setValue(1.1f);
    rs->Fields("Fcmax").setValue("  ");              // an empty box: no value
    // The name has 23 characters for a field of 15. These three errors come from setValue itself
    // and do not end the AddNew: the Update below still stores the record, with Fcmax Null as the
    // blank text left it.
    EXPECT_EQ(errorOf([&] { rs->Fields("Cognome").setValue("Un cognome troppo lungo"); }), errFieldTooSmall);
    EXPECT_EQ(errorOf([&] { rs->Fields("Fcmax").setValue(40000); }), errNumericOverflow);
    EXPECT_EQ(errorOf([&] { rs->Fields("Peso").setValue("molto"); }), errConversion);
    rs->Update();
    // Update does not make the added record the current one; LastModified leads to it.
    rs->setBookmark(rs->LastModified());
    EXPECT_EQ(rs->Fields("Peso").Value().typeId(), QMetaType::Float);
    EXPECT_FLOAT_EQ(rs->Fields("Peso").Value().toFloat(), 72.3f);
    EXPECT_EQ(rs->Fields("Datanascita").Value().value<vb::Date>(), vb::Date::fromYmd(2000, 1, 31));
    EXPECT_EQ(rs->Fields("Fqped").Value().toInt(), 85);
    EXPECT_TRUE(rs->Fields("Nome").IsNull());
    EXPECT_TRUE(rs->Fields("Fcmax").IsNull());
    // A single is stored as the double of its shortest text, so SQL sees 1.1.
    auto found = s.db().OpenRecordset("SELECT * FROM [Dati Personali] WHERE [Pesobici] = 1.1", dbOpenSnapshot);
    // Widened directly to a double, 1.1f is about 1.10000002 and would not equal the literal 1.1,
    // so nothing would be found.
    EXPECT_FALSE(found->EOF());
}

// Key and reference violations appear at Update, when the row is written, not when the values are
// set.
TEST(Recordset, KeysAndReferencesAreEnforced)
{
    SampleDb s;
    auto climbs = s.db().OpenRecordset("Dati Salite", dbOpenTable);
    climbs->AddNew();
    climbs->Fields("IDPercorso").setValue("stelvio");   // keys ignore case
    EXPECT_EQ(errorOf([&] { climbs->Update(); }), errDuplicateKey);
    // The failed Update leaves the new record pending, so it is dropped explicitly.
    climbs->CancelUpdate();

    auto times = s.db().OpenRecordset("Tempi Salita", dbOpenTable);
    times->AddNew();
    // The climb exists and the athlete does not, so the error can only come from the reference to
    // the athlete.
    times->Fields("IDPersonale").setValue("NESSUNO");
    times->Fields("IDPercorso").setValue("Stelvio");
    EXPECT_EQ(errorOf([&] { times->Update(); }), errRelatedRecordRequired);
}

TEST(Recordset, ListenersHearMovesAndWritesAndCloseEndsUse)
{
    SampleDb s;
    auto rs = s.db().OpenRecordset("Dati Percorsi", dbOpenTable);
    std::vector<Recordset::Event> heard;
    rs->AddListener([&](Recordset::Event e) { heard.push_back(e); });
    // Setting the bookmark of the row it is already on still counts as a reposition.
    rs->setBookmark(rs->Bookmark());
    rs->Edit();
    rs->Fields("Periodo").setValue("Inverno");
    rs->Update();
    // Exactly two events: Edit and setValue are not announced, only the move and the finished
    // write.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], Recordset::Event::Reposition);
    EXPECT_EQ(heard[1], Recordset::Event::RecordWritten);
    rs->Close();
    EXPECT_EQ(heard.back(), Recordset::Event::Closed);
    EXPECT_EQ(errorOf([&] { rs->MoveFirst(); }), errObjectClosed);

    auto other = s.db().OpenRecordset("Dati Percorsi", dbOpenTable);
    EXPECT_EQ(other->Parent(), &s.db());
    // Closing the database closes the recordsets still open on it. The object itself remains and
    // can be asked IsOpen, but moving it raises errObjectClosed.
    s.close();
    EXPECT_FALSE(other->IsOpen());
    EXPECT_EQ(errorOf([&] { other->MoveFirst(); }), errObjectClosed);
}
