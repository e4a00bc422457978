/*
 * Drives a BoundGrid with key, mouse and focus events against a sample database and checks what it
 * shows, which events it raises and what gets stored. The Samples fixture ties the grid to a
 * hidden DataControl that holds the recordset. An edited cell passes through BeforeColUpdate when
 * it is left, and its row through BeforeUpdate before it is written; the handlers from SetUp play
 * the part of a card's rules, so many expectations rest on them as well as on the grid. Reading
 * the table through a separate recordset keeps what is displayed apart from what is written. The
 * last two tests build a grid and data control of their own.
 */
#include "platform/forms/BoundGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Keys.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/SampleDb.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// A samples panel: a hidden data control with the samples of one climb and a
// grid with the rules a card puts on it.
struct Samples : ::testing::Test
{
    // The Italian locale makes the comma the decimal sign, so the tests type "7,5" and read
    // "24,3". Being the first member, it is set before the others are built and outlives them.
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    ScriptedDialogs dialogs;
    // Owns the three widgets below as their Qt parent. It is declared after the database, so the
    // grid and data control are destroyed while the database still exists.
    QWidget window;
    DataControl *Data2 = new DataControl(&window);
    BoundGrid *DBGrid1 = new BoundGrid(&window);
    QLineEdit *other = new QLineEdit(&window);
    // Starts at the climb's three stored rows and is moved only by AfterInsert and AfterDelete, so
    // it shows whether those events came once per row.
    int sampleCount = 3;
    int repositions = 0;
    QStringList events;

    void SetUp() override
    {
        // A dialog that no test has queued counts as a failure, so an expected warning must be
        // announced with dialogs.msgBox() before the step that raises it.
        dialogs.setOnUnexpected([](const QString &w) { ADD_FAILURE() << qPrintable(w); });
        Data2->hide();
        DBGrid1->setGeometry(0, 0, 400, 200);
        other->setGeometry(0, 220, 100, 20);
        DBGrid1->addColumn("DistParz", "Distanza")->setNumberFormat("General Number");
        DBGrid1->addColumn("Altezza", "Altezza")->setNumberFormat("General Number");
        DBGrid1->addColumn("Note", "Note");
        DBGrid1->setAllowAddNew(true);
        DBGrid1->setAllowDelete(true);
        DBGrid1->setDataSource(Data2);
        QObject::connect(Data2, &DataControl::Reposition, [this] { ++repositions; });
        // Runs when an edited cell is left: the column already holds the new value and old the
        // previous one. Setting cancel to 1 puts the previous value back.
        QObject::connect(DBGrid1, &BoundGrid::BeforeColUpdate, [this](int col, QVariant old, int *cancel) {
            events << QStringLiteral("BeforeColUpdate %1").arg(col);
            if (col == 2)
                return;
            const QVariant v = DBGrid1->Columns(col)->Value();
            // Text that is not a number, is unchanged or is empty is refused without a message. A
            // Null old value is compared as an empty string.
            if (!vb::IsNumeric(v) || v.toString() == (old.isNull() ? QString() : vb::CStr(old)) || v.toString().isEmpty()) {
                *cancel = 1;
                return;
            }
            if (col == 0) {
                const float d = vb::CSng(v);
                DBGrid1->Columns(0)->setValue(d);
                // The search runs on a clone, which has its own position. FindFirst on the data
                // control's recordset would move the current row in the middle of the edit.
                auto copy = Data2->Recordset()->Clone();
                // QString::number writes a decimal point whatever the locale, so 7,5 typed by the
                // user becomes "[DistParz]= 7.5" in the criterion.
                copy->FindFirst(QStringLiteral("[DistParz]= %1").arg(QString::number(d)));
                if (!copy->NoMatch()) {
                    *cancel = 1;
                    MsgBox("Attenzione! Non è possibile immettere valori duplicati.", vbExclamation);
                }
            } else {
                DBGrid1->Columns(1)->setValue(vb::CInt(v));
            }
        });
        // Runs before a row is written. The distance is tested first, so a row lacking both
        // numbers gives only the 'Distanza' warning.
        QObject::connect(DBGrid1, &BoundGrid::BeforeUpdate, [this](int *cancel) {
            events << "BeforeUpdate";
            if (vb::IsNull(DBGrid1->Columns(0)->Value())) {
                MsgBox("Il campo 'Distanza' non può essere vuoto.", vbExclamation);
                *cancel = 1;
            } else if (vb::IsNull(DBGrid1->Columns(1)->Value())) {
                MsgBox("Il campo 'Altezza' non può essere vuoto.", vbExclamation);
                *cancel = 1;
            } else {
                // The grid has no column for this field, so it is filled in on the recordset just
                // before the write. Without it a new row would not belong to the climb that the
                // query selects.
                Data2->Recordset()->Fields("IDPercorso") = QStringLiteral("Salita Test");
            }
        });
        QObject::connect(DBGrid1, &BoundGrid::BeforeInsert, [this](int *) { events << "BeforeInsert"; });
        QObject::connect(DBGrid1, &BoundGrid::AfterInsert, [this] { ++sampleCount; events << "AfterInsert"; });
        QObject::connect(DBGrid1, &BoundGrid::AfterDelete, [this] { --sampleCount; });
        std::shared_ptr<dao::Recordset> rs(sample.db().OpenRecordset(
            "SELECT * FROM [CampioniSalite] WHERE [IDPercorso] = ? ORDER BY [DistParz]", dao::dbOpenDynaset,
            {"Salita Test"}));
        Data2->setRecordset(rs);
        window.resize(420, 260);
        window.show();
        window.activateWindow();
        // Keys are sent to QApplication::focusWidget(), which is null while no window of the
        // application is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        DBGrid1->setFocus();
        // Discards what loading the recordset counted, so a test sees only its own moves.
        repositions = 0;
    }

