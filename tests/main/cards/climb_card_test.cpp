// The climb card driven through its controls: load and footer, indicators and
// simulator on the worked example, the modes and checks of the record buttons,
// the implicit write on moving away, renames and deletes with their samples
// and times, the key filters and the indicator colours.
#include "card_fixture.h"

#include "main/cards/Aritmetica.h"

#include <QGroupBox>
#include <QToolButton>
#include <QRadioButton>

using namespace bikeroutine;

namespace {
QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
} // namespace

class ClimbCard : public CardTest
{
protected:
    // The database has to be in place before the form opens, because the card shows its first
    // climb on load. The pointer is kept in card as well as returned, so next() and last() need
    // this call first; after cmdClose the tests ask Forms::isLoaded instead of using the pointer.
    frmDatiSal *openClimbs(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        useDatabase(content);
        return card = open<frmDatiSal>(QStringLiteral("frmDatiSal"));
    }
    void next() { card->Navigator()->MoveNext(); }
    void last() { card->Navigator()->MoveLast(); }
    frmDatiSal *card = nullptr;
};

// Opens the card through the main window's button rather than openClimbs(), so that the effects on
// the main window (status panel, pointer, toolbar, menus) are checked both on opening and on
// closing.
TEST_F(ClimbCard, LoadShowsTheFirstClimbWithIndicatorsAndTheWorkedSimulation)
{
    useDatabase();
    w->btnDatiGenerali[1]->click();
    card = forms::Forms::find<frmDatiSal>();
    // A fatal assertion, since the lines below dereference card.
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");
    EXPECT_EQ(w->MousePointer(), forms::vbDefault);
    EXPECT_EQ(card->windowTitle(), "  Dati Salite");
    EXPECT_EQ(ActiveDataForm, "frmDatiSal");
    EXPECT_FALSE(w->pctMain->isVisible());
    EXPECT_TRUE(w->Button("Print")->isEnabled());
    EXPECT_TRUE(w->Button("Find")->isEnabled());
    EXPECT_TRUE(w->mnuExportTxt->isEnabled());
    EXPECT_TRUE(w->mnuTool[0]->isEnabled());
    EXPECT_FALSE(w->Button("SortAsc")->isEnabled());

    EXPECT_EQ(text(card, "txtFields(0)"), "Salita Test");
    // lblNumero holds the number of climbs while the navigator caption holds the position, so the
    // first of two records reads 2 and 1.
    EXPECT_EQ(text(card, "lblNumero"), "2");
    EXPECT_EQ(card->Navigator()->Caption(), "1");
    EXPECT_FALSE(ctl(card, "cmdUpdate")->isEnabled());

    // 600 m over 10 km.
    EXPECT_EQ(text(card, "Label12"), "600");
    EXPECT_EQ(fore(card, "Label12"), rgb(0, 0, 255));
    EXPECT_EQ(text(card, "Label6"), "6,0%");
    EXPECT_EQ(text(card, "Label10"), "60,00");

    // The simulator at its initial positions, road model.
    EXPECT_EQ(text(card, "Label5(1)"), "01:00:00");
    EXPECT_EQ(text(card, "Label5(3)"), "10,00");
    EXPECT_EQ(text(card, "Label5(5)"), "600");
    EXPECT_EQ(fore(card, "Label5(5)"), rgb(192, 255, 0));
    EXPECT_EQ(text(card, "Label5(6)"), "138");
    EXPECT_EQ(text(card, "Label5(9)"), "445");
    EXPECT_EQ(text(card, "Label5(11)"), "1,97");
    EXPECT_EQ(text(card, "Label5(10)"), "70");
    EXPECT_EQ(text(card, "Label7(2)"), "30");
    EXPECT_EQ(text(card, "Label7(3)"), "26");

    click(card, "cmdClose");
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_TRUE(w->pctMain->isVisible());
    EXPECT_FALSE(w->Button("Print")->isEnabled());
    EXPECT_FALSE(w->mnuExportTxt->isEnabled());
    // The global recordset has to be released along with the form.
    EXPECT_FALSE(rsSalite);
}

