/*
 * Checks how a DataControl moves through a recordset, fills the widgets bound to its fields and
 * writes the changed ones back. When a changed row is left, by a button, by code on the recordset
 * or by unloading the form, Validate comes first, then the write, then the new row. Validate can
 * drop the write or the move, and a refused write keeps both the row and the typed text. The Card
 * fixture logs these events and reads the table through a separate recordset, so boxes and stored
 * values can be compared. The last tests cover an empty table and the unloading of a form.
 */
#include "platform/forms/DataControl.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/vb/vb.h"
#include "tests/support/SampleDb.h"

#include "FormsTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// A card with a navigator on the climbs and three bound boxes.
struct Card : ::testing::Test
{
    // Numbers use a decimal comma in the boxes, so 24.3 is shown as "24,3" and "12,5" is read as
    // 12.5.
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    ScriptedDialogs dialogs;
    // Parent and owner of the data control and the boxes. Declared after the database, it is
    // destroyed before it.
    QWidget form;
    DataControl *Data1 = new DataControl(&form);
    QLineEdit *txtName = new QLineEdit(&form);
    QLineEdit *txtLen = new QLineEdit(&form);
    QLineEdit *txtTop = new QLineEdit(&form);
    int repositions = 0;
    // The action code of each Validate in order; an empty list means that none was raised.
    QList<int> actions;

    void SetUp() override
    {
        dialogs.setOnUnexpected([](const QString &w) { ADD_FAILURE() << qPrintable(w); });
        Data1->bind(txtName, "IDPercorso");
        Data1->bind(txtLen, "Lunghezza");
        Data1->bind(txtTop, "Quotafinale");
        // Connected before Refresh(), so showing the first row already counts as one reposition in
        // each test.
        QObject::connect(Data1, &DataControl::Reposition, [this] { ++repositions; });
        QObject::connect(Data1, &DataControl::Validate, [this](int *a, int *) { actions << *a; });
        Data1->setDatabase(sample.shared());
        Data1->setRecordSource("SELECT * FROM [Dati Salite] ORDER BY IDPercorso");
        Data1->Refresh();
    }

    void click(const char *button)
    {
        QTest::mouseClick(Data1->findChild<QToolButton *>(button), Qt::LeftButton);
    }

    // What the file holds, read on a recordset of its own.
    QVariant stored(const QString &name, const QString &field)
    {
        auto rs = sample.db().OpenRecordset("SELECT * FROM [Dati Salite] WHERE [IDPercorso] = ?",
                                            dao::dbOpenSnapshot, {name});
        // An invalid QVariant means that there is no such row, which is what the isValid() checks
        // rely on.
        return rs->EOF() ? QVariant() : rs->Fields(field).Value();
    }

    // The key of the recordset's current row, which differs from the text in txtName while a
    // changed name is not written.
    QString current() { return Data1->Recordset()->Fields("IDPercorso").Value().toString(); }
};

} // namespace

TEST_F(Card, RefreshShowsTheFirstRowAndTheButtonsMoveWithinTheRows)
{
    EXPECT_EQ(repositions, 1);
    EXPECT_EQ(txtName->text(), "Salita Test");
    EXPECT_EQ(txtLen->text(), "10");
    click("btnNext");
    EXPECT_EQ(txtName->text(), "Stelvio");
    EXPECT_EQ(txtLen->text(), "24,3");
    click("btnNext");   // past the last row the navigator stays on the last
    EXPECT_EQ(txtName->text(), "Stelvio");
    EXPECT_FALSE(Data1->Recordset()->EOF());
    click("btnFirst");
    click("btnPrevious");
    EXPECT_EQ(txtName->text(), "Salita Test");
    EXPECT_FALSE(Data1->Recordset()->BOF());
    // One from Refresh() and one for each of the four clicks, including the two that stayed on the
    // same row.
    EXPECT_EQ(repositions, 5);
    EXPECT_TRUE(actions.isEmpty());   // nothing was changed, nothing validated
    Data1->setCaption("1");
    EXPECT_EQ(Data1->findChild<QLabel *>("Caption")->text(), "1");
}

TEST_F(Card, AChangedRowIsValidatedAndWrittenWhenTheNavigatorLeavesIt)
{
    // Setting the text by code counts as a change just as typing does, and it is tracked for each
    // control.
    txtLen->setText("12,5");
    EXPECT_TRUE(DataControl::DataChanged(txtLen));
    EXPECT_FALSE(DataControl::DataChanged(txtTop));
    click("btnNext");
    EXPECT_EQ(actions, QList<int>({vbDataActionMoveNext}));
    EXPECT_FLOAT_EQ(stored("Salita Test", "Lunghezza").toFloat(), 12.5f);
    EXPECT_EQ(txtName->text(), "Stelvio");
    // Showing the next row clears the marks, so values loaded from the recordset do not count as
    // changes.
    EXPECT_FALSE(DataControl::DataChanged(txtLen));
}