    QString cell(int row, int col) { return DBGrid1->model()->index(row, col).data().toString(); }
    void go(int row, int col) { DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, col)); }
    // Types as the user does: into whatever has the focus (the grid, then its editor).
    void type(const QString &text)
    {
        // The focus widget is looked up again for every character, because the first one can open
        // an editor that takes the rest.
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    // Reads the climb's rows from the database, not from the grid. They are sorted by distance, so
    // an index here can differ from the grid row once a distance has changed; a Null note reads as
    // an empty string.
    QList<QVariantList> stored()
    {
        QList<QVariantList> out;
        auto rs = sample.db().OpenRecordset(
            "SELECT [DistParz],[Altezza],[Note] FROM [CampioniSalite] WHERE [IDPercorso] = \"Salita Test\" ORDER BY [DistParz]");
        for (; !rs->EOF(); rs->MoveNext())
            out << QVariantList{rs->Fields(0).Value().toDouble(), rs->Fields(1).Value().toInt(),
                                rs->Fields(2).Value().toString()};
        return out;
    }
};

} // namespace

TEST_F(Samples, ShowsTheRecordsetWithHeadingsAndTheRowForAdding)
{
    // Three records plus the row for adding; RecordRows() leaves that last row out.
    ASSERT_EQ(DBGrid1->model()->rowCount(), 4);
    EXPECT_EQ(DBGrid1->RecordRows(), 3);
    EXPECT_EQ(DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), "Distanza");
    EXPECT_EQ(DBGrid1->model()->headerData(3, Qt::Vertical).toString(), "*");
    EXPECT_EQ(cell(1, 0), "5");
    EXPECT_EQ(cell(1, 1), "450");
    EXPECT_EQ(cell(1, 2), "Tornante");
    EXPECT_EQ(cell(3, 0), "");
    // Another row moves the recordset, and the data control repositions.
    go(1, 2);
    // AbsolutePosition counts from zero, as grid rows do.
    EXPECT_EQ(Data2->Recordset()->AbsolutePosition(), 1);
    EXPECT_EQ(repositions, 1);
    EXPECT_EQ(DBGrid1->Col(), 2);
    EXPECT_EQ(DBGrid1->Columns(2)->Value().toString(), "Tornante");
    EXPECT_EQ(DBGrid1->Text(), "Tornante");
    // Columns are also found by field name, ignoring case.
    EXPECT_EQ(DBGrid1->Columns("altezza"), DBGrid1->Columns(1));
    // A move by code moves the grid.
    Data2->Recordset()->MoveLast();
    EXPECT_EQ(DBGrid1->Row(), 2);
    DBGrid1->setCaption("Salita Test");
    EXPECT_EQ(DBGrid1->Caption(), "Salita Test");
}

