// The two time cards driven through their controls: the lists of their
// combos, the list test on leaving a combo, new times with their
// completeness and refused texts, the navigator that never writes a combo,
// the notes, deletes and what unloading gives back.
#include "card_fixture.h"

#include "main/cards/frmTempiAll.h"
#include "main/cards/frmTempiSal.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace bikeroutine;

// Drives the climb and training time cards as a user would, by typing, clicking and moving the
// navigator, then reads the tables back to see what was stored. Expected message boxes are
// announced to the dialogs object before the click that raises them. The combos get special care:
// a typed name must be in the list when the combo is left, a new record takes its names from them,
// and moving through stored records must not write them. Opening a card hides the main panel and
// fills shared recordsets, and closing it has to undo both.
class TimeCards : public CardTest
{
protected:
    static QComboBox *combo(QWidget *card, const QString &name) { return ctl<QComboBox>(card, name); }
    static QStringList items(QComboBox *c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
    // Types into a combo's text and leaves it for the date box, as the user would.
    static void typeAndLeave(QWidget *card, const QString &name, const QString &keys)
    {
        QComboBox *c = combo(card, name);
        // The keys go into the combo's line edit, so a test can enter a name that the list doesn't
        // have; leaving is what triggers the list test.
        type(c->lineEdit(), keys);
        leave(c);
    }
    int climbTimes(const QString &where = QString(), const QVariantList &params = {})
    {
        // The condition is appended as it stands, so it must begin with a blank; values go through
        // the parameters.
        return scalar("SELECT Count(*) FROM [Tempi Salita]" + where, params).toInt();
    }
};

TEST_F(TimeCards, ClimbTimesOpenInDateOrderWithSortedListsAndEnableNothing)
{
    useDatabase();
    w->btnTempiSalita->click();
    auto *card = forms::Forms::find<frmTempiSal>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), " Tempi di Salita");
    EXPECT_EQ(ActiveDataForm, "frmTempiSal");
    EXPECT_FALSE(w->pctMain->isVisible());
    EXPECT_FALSE(w->Button("Print")->isEnabled());
    EXPECT_FALSE(w->Button("Find")->isEnabled());
    EXPECT_EQ(card->Navigator()->objectName(), "DataTSal");
    EXPECT_EQ(text(card, "lblFooter"), "Tempo di Salita numero:");
    EXPECT_EQ(text(card, "lblNumero"), "3");
    // The navigator shows the position, 1, while lblNumero above shows the total, 3.
    EXPECT_EQ(card->Navigator()->Caption(), "1");
    EXPECT_EQ(card->findChild<QPushButton *>("cmdModify"), nullptr);

    EXPECT_EQ(items(combo(card, "cmbIDPers")), QStringList({"BIANCHI", "NERI", "ROSSI", "VERDI"}));
    EXPECT_EQ(items(combo(card, "cmbIDPercorso")), QStringList({"Salita Test", "Stelvio"}));
    // Filling the combos reads both recordsets to their end, yet they stay open until the card
    // closes.
    EXPECT_TRUE(rsAtleti->EOF());
    EXPECT_TRUE(rsSalite->EOF());

    EXPECT_EQ(combo(card, "cmbIDPers")->currentText(), "ROSSI");
    EXPECT_EQ(combo(card, "cmbIDPercorso")->currentText(), "Salita Test");
    EXPECT_EQ(text(card, "txtFields(2)"), "01/07/2020");
    EXPECT_EQ(text(card, "txtFields(3)"), "01:00:00");
    EXPECT_EQ(text(card, "txtFields(4)"), "39");
    EXPECT_EQ(text(card, "txtFields(5)"), "25");
    // Here the combo must follow the record: the last time belongs to BIANCHI.
    card->Navigator()->MoveLast();
    EXPECT_EQ(combo(card, "cmbIDPers")->currentText(), "BIANCHI");

    // Notes start hidden and follow their button.
    auto *notes = ctl<QPlainTextEdit>(card, "txtDesc");
    EXPECT_TRUE(notes->isHidden());
    click(card, "cmdDesc");
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(ctl<QPushButton>(card, "cmdDesc")->text(), "Nascondi No&te <<");
    click(card, "cmdDesc");
    EXPECT_TRUE(notes->isHidden());
    EXPECT_EQ(ctl<QPushButton>(card, "cmdDesc")->text(), "No&te >>");

    click(card, "cmdClose");
    EXPECT_FALSE(forms::Forms::isLoaded<frmTempiSal>());
    // The recordsets are shared variables, so the card must release them itself when it unloads.
    EXPECT_FALSE(rsAtleti || rsSalite || rsTempiSalita);
    EXPECT_TRUE(w->pctMain->isVisible());
}

