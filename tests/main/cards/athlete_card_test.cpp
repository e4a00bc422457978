// The athlete card driven through its controls: the gear calculator on the
// worked example and at the ends of its sliders, its guards and its failures
// on a missing circumference, the locked code, the field filters, the
// refused texts, deletes with the athlete's times, the table print and the
// big button that opens the card.
#include "card_fixture.h"

#include "main/cards/frmDatiPers.h"
#include "main/shell/DataWindows.h"
#include "platform/gdi/PictureBox.h"
#include "platform/gdi/Printer.h"

#include <QFile>
#include <QToolButton>

using namespace bikeroutine;

class AthleteCard : public CardTest
{
protected:
    frmDatiPers *openAthletes(testenv::SampleDb::Content content = testenv::SampleDb::Filled)
    {
        useDatabase(content);
        return card = open<frmDatiPers>(QStringLiteral("frmDatiPers"));
    }
    // A user's drag of a slider to a value (the Scroll event runs).
    void drag(const QString &name, int value) { ctl<forms::Slider>(card, name)->setSliderPosition(value); }
    QStringList readouts()
    {
        QStringList r;
        for (const char *n : {"Label3", "Label4", "Label5", "Label8", "Label6", "Label7"})
            r << text(card, QLatin1String(n));
        return r;
    }
    QColor pixel(int x, int y) { return card->Picture1->Image().pixelColor(x, y); }
    frmDatiPers *card = nullptr;
};

TEST_F(AthleteCard, TheBigButtonOpensTheCardWithItsCommandsAndClosingPutsThemBack)
{
    useDatabase();
    w->btnDatiGenerali[0]->click();
    card = forms::Forms::find<frmDatiPers>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), "  Dati Personali");
    EXPECT_EQ(ActiveDataForm, "frmDatiPers");
    EXPECT_EQ(w->Panel(1)->text(), " Pronto");
    EXPECT_FALSE(w->pctMain->isVisible());
    EXPECT_TRUE(w->Button("Print")->isEnabled());
    EXPECT_TRUE(w->Button("Find")->isEnabled());
    EXPECT_TRUE(w->mnuPrint->isEnabled());
    EXPECT_TRUE(w->mnuTool[0]->isEnabled());
    EXPECT_FALSE(w->mnuExportTxt->isEnabled());
    // The table comes in the order of its codes.
    EXPECT_EQ(text(card, "txtFields(0)"), "BIANCHI");
    EXPECT_EQ(text(card, "lblNumero"), "4");
    EXPECT_EQ(card->Navigator()->Caption(), "1");
    EXPECT_EQ(card->Navigator()->objectName(), "DataDPers");
    EXPECT_EQ(text(card, "lblFooter"), "Scheda Atleta Numero:");
    EXPECT_EQ(ctl<QPushButton>(card, "cmdAdd")->text(), "&Nuovo  Atleta");
    // Bianchi's wheel of 2,10 m on the sliders' first places: 39 x 16 at 70 rpm.
    EXPECT_EQ(readouts(), QStringList({"39", "16", "70", "2,438", "5,119", "21,50"}));
    EXPECT_EQ(ctl<QLabel>(card, "Label8")->font().family(), "LiquidCrystal");

    // Printing all athletes hands the dialog the athlete table.
    dialogs->msgBox(forms::vbYes, "Desideri la stampa di tutti gli Atleti?");
    datawindows::mnuPrint_Click();
    QWidget *print = forms::Forms::byName("frmPrint");
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->windowTitle(), "Stampa di   Dati Personali");
    EXPECT_EQ(print->property("Titolo").toString(), "Dati Personali");
    EXPECT_TRUE(print->property("PrintSQL").toString().endsWith("[km parziali] FROM [Dati Personali]"));

    click(card, "cmdClose");
    EXPECT_FALSE(forms::Forms::isLoaded<frmDatiPers>());
    EXPECT_EQ(forms::Forms::byName("frmPrint"), nullptr);
    EXPECT_TRUE(w->pctMain->isVisible());
    EXPECT_FALSE(w->Button("Print")->isEnabled());
    EXPECT_FALSE(w->mnuTool[0]->isEnabled());
    EXPECT_FALSE(rsAtleti);
}