TEST_F(ClimbCard, BikeModelAndSlidersFollowEveryMove)
{
    openClimbs();
    ctl<QRadioButton>(card, "Option1(1)")->click();
    EXPECT_EQ(text(card, "Label7(2)"), "28");
    EXPECT_EQ(text(card, "Label7(3)"), "23");

    // The weight slider changes weight, power, energy and ratio only.
    auto *peso = ctl<forms::Slider>(card, "Slider3");
    peso->setValue(60);   // 100 kg
    card->Slider3_Scroll();
    EXPECT_EQ(text(card, "Label5(10)"), "100");
    EXPECT_EQ(text(card, "Label5(1)"), "01:00:00");
    EXPECT_NE(text(card, "Label5(6)"), "138");
    // Back at 70 kg the first figures must return exactly, which shows that they are computed
    // afresh from the slider and not adjusted from the previous result.
    peso->setValue(90);
    card->Slider3_Scroll();
    EXPECT_EQ(text(card, "Label5(6)"), "138");
    EXPECT_EQ(text(card, "Label5(9)"), "445");

    // Next climb: the mountain-bike rings stay.
    next();
    EXPECT_EQ(text(card, "txtFields(0)"), "Stelvio");
    EXPECT_EQ(text(card, "Label12"), "1553");
    EXPECT_EQ(fore(card, "Label12"), rgb(255, 0, 0));
    EXPECT_TRUE(ctl<QRadioButton>(card, "Option1(1)")->isChecked());
    EXPECT_EQ(card->Corone[2], 48);

    // The VAM slider moved by the user recomputes at once.
    auto *vam = ctl<forms::Slider>(card, "Slider1");
    // The rate shown is 2100 minus the slider value. One key step takes the value from 1500 to
    // 1505, hence 595 m/h. This has to come before the setValue calls below, as it counts on the
    // slider still being at its starting position after the record change.
    QTest::keyClick(vam, Qt::Key_Down);
    EXPECT_EQ(text(card, "Label5(5)"), "595");

    // Its ends.
    vam->setValue(1800);
    card->Slider1_Scroll();
    EXPECT_EQ(text(card, "Label5(5)"), "300");
    vam->setValue(300);
    card->Slider1_Scroll();
    EXPECT_EQ(text(card, "Label5(5)"), "1800");
    EXPECT_EQ(fore(card, "Label5(5)"), rgb(255, 64, 0));
}

// With no record the card must keep its placeholder texts and colours instead of computing from
// empty fields, and the buttons that act on a record must do nothing.
TEST_F(ClimbCard, EmptyTableShowsZeroAndDesignIndicators)
{
    openClimbs(testenv::SampleDb::Empty);
    EXPECT_EQ(text(card, "lblNumero"), "0");
    EXPECT_EQ(card->Navigator()->Caption(), "0");
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());
    EXPECT_EQ(text(card, "Label12"), "- - -");
    EXPECT_EQ(fore(card, "Label12"), QColor(Qt::white));
    EXPECT_EQ(text(card, "Label6"), "- - -");
    EXPECT_EQ(fore(card, "Label6"), QColor(Qt::white));
    EXPECT_EQ(text(card, "Label10"), "- - -");
    EXPECT_EQ(fore(card, "Label10"), rgb(255, 0, 0));
    EXPECT_EQ(text(card, "Label5(1)"), "--.--.--");

    click(card, "cmdModify");   // nothing to save
    click(card, "cmdAltim");    // nothing to show
    EXPECT_TRUE(ctl(card, "Picture1")->isHidden());

    click(card, "cmdAdd");
    // The count includes the climb being added, so it goes from 0 to 1 on cmdAdd and falls back to
    // 0 when cmdRefresh abandons the addition.
    EXPECT_EQ(text(card, "lblNumero"), "1");
    EXPECT_EQ(card->Navigator()->Caption(), "1");
    EXPECT_TRUE(card->AddMode);
    click(card, "cmdRefresh");
    EXPECT_FALSE(card->AddMode);
    EXPECT_EQ(text(card, "lblNumero"), "0");
}