TEST_F(Samples, ACellChangeIsCheckedOnLeavingItAndWrittenWithItsRow)
{
    go(1, 1);
    type("412,5");
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 1), "412");        // half to even, before anything is written
    // Tab has ended the cell edit only; the rounded value waits in the row, and the table still
    // holds 450.
    EXPECT_EQ(stored()[1][1].toInt(), 450);
    EXPECT_TRUE(DBGrid1->DataChanged());
    // Going to another row is what raises BeforeUpdate and writes the pending change.
    go(0, 0);
    EXPECT_EQ(stored()[1][1].toInt(), 412);
    EXPECT_FALSE(DBGrid1->DataChanged());
    EXPECT_EQ(events, QStringList({"BeforeColUpdate 1", "BeforeUpdate"}));
}

TEST_F(Samples, RefusedCellValuesComeBackSilentlyOrWithTheDuplicateWarning)
{
    go(1, 0);
    type("5");   // the value it already has
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 0), "5");
    // A refused value leaves the row unchanged, so there is nothing to write when it is left.
    EXPECT_FALSE(DBGrid1->DataChanged());
    go(1, 0);
    dialogs.msgBox(vbOK, "duplicati");
    type("10");
    key(Qt::Key_Tab);
    EXPECT_EQ(cell(1, 0), "5");
    // Zero remaining proves that the queued warning was really shown.
    EXPECT_EQ(dialogs.remaining(), 0);
    go(0, 0);
    EXPECT_EQ(stored()[1][0].toDouble(), 5.0);
    // The same distance as another climb's sample is fine here.
    go(1, 0);
    type("12");
    key(Qt::Key_Tab);
    go(0, 0);
    // The edited row is now at index 2, since stored() sorts by distance and 12 comes after 10.
    EXPECT_EQ(stored()[2][0].toDouble(), 12.0);
}

TEST_F(Samples, ANewRowNeedsBothNumbersAndBelongsToTheClimb)
{
    // Row 3 is the empty row for adding, below records 0 to 2.
    go(3, 0);
    type("7,5");
    key(Qt::Key_Tab);
    // The insertion is announced before the first cell's own BeforeColUpdate.
    EXPECT_EQ(events.first(), "BeforeInsert");
    dialogs.msgBox(vbOK, "'Altezza'");
    go(0, 0);   // leaving the incomplete row is refused: it stays current, in edit
    EXPECT_EQ(DBGrid1->Row(), 3);
    EXPECT_TRUE(DBGrid1->DataChanged());
    EXPECT_EQ(stored().size(), 3);
    go(3, 1);
    type("610");
    key(Qt::Key_Tab);
    go(0, 0);
    ASSERT_EQ(stored().size(), 4);
    // 7.5 sorts between 5 and 10, which puts the new row at index 2.
    EXPECT_EQ(stored()[2], QVariantList({7.5, 610, QString()}));
    EXPECT_EQ(sampleCount, 4);
    EXPECT_EQ(DBGrid1->RecordRows(), 4);
    EXPECT_EQ(DBGrid1->model()->rowCount(), 5);
    EXPECT_EQ(events.last(), "AfterInsert");
    // A new row with only a note: the distance is missing.
    go(4, 2);
    type("x");
    dialogs.msgBox(vbOK, "'Distanza'");
    other->setFocus();   // leaving the grid from the cell writes its row too
    // Its warning waits until the focus change has returned.
    EXPECT_EQ(dialogs.remaining(), 1);
    // Lets the pending events run, and with them the postponed warning.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.remaining(), 0);
    EXPECT_EQ(stored().size(), 4);
    // The refused row is still being edited, so the typed note is not lost.
    EXPECT_TRUE(DBGrid1->DataChanged());
}

TEST_F(Samples, KeyFiltersSeeTheGridsKeysAndEnterMovesToTheNextCell)
{
    // The filter gets the character code and can change it: 0 swallows the key, 13 is Enter and 8
    // is Backspace. It is connected to the grid but also sees the keys typed in a cell's editor.
    QObject::connect(ControlEvents::of(DBGrid1), &ControlEvents::KeyPress, [](int16_t *k) {
        if (*k == 13) {
            *k = 0;
            SendTab();
        } else if (!(*k >= '0' && *k <= '9') && *k != ',' && *k != 8) {
            *k = 0;
            Beep();
        }
    });
    go(0, 1);
    type("a");
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(QApplication::focusWidget(), DBGrid1);   // no editor was opened
    // The 2 opens an editor, the a is swallowed with a second beep and the 5 is added, which
    // leaves 25.
    type("2a5");
    EXPECT_EQ(dialogs.beeps(), 2);
    key(Qt::Key_Return);
    EXPECT_EQ(DBGrid1->Col(), 2);
    EXPECT_EQ(cell(0, 1), "25");
}