TEST_F(AthleteCard, GearWorkedExampleAndTheSlidersEnds)
{
    vb::LocaleScope point{vb::Locale::usEnglish()};
    openAthletes();
    type(box(card, "txtFields(8)"), "2.1");
    drag("Slider3", 60);   // 150 - 60 = 90 rpm
    EXPECT_EQ(text(card, "Label5"), "90");
    drag("Slider1", 53);
    drag("Slider2", 13);
    EXPECT_EQ(readouts(), QStringList({"53", "13", "90", "4.077", "8.562", "46.23"}));

    // The chainring (right) and the sprocket (left) are drawn over the face,
    // joined by the chain; the face shows around them.
    const QColor ink(0, 0, 128);
    EXPECT_EQ(pixel(140, 50), ink);
    EXPECT_EQ(pixel(90, 50), ink);
    EXPECT_EQ(pixel(115, 39), ink);   // the upper chain line, half-way
    EXPECT_NE(pixel(115, 50), ink);

    drag("Slider1", 55);
    drag("Slider2", 11);
    EXPECT_EQ(text(card, "Label8"), "5.000");
    drag("Slider1", 24);
    drag("Slider2", 32);
    EXPECT_EQ(text(card, "Label8"), "0.750");

    drag("Slider3", 10);
    EXPECT_EQ(text(card, "Label5"), "140");
    drag("Slider3", 140);
    EXPECT_EQ(text(card, "Label5"), "10");
    EXPECT_EQ(text(card, "Label7"), "0.94");   // 2.1 x 0.75 x 0.06 x 10

    // The sliders belong to the card: the next athlete keeps them.
    card->Navigator()->MoveNext();
    EXPECT_EQ(text(card, "txtFields(0)"), "NERI");
    EXPECT_EQ(text(card, "Label3"), "24");
    EXPECT_EQ(text(card, "Label6"), "1.590");
}

TEST_F(AthleteCard, AMissingCircumferenceLeavesTheReadoutsAndOnlyTheSprocketAndCadenceComplain)
{
    openAthletes();
    const QStringList before = readouts();
    type(box(card, "txtFields(8)"), "");

    drag("Slider1", 50);
    EXPECT_EQ(text(card, "Label3"), "50");
    EXPECT_EQ(pixel(140, 50 - 16), QColor(0, 0, 128));   // the bigger chainring is drawn
    EXPECT_EQ(text(card, "Label6"), before[4]);

    dialogs->msgBox(forms::vbOK);
    drag("Slider2", 20);
    EXPECT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(text(card, "Label4"), "20");
    EXPECT_EQ(text(card, "Label8"), before[3]);

    dialogs->msgBox(forms::vbOK);
    drag("Slider3", 50);
    EXPECT_EQ(text(card, "Label5"), "100");
    EXPECT_EQ(text(card, "Label7"), before[5]);
    EXPECT_EQ(dialogs->shown().size(), 2);
}

TEST_F(AthleteCard, EmptyTableShowsTheDesignReadoutsAndTheSlidersAreInert)
{
    openAthletes(testenv::SampleDb::Empty);
    const QStringList design{"30", "16", "70", "-----", "-----", "-----"};
    EXPECT_EQ(readouts(), design);
    EXPECT_EQ(text(card, "lblNumero"), "0");
    EXPECT_EQ(card->Navigator()->Caption(), "0");
    EXPECT_FALSE(ctl(card, "cmdDelete")->isEnabled());
    const QColor face = pixel(140, 50);
    drag("Slider1", 50);
    drag("Slider2", 20);
    drag("Slider3", 30);
    EXPECT_EQ(readouts(), design);
    EXPECT_EQ(pixel(140, 50), face);
}

TEST_F(AthleteCard, TheCodeIsTypedOnlyWhileAddingAndNeverTakesAnotherAthletes)
{
    openAthletes();
    // Browsing: the code is locked, so a rename cannot even be typed.
    QLineEdit *code = box(card, "txtFields(0)");
    EXPECT_TRUE(code->isReadOnly());
    code->setFocus();
    QTest::keyClicks(code, "X");
    card->Navigator()->MoveNext();
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Dati Personali] WHERE [IDPersonale] = ?", {"BIANCHI"}).toInt(), 1);

    click(card, "cmdAdd");
    EXPECT_FALSE(code->isReadOnly());
    EXPECT_EQ(text(card, "lblNumero"), "5");
    // Adding: the sliders move without effect.
    const QStringList before = readouts();
    drag("Slider1", 52);
    drag("Slider3", 20);
    EXPECT_EQ(readouts(), before);

    // At most 16 characters; Enter moves on to the surname.
    type(code, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(code->text(), "ABCDEFGHIJKLMNOP");
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), box(card, "txtFields(1)"));

    // Another athlete's code, in any case, is refused on leaving.
    type(code, "bianchi");
    dialogs->msgBox(forms::vbOK, "Il codice immesso è già presente.\nScegliere un altro codice !");
    leave(code);
    EXPECT_EQ(code->text(), "");

    const QStringList values{"GIALLI", "Gialli", "Sara", "12/04/1990", "58", "85", "178", "7,5", "2,1", "0"};
    for (int i = 0; i < values.size(); ++i)
        type(box(card, QStringLiteral("txtFields(%1)").arg(i)), values[i]);
    click(card, "cmdUpdate");
    EXPECT_FALSE(card->AddMode);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_EQ(text(card, "lblNumero"), "5");
    EXPECT_EQ(text(card, "txtFields(0)"), "GIALLI");
    EXPECT_FLOAT_EQ(scalar("SELECT [Pesobici] FROM [Dati Personali] WHERE [IDPersonale] = ?", {"GIALLI"}).toFloat(), 7.5f);
    // The calculator runs again, on the new athlete's wheel: 52 x 16.
    EXPECT_EQ(text(card, "Label8"), "3,250");
    EXPECT_EQ(text(card, "Label6"), "6,825");
}