TEST_F(Card, ValidateCanDropTheSaveOrSingleControls)
{
    // Save off: nothing written, the move goes on.
    auto c = QObject::connect(Data1, &DataControl::Validate, [](int *, int *save) { *save = 0; });
    // With save set to 0 the typed 99 is dropped: the table keeps 10 and the navigator still goes
    // to the last row.
    txtLen->setText("99");
    click("btnLast");
    EXPECT_FLOAT_EQ(stored("Salita Test", "Lunghezza").toFloat(), 10.0f);
    EXPECT_EQ(txtName->text(), "Stelvio");
    // Each handler is removed before the next one is connected, so only one rule applies at a
    // time. The fixture's logging handler stays.
    QObject::disconnect(c);
    // A control marked unchanged is not written; the others are.
    c = QObject::connect(Data1, &DataControl::Validate,
                         [this](int *, int *) { DataControl::setDataChanged(txtLen, false); });
    txtLen->setText("30");
    txtTop->setText("2800");
    click("btnFirst");
    QObject::disconnect(c);
    // The 30 typed for the length was unmarked in Validate, so 24.3 stays, while 2800 is written
    // by the same move.
    EXPECT_FLOAT_EQ(stored("Stelvio", "Lunghezza").toFloat(), 24.3f);
    EXPECT_EQ(stored("Stelvio", "Quotafinale").toInt(), 2800);
    // Action cancelled: the navigator does not move.
    c = QObject::connect(Data1, &DataControl::Validate, [](int *a, int *) { *a = vbDataActionCancel; });
    txtTop->setText("900");
    click("btnNext");
    EXPECT_EQ(txtName->text(), "Salita Test");
    // The cancelled move also leaves the typed text in the box.
    EXPECT_EQ(txtTop->text(), "900");
}

TEST_F(Card, MovesMadeByCodeWriteTheRowLeftAndFollowTheRecordset)
{
    txtTop->setText("850");
    // The recordset is moved directly, yet the data control validates and writes the row first, as
    // it does for its buttons.
    Data1->Recordset()->MoveNext();
    EXPECT_EQ(actions, QList<int>({vbDataActionMoveNext}));
    EXPECT_EQ(stored("Salita Test", "Quotafinale").toInt(), 850);
    EXPECT_EQ(txtName->text(), "Stelvio");
    // Setting the bookmark to itself repositions too, writing what was typed.
    const int before = repositions;
    txtTop->setText("2760");
    Data1->Recordset()->setBookmark(Data1->Recordset()->Bookmark());
    EXPECT_EQ(repositions, before + 1);
    // The action tells Validate what caused the move: here a bookmark, before it a MoveNext.
    EXPECT_EQ(actions.last(), vbDataActionBookmark);
    EXPECT_EQ(stored("Stelvio", "Quotafinale").toInt(), 2760);
    EXPECT_EQ(txtTop->text(), "2760");
    // A search that finds a row is a move like any other.
    Data1->Recordset()->FindFirst("[IDPercorso] = \"Salita Test\"");
    EXPECT_EQ(txtName->text(), "Salita Test");
}

TEST_F(Card, ARefusedWriteReportsAndStaysOnTheRowWithTheTypedText)
{
    click("btnLast");
    txtName->setText("salita test");   // the key of another row (keys ignore case)
    QList<int> errors;
    auto c = QObject::connect(Data1, &DataControl::Error, [&](int err, int *response) {
        errors << err;
        *response = vbDataErrContinue;
    });
    click("btnFirst");
    EXPECT_EQ(errors, QList<int>({dao::errDuplicateKey}));
    // The recordset stays on the old row while the box keeps the refused text, so the user can
    // correct it.
    EXPECT_EQ(current(), "Stelvio");
    EXPECT_EQ(txtName->text(), "salita test");
    EXPECT_TRUE(DataControl::DataChanged(txtName));
    // From here on nobody answers the error, so the next refusal has to show the queued message
    // box.
    QObject::disconnect(c);
    // A move by code is undone the same way; with no answer the error is shown.
    dialogs.msgBox(vbOK);
    Data1->Recordset()->MoveFirst();
    EXPECT_EQ(current(), "Stelvio");
    EXPECT_EQ(txtName->text(), "salita test");
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(MsgBoxIcon(dialogs.shown()[0].style), vbCritical);
    // The lookup ignores case and finds the original row; with the next check it shows that
    // neither row was renamed or lost.
    EXPECT_TRUE(stored("salita test", "IDPercorso").isValid());
    EXPECT_TRUE(stored("Stelvio", "IDPercorso").isValid());
}