TEST_F(Samples, ATabMoveMadeByCodeFromACellGoesToTheNextCell)
{
    // As a key filter that sends Enter on by walking the focus chain does.
    QObject::connect(ControlEvents::of(DBGrid1), &ControlEvents::KeyPress, [](int16_t *k) {
        if (*k != 13)
            return;
        *k = 0;
        QWidget *f = QApplication::focusWidget();
        // Looks for the next visible, enabled widget that accepts Tab, and gives up once the chain
        // is back at its start.
        for (QWidget *w = f->nextInFocusChain(); w && w != f; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                // The reason matters: for a Tab move out of a cell the grid keeps the focus and
                // goes one cell on, while the mouse reason used further down really leaves it and
                // writes the row.
                w->setFocus(Qt::TabFocusReason);
                return;
            }
    });
    go(1, 0);
    type("6");
    key(Qt::Key_Return);
    EXPECT_EQ(DBGrid1->Col(), 1);
    EXPECT_EQ(DBGrid1->Row(), 1);
    EXPECT_TRUE(DBGrid1->hasFocus());
    EXPECT_EQ(cell(1, 0), "6");
    key(Qt::Key_Return);   // no cell open: the grid still moves on
    EXPECT_EQ(DBGrid1->Col(), 2);
    EXPECT_TRUE(DBGrid1->hasFocus());
    // Leaving by a click elsewhere writes the row.
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(stored()[1][0].toDouble(), 6.0);
}