TEST_F(AthleteCard, FiltersAndChecksOfTheFields)
{
    openAthletes();
    QLineEdit *weight = box(card, "txtFields(4)");
    type(weight, "60");
    QTest::keyClick(weight, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(weight, "5");
    EXPECT_EQ(weight->text(), "60,5");

    QLineEdit *cadence = box(card, "txtFields(5)");
    const int beeps = dialogs->beeps();
    type(cadence, "1234a");
    EXPECT_EQ(cadence->text(), "123");
    EXPECT_EQ(dialogs->beeps(), beeps + 2);

    QLineEdit *name = box(card, "txtFields(2)");
    type(name, "Massimiliano");
    EXPECT_EQ(name->text(), "Massimilia");

    // A pasted birth date that is no date: refused with a beep, the box emptied,
    // and the save stops at the completeness message; the file keeps the old date.
    box(card, "txtFields(3)")->setText("31/02/1980");
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata\nin tutte le sue voci !");
    click(card, "cmdModify");
    EXPECT_EQ(text(card, "txtFields(3)"), "");
    EXPECT_EQ(dialogs->shown().last().style & 0x70, forms::vbInformation);
    EXPECT_EQ(vb::CStr(scalar("SELECT [Datanascita] FROM [Dati Personali] WHERE [IDPersonale] = ?", {"BIANCHI"})),
              "02/11/1975");
    EXPECT_FLOAT_EQ(scalar("SELECT [Peso] FROM [Dati Personali] WHERE [IDPersonale] = ?", {"BIANCHI"}).toFloat(), 65.0f);

    // So is a weight that is no number.
    type(box(card, "txtFields(3)"), "02/11/1975");
    weight->setText("6o");
    dialogs->msgBox(forms::vbOK, "La scheda non è stata completata");
    click(card, "cmdModify");
    EXPECT_EQ(weight->text(), "");
    type(weight, "61,5");
    click(card, "cmdModify");
    EXPECT_FLOAT_EQ(scalar("SELECT [Peso] FROM [Dati Personali] WHERE [IDPersonale] = ?", {"BIANCHI"}).toFloat(), 61.5f);
}

TEST_F(AthleteCard, DeletingAnAthleteTakesHisTimesWithHim)
{
    openAthletes();
    card->Navigator()->MoveNext();
    card->Navigator()->MoveNext();
    dialogs->msgBox(forms::vbCancel, "Verranno eliminati tutti i dati relativi all'atleta: Rossi Mario");
    click(card, "cmdDelete");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Dati Personali]").toInt(), 4);

    dialogs->msgBox(forms::vbOK);
    click(card, "cmdDelete");
    EXPECT_EQ(text(card, "lblNumero"), "3");
    EXPECT_EQ(text(card, "txtFields(0)"), "VERDI");
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Salita] WHERE [IDPersonale] = ?", {"ROSSI"}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento] WHERE [IDPersonale] = ?", {"ROSSI"}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Salita]").toInt(), 1);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [Tempi Allenamento]").toInt(), 1);
}

TEST_F(AthleteCard, NoToThePrintQuestionPrintsTheAthleteShownToPdf)
{
    gdi::Printer &printer = gdi::CurrentPrinter();
    if (!printer.IsPdf())
        GTEST_SKIP() << "a real printer is installed";
    openAthletes();
    expectNoPrintsTheCardToPdf("Desideri la stampa di tutti gli Atleti?", "atleta.pdf");
}