TEST_F(ClimbCard, AddingChecksCompletenessAndDuplicatesBeforeWriting)
{
    openClimbs();
    click(card, "cmdAdd");
    EXPECT_TRUE(card->AddMode);
    EXPECT_FALSE(ctl(card, "cmdAdd")->isEnabled());
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());
    EXPECT_FALSE(ctl(card, "cmdModify")->isEnabled());
    EXPECT_FALSE(card->Navigator()->isEnabled());
    EXPECT_EQ(text(card, "lblNumero"), "3");

    type(box(card, "txtFields(0)"), "Mortirolo");
    type(box(card, "txtFields(1)"), "12,4");
    type(box(card, "txtFields(2)"), "550");
    // The final height is still empty, so saving must warn, stay in add mode and leave the table
    // at two rows. Dialog answers are queued before the action that opens the dialog, here and in
    // the other tests.
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata\nin tutte le sue voci !");
    click(card, "cmdUpdate");
    EXPECT_TRUE(card->AddMode);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Dati Salite]").toInt(), 2);

    // A name that exists, in any case, is emptied with the warning.
    type(box(card, "txtFields(0)"), "stelvio");
    dialogs->msgBox(forms::vbOK, "La salita immessa è già presente !");
    leave(box(card, "txtFields(0)"));
    EXPECT_EQ(text(card, "txtFields(0)"), "");

    type(box(card, "txtFields(0)"), "Mortirolo");
    type(box(card, "txtFields(3)"), "1852");
    click(card, "cmdUpdate");
    EXPECT_FALSE(card->AddMode);
    EXPECT_EQ(card->RecCount, 3);
    EXPECT_EQ(text(card, "lblNumero"), "3");
    EXPECT_EQ(text(card, "txtFields(0)"), "Mortirolo");
    // 1852 - 550 = 1302 m, so the indicators have been recomputed for the new row.
    EXPECT_EQ(text(card, "Label12"), "1302");
    EXPECT_EQ(scalar("SELECT [Quotafinale] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Mortirolo"}).toInt(), 1852);
    EXPECT_TRUE(card->Navigator()->isEnabled());
}

// cmdAdd first writes the pending edit of the current climb. The name in the box is then equal to
// the one stored in that same row, which must not count as a duplicate; no dialog answer is queued
// here.
TEST_F(ClimbCard, NewClimbAfterAnEditWritesTheEditWithoutADuplicateWarning)
{
    openClimbs();
    type(box(card, "txtFields(2)"), "210");
    click(card, "cmdAdd");
    EXPECT_TRUE(card->AddMode);
    EXPECT_EQ(text(card, "txtFields(0)"), "");
    EXPECT_EQ(scalar("SELECT [Quotainiziale] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toInt(), 210);
    // Abandoning the addition returns to the climb that was shown before it, not to an empty card.
    click(card, "cmdRefresh");
    EXPECT_EQ(text(card, "txtFields(0)"), "Salita Test");
}

TEST_F(ClimbCard, MovingAwayNeverWritesAnIncompleteRow)
{
    openClimbs();
    // An emptied length makes the row incomplete. The move must warn, keep the card on the same
    // climb and leave the stored 10 km untouched.
    type(box(card, "txtFields(1)"), "");
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata");
    next();
    EXPECT_EQ(text(card, "txtFields(0)"), "Salita Test");
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toFloat(), 10.0f);

    // Nor a pasted text that is no number: refused with a beep, as on leaving the box.
    box(card, "txtFields(1)")->setText("abc");
    // The beep counter runs on through the test, so the check compares it with the value taken
    // just before the move.
    const int beeps = dialogs->beeps();
    next();
    EXPECT_EQ(dialogs->beeps(), beeps + 1);
    EXPECT_EQ(text(card, "txtFields(0)"), "Salita Test");
    EXPECT_EQ(text(card, "txtFields(1)"), "");
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toFloat(), 10.0f);

    // Nor by starting an addition: the card stays on the record, browsing.
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata");
    click(card, "cmdAdd");
    EXPECT_FALSE(card->AddMode);
    EXPECT_TRUE(ctl(card, "cmdAdd")->isEnabled());
    EXPECT_EQ(text(card, "lblNumero"), "2");

    // A complete edit is written by the move.
    type(box(card, "txtFields(1)"), "11,5");
    next();
    EXPECT_EQ(text(card, "txtFields(0)"), "Stelvio");
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toFloat(), 11.5f);
}