// A new row being typed keeps an empty row under it: Tab from its last cell
// stores it and goes on there; Tab never wraps back to the first row, and from
// the grid's very last cell, with or without a cell being edited, it leaves.
TEST_F(Samples, TabThroughANewRowStoresItAndOpensTheNextOne)
{
    // Index of the row for adding, 3 with the sample data.
    const int last = DBGrid1->model()->rowCount() - 1;
    go(last, 0);
    type("7");
    key(Qt::Key_Tab);
    // Five rows: three records, the row being typed and a fresh empty one below it.
    EXPECT_EQ(DBGrid1->model()->rowCount(), last + 2);   // the empty row moved down
    type("610");
    key(Qt::Key_Tab);
    type("Rifugio");
    key(Qt::Key_Tab);
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(DBGrid1->currentIndex().row(), last + 1);
    // Still five, because the typed row has become a record and the empty row under it is the one
    // for adding.
    EXPECT_EQ(DBGrid1->model()->rowCount(), last + 2);

    // From column 0 of the empty row, two Tabs reach column 2 and the third leaves the grid.
    // Nothing was typed, so nothing is stored.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    // An open editor is a child of the grid, so the focus has to be outside both.
    EXPECT_FALSE(DBGrid1 == QApplication::focusWidget() || DBGrid1->isAncestorOf(QApplication::focusWidget()));

    // Without an open cell too.
    DBGrid1->setFocus();
    go(last + 1, 2);
    key(Qt::Key_Tab);
    EXPECT_FALSE(DBGrid1 == QApplication::focusWidget() || DBGrid1->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(Samples, ASelectedRowIsDeletedWithTheDeleteKey)
{
    int cancel = 1;
    // The handler reads cancel by reference: the first Delete is refused with 1, and the same
    // connection lets the second through after cancel becomes 0.
    auto c = QObject::connect(DBGrid1, &BoundGrid::BeforeDelete, [&](int *k) { *k = cancel; });
    DBGrid1->selectRow(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(stored().size(), 3);
    cancel = 0;
    key(Qt::Key_Delete);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(sampleCount, 2);
    EXPECT_EQ(DBGrid1->RecordRows(), 2);
    EXPECT_EQ(cell(1, 0), "10");
    // The handler refers to a local variable, while the grid lives on until the fixture is
    // destroyed.
    QObject::disconnect(c);
}

TEST_F(Samples, MouseAndHeaderEventsComeInTheirOrder)
{
    QStringList seen;
    QObject::connect(DBGrid1, &BoundGrid::MouseDown, [&](int b, int s, float, float) { seen << QStringLiteral("down %1 %2").arg(b).arg(s); });
    QObject::connect(DBGrid1, &BoundGrid::MouseUp, [&](int b, int s, float, float) { seen << QStringLiteral("up %1 %2").arg(b).arg(s); });
    QObject::connect(DBGrid1, &BoundGrid::HeadClick, [&](int col) { seen << QStringLiteral("head %1").arg(col); });
    QHeaderView *h = DBGrid1->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
    // Left button and Shift both arrive as 1, and HeadClick follows only after the button is
    // released.
    EXPECT_EQ(seen, QStringList({"down 1 1", "up 1 1", "head 1"}));
    seen.clear();
    QTest::mouseClick(DBGrid1->viewport(), Qt::RightButton, Qt::NoModifier,
                      DBGrid1->visualRect(DBGrid1->model()->index(0, 0)).center());
    // The right button arrives as 2. A click on a cell gives no HeadClick.
    EXPECT_EQ(seen, QStringList({"down 2 0", "up 2 0"}));
}

TEST_F(Samples, ANewRecordSourceOrRefreshRebuildsTheRows)
{
    Data2->setRecordSource("SELECT * FROM [CampioniSalite] WHERE [IDPercorso] = \"Stelvio\" ORDER BY [DistParz] DESC");
    // The new source takes effect here and replaces the recordset assigned in SetUp. The order is
    // descending, so the first row is now the longest distance, 24,3.
    Data2->Refresh();
    EXPECT_EQ(DBGrid1->RecordRows(), 3);
    EXPECT_EQ(cell(0, 2), "Passo");
    EXPECT_EQ(cell(0, 0), "24,3");
    // Rows the grid did not write appear on refresh.
    sample.db().Execute("DELETE FROM [CampioniSalite] WHERE [IDPercorso] = \"Stelvio\" AND [DistParz] = 0");
    Data2->Refresh();
    EXPECT_EQ(DBGrid1->RecordRows(), 2);
}

TEST(BoundGridErrors, AWriteTheDatabaseRefusesRaisesErrorAndKeepsTheRowInEdit)
{
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    ScriptedDialogs dialogs;
    dialogs.setOnUnexpected([](const QString &w) { ADD_FAILURE() << qPrintable(w); });
    DataControl dc;
    BoundGrid grid;
    grid.setDataSource(&dc);
    dc.setDatabase(sample.shared());
    dc.setRecordSource("SELECT [IDPercorso],[Lunghezza] FROM [Dati Salite] ORDER BY [IDPercorso]");
    dc.Refresh();
    ASSERT_EQ(grid.ColumnCount(), 2);   // one column per field when none were set up
    EXPECT_EQ(grid.Columns(1)->Caption(), "Lunghezza");
    QList<int> errors;
    QObject::connect(&grid, &BoundGrid::Error, [&](int e, int *r) {
        // Answering with vbDataErrContinue keeps the error message from being shown; a message box
        // would fail the test as unexpected.
        errors << e;
        *r = vbDataErrContinue;
    });
    grid.setCurrentIndex(grid.model()->index(1, 0));
    // Keys ignore case, so this collides with "Salita Test".
    grid.setText("salita test");   // the key of the other row
    EXPECT_FALSE(grid.UpdateRow());
    EXPECT_EQ(errors, QList<int>({dao::errDuplicateKey}));
    EXPECT_TRUE(grid.DataChanged());
    grid.setText("Passo Stelvio");
    // The same pending edit succeeds once the key is corrected, without starting the row again.
    EXPECT_TRUE(grid.UpdateRow());
    auto rs = sample.db().OpenRecordset("SELECT * FROM [Dati Salite] WHERE [IDPercorso] = \"Passo Stelvio\"");
    EXPECT_FALSE(rs->EOF());
}

TEST(BoundGridReadOnly, AViewIsShownWholeFormattedAndReadOnly)
{
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    DataControl data2;
    BoundGrid grid;
    grid.addColumn("IDPercorso", "Nome Salita");
    grid.addColumn("Lunghezza", "Lunghezza")->setNumberFormat("0.#0");
    grid.setAllowAddNew(true);   // a read-only source offers no row for adding anyway
    grid.setDataSource(&data2);
    data2.setDatabase(sample.shared());
    data2.setRecordSource("SELECT * FROM [Riepilogo Salite] ORDER BY [Data]");
    data2.Refresh();
    // Three records and no row for adding, although adding was allowed above.
    ASSERT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "Stelvio");
    // The format always shows two decimals, so 24.3 becomes "24,30" with the locale's comma.
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), "24,30");
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    grid.setCurrentIndex(grid.model()->index(2, 1));
    EXPECT_EQ(data2.Recordset()->AbsolutePosition(), 2);
    EXPECT_EQ(grid.Columns(grid.Col())->DataField(), "Lunghezza");
    EXPECT_FLOAT_EQ(vb::CSng(grid.Columns(grid.Col())->Value()), 10.0f);
}