TEST_F(Card, AnAdditionShowsAnEmptyRowAndIsStoredOnlyByUpdateRecord)
{
    txtTop->setText("801");   // a pending change of the row left is written first
    Data1->Recordset()->AddNew();
    // Starting an addition counts as leaving the row, so its pending change goes through Validate
    // with this action.
    EXPECT_EQ(actions, QList<int>({vbDataActionAddNew}));
    EXPECT_EQ(stored("Salita Test", "Quotafinale").toInt(), 801);
    EXPECT_EQ(txtName->text(), "");
    EXPECT_EQ(txtLen->text(), "");
    txtName->setText("Mortirolo");
    txtLen->setText("12,4");
    // Writes the addition directly from the boxes, without raising Validate; the single entry in
    // actions is still the one from AddNew.
    Data1->UpdateRecord();
    EXPECT_EQ(actions.size(), 1);   // no Validate
    // Storing an addition does not make it the current row; the LastModified bookmark leads to it.
    Data1->Recordset()->setBookmark(Data1->Recordset()->LastModified());
    EXPECT_EQ(txtName->text(), "Mortirolo");
    EXPECT_EQ(txtLen->text(), "12,4");
    EXPECT_TRUE(txtTop->text().isEmpty());   // an empty box stored no value
    EXPECT_TRUE(stored("Mortirolo", "Quotafinale").isNull());
    // Refresh drops an addition in progress and shows the first row.
    Data1->Recordset()->AddNew();
    txtName->setText("Gavia");
    Data1->Refresh();
    // "Mortirolo" sorts before "Salita Test", so it is now the first row.
    EXPECT_EQ(txtName->text(), "Mortirolo");
    EXPECT_FALSE(stored("Gavia", "IDPercorso").isValid());
    // The two sample rows plus Mortirolo; Gavia was never stored.
    EXPECT_EQ(Data1->Recordset()->RecordCount(), 3);
}

TEST_F(Card, ARefusedAdditionStaysInProgress)
{
    Data1->Recordset()->AddNew();
    txtName->setText("Stelvio");
    // UpdateRecord() reports a refusal to its caller by throwing, so code that calls it must be
    // ready to catch dao::Error.
    EXPECT_THROW(Data1->UpdateRecord(), dao::Error);
    EXPECT_EQ(Data1->Recordset()->EditMode(), dao::dbEditAdd);
    txtName->setText("Gavia");
    // Completes the addition begun above; no second AddNew is needed.
    Data1->UpdateRecord();
    EXPECT_TRUE(stored("Gavia", "IDPercorso").isValid());
}

TEST_F(Card, AfterADeleteNothingIsWrittenAndPastTheEndShowsEmptyBoxes)
{
    click("btnLast");
    txtTop->setText("1");
    // The row that the typed "1" belonged to is gone, so the following move has nothing to
    // validate or write.
    Data1->Recordset()->Delete();
    Data1->Recordset()->MoveNext();
    // A move by code can go past the last row, whereas the Next button stops on it.
    EXPECT_TRUE(Data1->Recordset()->EOF());
    EXPECT_EQ(txtName->text(), "");
    EXPECT_TRUE(actions.isEmpty());
    Data1->Recordset()->MoveLast();
    EXPECT_EQ(txtName->text(), "Salita Test");
    // The leftover "1" was not written to the neighbouring row, which keeps its 800.
    EXPECT_EQ(stored("Salita Test", "Quotafinale").toInt(), 800);
}

TEST_F(Card, AnAssignedSharedRecordsetIsKeptByRefreshUntilTheSourceChanges)
{
    std::shared_ptr<dao::Recordset> shared(sample.db().OpenRecordset("Dati Salite"));
    Data1->setRecordset(shared);
    // Names the same table that the shared recordset was opened on, so Refresh() keeps that object
    // and only goes back to its first row.
    Data1->setRecordSource("Dati Salite");
    shared->MoveLast();
    Data1->Refresh();
    EXPECT_EQ(Data1->Recordset(), shared);
    EXPECT_EQ(shared->AbsolutePosition(), 0);
    Data1->setRecordSource("SELECT * FROM [Dati Salite] WHERE [IDPercorso] = \"Stelvio\"");
    Data1->Refresh();
    // A different source makes Refresh() open a recordset of its own in place of the shared one.
    EXPECT_NE(Data1->Recordset(), shared);
    EXPECT_EQ(txtName->text(), "Stelvio");
    // A closed recordset empties the boxes.
    Data1->Recordset()->Close();
    EXPECT_EQ(txtName->text(), "");
}