TEST_F(ClimbCard, RenameCarriesSamplesAndTimesAndRefusesATakenName)
{
    openClimbs();
    type(box(card, "txtFields(0)"), "Stelvio");
    dialogs->msgBox(forms::vbOK, "La salita immessa è già presente !");
    // Leaving the box empties the taken name, so the move that follows fails on completeness and
    // not on the duplicate. The stored row keeps its old name throughout.
    leave(box(card, "txtFields(0)"));
    EXPECT_EQ(text(card, "txtFields(0)"), "");
    // Nothing reaches the file by a move either.
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata");
    next();
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toInt(), 1);

    type(box(card, "txtFields(0)"), "Salita Nuova");
    // A rename has to carry the rows that refer to the climb by name: its 3 samples and 2 times
    // must be found under the new name, and no sample may stay under the old one.
    click(card, "cmdModify");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ?", {"Salita Nuova"}).toInt(), 3);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Salita] WHERE [IDPercorso] = ?", {"Salita Nuova"}).toInt(), 2);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ?", {"Salita Test"}).toInt(), 0);
}

TEST_F(ClimbCard, DeleteAsksThenTakesSamplesAndTimesAndShowsTheLastClimb)
{
    openClimbs();
    // Answering Cancel must leave both climbs in place.
    dialogs->msgBox(forms::vbCancel, "Verranno eliminati tutti i dati relativi alla salita: Salita Test");
    click(card, "cmdDelete");
    EXPECT_EQ(card->RecCount, 2);
    // The second button is the default, so pressing Enter at once cancels the deletion.
    EXPECT_EQ(dialogs->shown().last().style, forms::vbOKCancel | forms::vbQuestion | forms::vbDefaultButton2);

    dialogs->msgBox(forms::vbOK);
    click(card, "cmdDelete");
    EXPECT_EQ(text(card, "lblNumero"), "1");
    EXPECT_EQ(text(card, "txtFields(0)"), "Stelvio");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [CampioniSalite] WHERE [IDPercorso] = ?", {"Salita Test"}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Salita] WHERE [IDPercorso] = ?", {"Salita Test"}).toInt(), 0);
    // One time is left in the whole table, which shows that the deletion is limited to the times
    // of the deleted climb.
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Salita]").toInt(), 1);

    // Deleting the last remaining climb must lead to the empty-table state: count 0, blank name
    // and cmdDelete disabled.
    dialogs->msgBox(forms::vbOK);
    click(card, "cmdDelete");
    EXPECT_EQ(text(card, "lblNumero"), "0");
    EXPECT_EQ(text(card, "txtFields(0)"), "");
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());
}

TEST_F(ClimbCard, ADatabaseRefusalLeavesTheCardAsItWas)
{
    openClimbs();
    // The trigger makes SQLite abort every update of this table, so the write fails in the
    // database itself after the card's own checks have passed.
    db->db().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON [Dati Salite] BEGIN SELECT RAISE(ABORT, 'no'); END");
    type(box(card, "txtFields(1)"), "7");
    dialogs->msgBox(forms::vbOK);
    click(card, "cmdModify");
    // The style also carries button and default-button bits; the mask 0x70 keeps the icon part,
    // which must equal vbExclamation as a whole.
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    // The typed value stays in the box although the table still holds 10, so the user does not
    // lose the edit.
    EXPECT_EQ(text(card, "txtFields(1)"), "7");
    EXPECT_FALSE(card->AddMode);
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toFloat(), 10.0f);

    // Closing the card tries the write once more, reports it and still closes.
    dialogs->msgBox(forms::vbOK);
    click(card, "cmdClose");
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiSal>());
    EXPECT_FLOAT_EQ(scalar("SELECT [Lunghezza] FROM [Dati Salite] WHERE [IDPercorso] = ?", {"Salita Test"}).toFloat(), 10.0f);
}