TEST_F(TimeCards, ANewClimbTimeNeedsListedNamesAndEveryFieldAndIsWrittenWhole)
{
    useDatabase();
    auto *card = open<frmTempiSal>("frmTempiSal");
    click(card, "cmdAdd");
    EXPECT_TRUE(card->AddMode);
    // The new record is already counted, three stored plus one, although nothing has been written
    // yet.
    EXPECT_EQ(text(card, "lblNumero"), "4");
    EXPECT_EQ(combo(card, "cmbIDPers")->currentText(), kSelezionare);
    EXPECT_EQ(combo(card, "cmbIDPercorso")->currentText(), kSelezionare);
    EXPECT_EQ(QApplication::focusWidget(), combo(card, "cmbIDPers"));

    // Not in the list, even by letter case only: the prompt comes back.
    typeAndLeave(card, "cmbIDPers", "bianchi");
    EXPECT_EQ(combo(card, "cmbIDPers")->currentText(), kSelezionare);
    typeAndLeave(card, "cmbIDPercorso", "Mortirolo");
    EXPECT_EQ(combo(card, "cmbIDPercorso")->currentText(), kSelezionare);
    typeAndLeave(card, "cmbIDPers", "BIANCHI");
    EXPECT_EQ(combo(card, "cmbIDPers")->currentText(), "BIANCHI");

    type(box(card, "txtFields(2)"), "10/07/2020");
    type(box(card, "txtFields(3)"), "2:5:30");
    // Leaving the box pads each part to two digits, so 2:5:30 becomes 02:05:30.
    leave(box(card, "txtFields(3)"));
    EXPECT_EQ(text(card, "txtFields(3)"), "02:05:30");
    // Gears take two digits at most.
    type(box(card, "txtFields(4)"), "531");
    EXPECT_EQ(text(card, "txtFields(4)"), "53");

    // The climb still on the prompt, then the sprocket empty: incomplete.
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata\nin tutte le sue voci !");
    // The prompt text in the climb combo counts as no choice, so this save is refused.
    click(card, "cmdUpdate");
    typeAndLeave(card, "cmbIDPercorso", "Stelvio");
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata");
    click(card, "cmdUpdate");
    // The mask 0x70 keeps the icon bits of the style and drops those for the buttons and the
    // default button.
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbInformation);
    EXPECT_TRUE(card->AddMode);
    // Two refused saves must leave the table at its three records, with no half-filled row.
    EXPECT_EQ(climbTimes(), 3);

    type(box(card, "txtFields(5)"), "19");
    click(card, "cmdUpdate");
    EXPECT_FALSE(card->AddMode);
    EXPECT_EQ(text(card, "lblNumero"), "4");
    EXPECT_EQ(text(card, "txtFields(2)"), "10/07/2020");
    // Date literals in the SQL put the month first: #07/10/2020# is the 10/07/2020 typed above.
    auto rs = db->db().OpenRecordset("SELECT * FROM [Tempi Salita] WHERE [Data] = #07/10/2020#", dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("IDPersonale").Value().toString(), "BIANCHI");
    EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Stelvio");
    EXPECT_EQ(vb::CStr(rs->Fields("Tempo").Value()), "02:05:30");
    EXPECT_EQ(rs->Fields("Anteriore").Value().toInt(), 53);
    EXPECT_EQ(rs->Fields("Posteriore").Value().toInt(), 19);
}

TEST_F(TimeCards, ATimeOrDateThatIsNoneIsRefusedAndNothingIsSaved)
{
    useDatabase();
    auto *card = open<frmTempiSal>("frmTempiSal");
    click(card, "cmdAdd");
    typeAndLeave(card, "cmbIDPers", "VERDI");
    typeAndLeave(card, "cmbIDPercorso", "Stelvio");
    type(box(card, "txtFields(2)"), "11/07/2020");
    type(box(card, "txtFields(4)"), "39");
    type(box(card, "txtFields(5)"), "21");

    // Leaving the time box with an hour past the day: beep, emptied, focus kept.
    QLineEdit *tempo = box(card, "txtFields(3)");
    type(tempo, "25:00");
    // The beep counter keeps running, so the test compares it with its value just before the
    // action.
    int beeps = dialogs->beeps();
    leave(tempo);
    EXPECT_EQ(dialogs->beeps(), beeps + 1);
    EXPECT_EQ(tempo->text(), "");

    // Pasted texts that the filters never saw meet the same checks at the save.
    const struct { const char *box; const char *bad; } cases[] = {
        {"txtFields(3)", "1:75:00"}, {"txtFields(2)", "32/13/2020"}, {"txtFields(5)", "2x"}};
    for (const auto &c : cases) {
        // A refused save empties the bad box, so each round refills all three. After 1:75:00, for
        // example, the time box is blank and would spoil the date case.
        type(tempo, "01:10:00");
        type(box(card, "txtFields(2)"), "11/07/2020");
        type(box(card, "txtFields(5)"), "21");
        // setText sends no key events, so the text gets past the filtering of typed keys and the
        // save has to catch it.
        box(card, QLatin1String(c.box))->setText(QLatin1String(c.bad));
        // Read again after the typing, so that the difference counts the beep of the save alone.
        beeps = dialogs->beeps();
        dialogs->msgBox(forms::vbOK, "La scheda non è stata completata\nin tutte le sue voci !");
        click(card, "cmdUpdate");
        EXPECT_EQ(dialogs->beeps(), beeps + 1) << c.bad;
        EXPECT_EQ(text(card, QLatin1String(c.box)), "") << c.bad;
        EXPECT_TRUE(card->AddMode) << c.bad;
        EXPECT_EQ(climbTimes(" WHERE [IDPersonale] = ?", {"VERDI"}), 0) << c.bad;
    }
}