TEST_F(Card, FillingABoundComboListKeepsTheFieldsValueShown)
{
    QComboBox cmb;
    cmb.setEditable(true);
    Data1->bind(&cmb, "IDPercorso");
    EXPECT_EQ(cmb.currentText(), "Salita Test");
    // Filling an empty QComboBox normally selects its first item, which would show "Giro del lago"
    // and mark the box as changed.
    cmb.addItems({"Giro del lago", "Stelvio"});
    EXPECT_EQ(cmb.currentText(), "Salita Test");
    EXPECT_FALSE(DataControl::DataChanged(&cmb));
    cmb.setEditText("Stelvio");
    EXPECT_TRUE(DataControl::DataChanged(&cmb));
    // The box is local and goes out of scope before the data control, so it is unbound first.
    Data1->unbind(&cmb);
}

TEST(DataControlEmpty, AnEmptyTableShowsNothingAndTheButtonsDoNothing)
{
    testenv::SampleDb sample(testenv::SampleDb::Empty);
    DataControl dc;
    QLineEdit box;
    dc.bind(&box, "IDPercorso");
    // Some text is put in beforehand, so the empty box after Refresh() shows that it was cleared.
    box.setText("x");
    dc.setDatabase(sample.shared());
    dc.setRecordSource("Dati Salite");
    dc.Refresh();
    EXPECT_EQ(box.text(), "");
    for (const char *b : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
        QTest::mouseClick(dc.findChild<QToolButton *>(b), Qt::LeftButton);
    EXPECT_TRUE(dc.Recordset()->EOF());
    // Without a current row or an addition there is nothing to write to, and the call throws.
    EXPECT_THROW(dc.UpdateRecord(), dao::Error);
}

// ---- Unloading the form -----------------------------------------------------------------

TEST(DataControlUnload, PendingChangesAreWrittenAndAnAdditionIsDropped)
{
    vb::LocaleScope locale{vb::Locale::italian()};
    testenv::SampleDb sample;
    // Opens the form, binds it and shows the first row. It is called again after the first unload,
    // to begin the second case with a freshly set up form.
    auto open = [&] {
        auto *f = Forms::get<frmScheda>();
        f->cmbName->setEditable(true);
        f->Data1->bind(f->cmbName, "IDPercorso");
        f->Data1->bind(f->txtDesc, "Descrizione");
        QObject::connect(f->Data1, &DataControl::Validate, [f](int *a, int *) { f->actions << *a; });
        f->Data1->setDatabase(sample.shared());
        f->Data1->setRecordSource("SELECT * FROM [Dati Salite] ORDER BY IDPercorso");
        f->Data1->Refresh();
        return f;
    };
    frmScheda *f = open();
    EXPECT_EQ(f->cmbName->currentText(), "Salita Test");
    f->txtDesc->setPlainText("Dura.");
    EXPECT_TRUE(DataControl::DataChanged(f->txtDesc));
    Forms::unload<frmScheda>();
    // f can still be read after unloading, because the widget is deleted only when its
    // DeferredDelete event is handled.
    EXPECT_EQ(f->actions, QList<int>({vbDataActionUnload}));
    EXPECT_TRUE(f->unloaded);
    auto rs = sample.db().OpenRecordset("SELECT [Descrizione] FROM [Dati Salite] WHERE [IDPercorso] = \"Salita Test\"");
    EXPECT_EQ(rs->Fields(0).Value().toString(), "Dura.");

    f = open();
    f->Data1->Recordset()->AddNew();
    f->cmbName->setEditText("Gavia");
    Forms::unload<frmScheda>();
    // Unloading adds no entry for the addition: at most the one from AddNew itself is there.
    EXPECT_TRUE(f->actions.isEmpty() || f->actions == QList<int>({vbDataActionAddNew}));
    rs = sample.db().OpenRecordset("SELECT * FROM [Dati Salite] WHERE [IDPercorso] = \"Gavia\"");
    EXPECT_TRUE(rs->EOF());
    // Deletes the unloaded forms now, while the sample database and the locale still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DataControlUnload, AnUnloadedFormKeepsNoDatabaseFileInUse)
{
    testenv::SampleDb sample;
    // The sample's own connection has to go first, or it would hold the file that is opened
    // exclusively below.
    sample.close();
    auto db = dao::OpenDatabase(sample.path(), true, false, testenv::SampleDb::connect());
    frmScheda *f = Forms::get<frmScheda>();
    f->Data1->bind(f->txtDesc, "Descrizione");
    f->Data1->setDatabase(db);
    f->Data1->setRecordSource("Dati Salite");
    f->Data1->Refresh();
    // Gives up the test's reference, so only the form's data control can still keep the database
    // open.
    db.reset();
    Forms::unload<frmScheda>();
    // The widget is not deleted yet, but the file is free again.
    std::shared_ptr<dao::Database> again;
    // An exclusive open succeeds only if no other connection holds the file, so it shows that
    // unloading released it without waiting for the widget's deletion.
    EXPECT_NO_THROW(again = dao::OpenDatabase(sample.path(), true, false, testenv::SampleDb::connect()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