TEST_F(ClimbCard, DescendingOrFlatClimbsShowTheDashes)
{
    openClimbs();
    // The climb ends at 800 m, so starting from 900 gives -100 m. The gap is still shown, in
    // green, but the simulator has no ascent to work on and shows dashes.
    type(box(card, "txtFields(2)"), "900");
    click(card, "cmdModify");
    EXPECT_EQ(text(card, "Label12"), "-100");
    EXPECT_EQ(fore(card, "Label12"), rgb(0, 128, 0));
    for (const char *name : {"Label5(1)", "Label5(3)", "Label5(5)", "Label5(6)", "Label5(9)", "Label5(11)"})
        EXPECT_TRUE(text(card, name).startsWith("--")) << name;
    EXPECT_EQ(text(card, "Label7(2)"), "--");
    // Moving the weight slider must not bring back a power figure while there is no ascent.
    card->Slider3_Scroll();
    EXPECT_EQ(text(card, "Label5(6)"), "----");

    // Starting and ending at 800 m gives a gain of exactly zero, the limit case, which must show
    // dashes like a descent.
    type(box(card, "txtFields(2)"), "800");
    click(card, "cmdModify");
    EXPECT_EQ(text(card, "Label5(1)"), "--.--.--");
    EXPECT_EQ(text(card, "Label5(3)"), "--,--");
}

// A climb whose sprocket no 16-bit number holds (1 m for 9999 m of gain): the
// gears fail after the other labels are written, so all show their dashes,
// and the VAM label keeps the colour of the rate the slider now stands at.
TEST_F(ClimbCard, AFailedGearStepLeavesTheDashesOverTheChosenVamColour)
{
    openClimbs();
    type(box(card, "txtFields(1)"), "0,001");
    type(box(card, "txtFields(2)"), "0");
    type(box(card, "txtFields(3)"), "9999");
    QTest::mouseClick(ctl(card, "cmdModify"), Qt::LeftButton);
    // Confirms that the boxes took the values and the card was not reset; otherwise the checks
    // below would say nothing about the failing gear step.
    ASSERT_EQ(text(card, "txtFields(3)"), "9999");
    EXPECT_EQ(fore(card, "Label5(5)"), rgb(192, 255, 0));   // 600 m/h

    auto *vam = ctl<forms::Slider>(card, "Slider1");
    vam->setFocus(Qt::TabFocusReason);
    // PageDown is relative and must come first: it moves the slider from 1500 to 1600, while End
    // and Home go to fixed ends. The rate is 2100 minus the value. Up to 600 m/h red grows by 64
    // for each 300 m/h, so 500 m/h gives 128 + 42.7, cut to 170.
    const struct
    {
        Qt::Key key;
        int value;
        QColor colour;
    } moves[] = {{Qt::Key_PageDown, 1600, rgb(170, 255, 0)},   // 500 m/h
                 {Qt::Key_End, 1800, rgb(128, 255, 0)},        // 300 m/h
                 {Qt::Key_Home, 300, rgb(255, 64, 0)}};        // 1800 m/h
    for (const auto &m : moves) {
        QTest::keyClick(vam, m.key);
        // Stops the test if the key did not bring the slider to the expected value, since the
        // colour is tied to that position.
        ASSERT_EQ(vam->value(), m.value);
        EXPECT_EQ(fore(card, "Label5(5)").name(), m.colour.name()) << m.value;
        for (const char *name : {"Label5(1)", "Label5(3)", "Label5(5)", "Label5(6)", "Label5(9)", "Label5(11)",
                                 "Label7(2)", "Label7(3)"})
            EXPECT_TRUE(text(card, name).startsWith("--")) << name << " at " << m.value;
    }
}