TEST_F(TimeCards, MovingOnWritesTheEditsButNeverTheCombos)
{
    useDatabase();
    auto *card = open<frmTempiSal>("frmTempiSal");
    // Another listed athlete and climb, a new sprocket and a note on the first time.
    typeAndLeave(card, "cmbIDPers", "NERI");
    // Both names are in their lists and pass the list test, so what keeps them out of the record
    // below is the navigator's rule and not a refusal.
    typeAndLeave(card, "cmbIDPercorso", "Stelvio");
    type(box(card, "txtFields(5)"), "27");
    click(card, "cmdDesc");
    ctl<QPlainTextEdit>(card, "txtDesc")->setPlainText("Vento contrario");
    // Moving first stores the edits of the record being left, then shows the next one.
    card->Navigator()->MoveNext();
    EXPECT_EQ(text(card, "txtFields(2)"), "02/07/2020");
    auto rs = db->db().OpenRecordset("SELECT * FROM [Tempi Salita] WHERE [Data] = #07/01/2020#", dao::dbOpenSnapshot);
    // Athlete and climb are still the stored ones, while the sprocket and the note from the same
    // move were written.
    EXPECT_EQ(rs->Fields("IDPersonale").Value().toString(), "ROSSI");
    EXPECT_EQ(rs->Fields("IDPercorso").Value().toString(), "Salita Test");
    EXPECT_EQ(rs->Fields("Posteriore").Value().toInt(), 27);
    EXPECT_EQ(rs->Fields("Note").Value().toString(), "Vento contrario");

    // A combo left on the list prompt does not hold the navigator either.
    typeAndLeave(card, "cmbIDPers", "nessuno");
    type(box(card, "txtFields(4)"), "34");
    card->Navigator()->MoveNext();
    EXPECT_EQ(text(card, "txtFields(2)"), "03/07/2020");
    // The second record took the new front gear and still belongs to ROSSI, so the prompt text did
    // not reach the table.
    EXPECT_EQ(climbTimes(" WHERE [IDPersonale] = ? AND [Anteriore] = 34", {"ROSSI"}), 1);
}

TEST_F(TimeCards, TrainingsOnAnEmptyTableNeedNoGearsAndDeleteAfterAsking)
{
    useDatabase();
    // Emptied before the card opens, so the card has to start with no current record.
    db->db().Execute("DELETE FROM [Tempi Allenamento]");
    db->db().Execute("INSERT INTO [Dati Percorsi] ([IDPercorso],[Lunghezza]) VALUES (\"Anello\", 12)");
    w->btnTempiAll->click();
    auto *card = forms::Forms::find<frmTempiAll>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), " Tempi di Allenamento");
    EXPECT_EQ(text(card, "lblFooter"), " Allenamento numero:");
    EXPECT_EQ(text(card, "lblNumero"), "0");
    EXPECT_EQ(card->Navigator()->Caption(), "0");
    // With no record there is nothing to delete, so the button is off; it must go off again after
    // the last delete.
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());
    // Trainings have no gear boxes, so names, date and time are enough for the save below to count
    // as complete.
    EXPECT_EQ(card->findChild<QLineEdit *>("txtFields(4)"), nullptr);
    EXPECT_EQ(items(combo(card, "cmbIDPercorso")), QStringList({"Anello", "Giro del lago"}));

    click(card, "cmdAdd");
    EXPECT_EQ(text(card, "lblNumero"), "1");
    typeAndLeave(card, "cmbIDPers", "VERDI");
    typeAndLeave(card, "cmbIDPercorso", "Anello");
    type(box(card, "txtFields(2)"), "12/06/2020");
    type(box(card, "txtFields(3)"), "0:31:10");
    click(card, "cmdUpdate");
    EXPECT_FALSE(card->AddMode);
    EXPECT_EQ(text(card, "lblNumero"), "1");
    EXPECT_EQ(scalar("SELECT [IDPercorso] FROM [Tempi Allenamento] WHERE [IDPersonale] = ?", {"VERDI"}).toString(),
              "Anello");

    dialogs->msgBox(forms::vbCancel, "La corrente scheda verrà eliminata!");
    click(card, "cmdDelete");
    // The second button, Cancel, is the default, so a hasty Enter keeps the record.
    EXPECT_EQ(dialogs->shown().last().style, forms::vbOKCancel | forms::vbQuestion | forms::vbDefaultButton2);
    // The first answer was Cancel, so the record must still be there; the OK that follows removes
    // it.
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento]").toInt(), 1);
    dialogs->msgBox(forms::vbOK);
    click(card, "cmdDelete");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento]").toInt(), 0);
    EXPECT_EQ(text(card, "lblNumero"), "0");
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());

    click(card, "cmdClose");
    EXPECT_FALSE(rsAtleti || rsPercorsi || rsTempiAll);
    EXPECT_TRUE(w->pctMain->isVisible());
}