TEST_F(ClimbCard, KeyFiltersRefuseLettersAndLongHeights)
{
    openClimbs();
    QLineEdit *length = box(card, "txtFields(1)");
    type(length, "1a2,5");
    EXPECT_EQ(length->text(), "12,5");
    QLineEdit *height = box(card, "txtFields(2)");
    // Heights take at most four digits, so the 5 and the minus sign are refused. With the letter
    // refused in the length box that makes the three beeps expected below.
    type(height, "12345-");
    EXPECT_EQ(height->text(), "1234");
    EXPECT_GE(dialogs->beeps(), 3);

    // The keypad's decimal key types the user's separator.
    type(length, "3");
    QTest::keyClick(length, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(length, "5");
    EXPECT_EQ(length->text(), "3,5");

    // Enter in a plain box moves on and types nothing.
    QLineEdit *region = box(card, "Text2(0)");
    region->setFocus();
    // Without focus at this point the later check that the box has lost it would pass for no
    // reason.
    ASSERT_TRUE(region->hasFocus());
    QTest::keyClick(region, Qt::Key_Return);
    EXPECT_FALSE(region->hasFocus());
    EXPECT_EQ(region->text(), "Lombardia");

    // A pasted text that is no number is emptied when the box is left.
    length->setText("abc");
    leave(length);
    EXPECT_EQ(length->text(), "");
    // A text that only begins with a number is emptied as a whole, not cut down to 12.
    height->setText("12x");
    leave(height);
    EXPECT_EQ(height->text(), "");
}

TEST_F(ClimbCard, IndicatorColoursComeFromTheSettingsAndGoBack)
{
    // The settings must be written before the card opens, because it reads them on loading.
    // Colours are stored with red in the lowest byte, so 65280 (0x00FF00) is green and 255 is pure
    // red.
    WriteIniString(IniFile, "frmDatiSal", "RGB_Slope", "65280");
    WriteIniString(IniFile, "frmDatiSal", "RGB_Diff", "not a colour");
    openClimbs();
    EXPECT_EQ(card->ColSlope, 65280);
    EXPECT_EQ(ctl<QLabel>(card, "Label6")->palette().color(QPalette::Window), rgb(0, 255, 0));
    // A setting that is not a number falls back to the label's own colour, a system colour code
    // with the top bit set, which is why it is negative as a 32-bit integer.
    EXPECT_EQ(card->ColDiff, std::int32_t(0x8000000F));

    dialogs->color(255);
    QTest::mouseDClick(ctl(card, "Label12"), Qt::LeftButton);
    EXPECT_EQ(dialogs->shown().last().color, std::int32_t(0x8000000F));   // starts from the label's own
    EXPECT_EQ(dialogs->shown().last().style, 0);
    EXPECT_EQ(card->ColGap, 255);
    EXPECT_EQ(ctl<QLabel>(card, "Label12")->palette().color(QPalette::Window), rgb(255, 0, 0));
    // Cancelling the dialog must keep the colour read from the settings.
    dialogs->cancel(forms::ScriptedDialogs::Kind::Color);
    QTest::mouseDClick(ctl(card, "Label6"), Qt::LeftButton);
    EXPECT_EQ(card->ColSlope, 65280);

    // Closing the card writes all three colours back. The unreadable RGB_Diff text is thus
    // replaced by the fallback, with 0x8000000F written in signed form as -2147483633.
    click(card, "cmdClose");
    EXPECT_EQ(GetIniString(IniFile, "frmDatiSal", "RGB_Gap", ""), "255");
    EXPECT_EQ(GetIniString(IniFile, "frmDatiSal", "RGB_Slope", ""), "65280");
    EXPECT_EQ(GetIniString(IniFile, "frmDatiSal", "RGB_Diff", ""), "-2147483633");
}

TEST_F(ClimbCard, InfoPanelFollowsTheRecord)
{
    openClimbs();
    click(card, "cmdDesc");
    EXPECT_FALSE(ctl(card, "picInfo")->isHidden());
    EXPECT_EQ(ctl<QGroupBox>(card, "FrameInfo")->title(), "Salita Test");
    next();
    EXPECT_EQ(ctl<QGroupBox>(card, "FrameInfo")->title(), "Stelvio");
    // Starting an addition hides the panel, since the blank climb has nothing to describe yet.
    // Asking for it again before the required fields are filled gives the warning, and the panel
    // stays hidden.
    click(card, "cmdAdd");
    EXPECT_TRUE(ctl(card, "picInfo")->isHidden());
    dialogs->msgBox(forms::vbOK, "Completare prima i campi: Codice Percorso, Lunghezza, Quota iniziale e finale.");
    click(card, "cmdDesc");
    EXPECT_TRUE(ctl(card, "picInfo")->isHidden());
}
