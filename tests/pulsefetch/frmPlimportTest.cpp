/*
 * Drives the import wizard through its own controls and checks which page it lands on, what its
 * fields show and which boxes it raises. A test queues the answer to each expected dialog in
 * ScriptedDialogs, clicks or types, then reads the page with pageName(); a dialog nobody queued
 * fails the test. Picture1 holds the six numbered pages, from welcome to end, and pctExtraData the
 * additional one between steps 3 and 4. The database tests look at the stored rows through a
 * workspace of their own, once the wizard has closed the file. The last tests cover keyboard
 * focus, layout and what a screen reader is told.
 */
#include "HrmFixture.h"
#include "pulsefetch/frmPlimport.h"
#include "support/AccessibleWalk.h"
#include "support/DamagedDb.h"
#include "support/FailingSync.h"
#include "support/testenv.h"

#include "platform/dao/password.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/ScriptedDialogs.h"
#include "platform/registry/registry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QAccessible>
#include <gtest/gtest.h>

using hrmfixture::Hrm;
using pulsefetch::frmPlimport;

namespace {

class WizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the wizard exists, so that a box raised while it is being built counts as a
        // failure too.
        dialogs.setOnUnexpected([](const QString &what) { ADD_FAILURE() << what.toStdString(); });
        w = std::make_unique<frmPlimport>();
        w->show();
    }

    // The page on show is found by visibility, which is why SetUp() calls show(): children of a
    // hidden window are not visible. Gives null when no page is showing, and pageName() is then
    // empty.
    QWidget *page() const
    {
        for (QWidget *p : w->Picture1)
            if (p->isVisible())
                return p;
        return w->pctExtraData->isVisible() ? w->pctExtraData : nullptr;
    }
    QString pageName() const { return page() ? page()->objectName() : QString(); }

    // Steps 1 and 2 with a file written from h.
    void loadFile(const Hrm &h, const QString &name = "ride.hrm")
    {
        // click() works on a button that is enabled even if its page is hidden, so this helper can
        // be called again after a step back from step 3.
        h.write(scratch.file(name));
        w->cmdStep1Ffw->click();
        w->txtStep2FileName->setText(scratch.file(name));
        w->cmdStep2Ffw->click();
    }

    // Sends the event straight to the box, so the check made on leaving it runs before this
    // returns, whichever widget really has the focus.
    void focusOut(QLineEdit *box)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &e);
    }

    // Declared before the wizard and so destroyed after it: the wizard can still raise a box while
    // it goes away.
    forms::ScriptedDialogs dialogs;
    testenv::Scratch scratch;
    std::unique_ptr<frmPlimport> w;
};

} // namespace

TEST_F(WizardTest, StartsOnTheWelcomePageAndRefusedFilesStayOnStep2)
{
    EXPECT_EQ(w->windowTitle(), "Import Cardio-Data Wizard");
    EXPECT_EQ(pageName(), "Picture1(0)");
    EXPECT_TRUE(w->lblVersion->text().startsWith("Versione: "));
    w->cmdStep1Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(1)");

    // An empty box does nothing; a refused file shows its message.
    w->cmdStep2Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(1)");
    // The answer must be queued before the click, because the click returns only after the box has
    // been answered.
    dialogs.msgBox(forms::vbOK, "Formato del file errato.");
    w->txtStep2FileName->setText(scratch.file("ride.HRM"));
    w->cmdStep2Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(1)");
    EXPECT_EQ(dialogs.shown().last().style, forms::vbExclamation);

    // Speeds all 0: the rows load, the slope test fails into the error box.
    dialogs.msgBox(forms::vbOK);
    // With no speed the ride has a length of 0 although the height changes by 20 m, so there is no
    // distance to set the climb against.
    Hrm still = Hrm::withRows({{{100, 0, 300}}, {{100, 0, 320}}});
    still.write(scratch.file("still.hrm"));
    w->txtStep2FileName->setText(scratch.file("still.hrm"));
    w->cmdStep2Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(1)");
    // The queued box was really used up; without this check a silent refusal would pass as well.
    EXPECT_EQ(dialogs.remaining(), 0);

    w->cmdStep2Rew->click();
    EXPECT_EQ(pageName(), "Picture1(0)");
}

TEST_F(WizardTest, SlopePresetsTheRouteTypeAndAClimbByHandWarns)
{
    // 250 m over 10 km is 2.5 %, enough for the climb option, Option1[0], which also shows the
    // start and end heights. The 150 m further down make 1.5 % and select the route option,
    // Option1[1].
    loadFile(hrmfixture::ride(100, 100, 350));   // 250 m over 10 km
    ASSERT_EQ(pageName(), "Picture1(2)");
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->lblStep3Qini->isVisible());
    EXPECT_EQ(w->lblStep3Qini->text(), "100");
    EXPECT_EQ(w->lblStep3Qfin->text(), "350");
    EXPECT_EQ(w->txtStep3Name->text(), "Passo del Ventasso");

    w->cmdStep3Rew->click();
    loadFile(hrmfixture::ride(100, 100, 250), "flat.hrm");   // 150 m over 10 km
    ASSERT_EQ(pageName(), "Picture1(2)");
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_FALSE(w->lblStep3Qini->isVisible());
    // The warning is advice only: the climb stays selected after it, and its two heights appear.
    dialogs.msgBox(forms::vbOK, "non è classificabile");
    w->Option1[0]->click();
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->lblStep3Qini->isVisible());
}

TEST_F(WizardTest, NameAndGearChecks)
{
    loadFile(hrmfixture::ride(100, 100, 350));
    ASSERT_EQ(pageName(), "Picture1(2)");
    w->txtStep3Name->setText("");
    dialogs.msgBox(forms::vbOK, "Il nome del percorso non può essere vuoto!");
    w->cmdStep3Ffw->click();
    // 250 characters is the longest name accepted, so 251 and 250 test both sides of the limit.
    w->txtStep3Name->setText(QString(251, 'n'));
    dialogs.msgBox(forms::vbOK, "eccedere i 250 caratteri.");
    w->cmdStep3Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(2)");

    w->txtStep3Name->setText(QString(250, 'n'));
    // Asking for the time as well puts the extra page between steps 3 and 4.
    w->Check1->setChecked(true);
    w->cmdStep3Ffw->click();
    ASSERT_EQ(pageName(), "pctExtraData");
    // The gears are asked for because this ride is a climb.
    EXPECT_TRUE(w->Frame9->isVisible());
    EXPECT_EQ(w->lblExtraDate->text(), "31/01/2000");
    // The length is formatted with the same call as the wizard's, so the check holds whatever
    // decimal sign the locale uses.
    EXPECT_EQ(w->lblExtraLung->text(), vb::Format(w->reader().TripLength, "0.#0"));
    EXPECT_TRUE(w->lblExtraLung->text().startsWith("10"));
    EXPECT_EQ(w->lblExtraVel->text(), vb::Format(36.0, "0.#0"));

    // An empty message means that the entry is accepted. A refused one is cleared, with one beep
    // and one box.
    struct Gear { QLineEdit *box; QString typed; QString shown; QString message; };
    // 39,5 is read with a decimal comma and rounded to 40. Numbers out of range and text that is
    // no number get different messages. 100000, too big for 16 bits, is treated like any other
    // value out of range. The rear gear has its own upper limit: 40 passes and 41 does not.
    const QList<Gear> gears = {
        {w->txtAnt, "39,5", "40", ""},        {w->txtAnt, "0", "", "Valore non valido!"},
        {w->txtAnt, "61", "", "Valore non valido!"}, {w->txtAnt, "100000", "", "Valore non valido!"},
        {w->txtAnt, "abc", "", "Inserire un numero intero!"}, {w->txtAnt, "", "", "Inserire un numero intero!"},
        {w->txtPost, "41", "", "Valore non valido!"}, {w->txtPost, "40", "40", ""},
    };
    for (const Gear &g : gears) {
        SCOPED_TRACE(g.typed.toStdString());
        if (!g.message.isEmpty())
            dialogs.msgBox(forms::vbOK, g.message);
        // The beep counter runs on through the whole test, so each entry is compared with the
        // count just before it.
        const int beeps = dialogs.beeps();
        g.box->setText(g.typed);
        focusOut(g.box);
        EXPECT_EQ(g.box->text(), g.shown);
        EXPECT_EQ(dialogs.beeps(), beeps + (g.message.isEmpty() ? 0 : 1));
        EXPECT_EQ(dialogs.remaining(), 0);
    }
    // Clearing from code sends no focus event, so the missing gear is noticed only by the forward
    // button.
    w->txtAnt->clear();
    dialogs.msgBox(forms::vbOK, "Inserire i rapporti usati!");
    w->cmdExtraFwd->click();
    EXPECT_EQ(pageName(), "pctExtraData");
    w->txtAnt->setText("39");
    // Saved before moving on, because step 4 fills its box with the last database used.
    registry::SaveSetting("Pulsefetch", "Default", "RecentMdb", "/somewhere/last.mdb");
    w->cmdExtraFwd->click();
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_EQ(w->FrontGear, 39);
    EXPECT_EQ(w->RearGear, 40);
    EXPECT_EQ(w->txtStep4FileName->text(), "/somewhere/last.mdb");
    // Back from step 4 leads to the extra page, not to step 3, as long as the time is wanted.
    w->cmdStep4Rew->click();
    EXPECT_EQ(pageName(), "pctExtraData");
}

TEST_F(WizardTest, ImportThroughEveryStep)
{
    const QString db = scratch.file("dest.mdb");
    ASSERT_TRUE(hrmfixture::copyTemplate(testenv::binDir(), db));
    {
        dao::Workspace ws("setup");
        auto d = ws.OpenDatabase(db, true, false, dao::PasswordConnect(dao::DefaultDatabasePassword()));
        // The same name as the ride in the fixture, so that step 4 has to ask about overwriting.
        // The two athletes also give the damaged copy below two cells to swap.
        d->Execute("INSERT INTO [Dati Salite] ([IDPercorso], [Lunghezza]) VALUES ('Passo del Ventasso', 1)");
        d->Execute("INSERT INTO [Dati Personali] ([IDPersonale]) VALUES ('A1')");
        d->Execute("INSERT INTO [Dati Personali] ([IDPersonale]) VALUES ('B2')");
        d->Close();
    }
    loadFile(hrmfixture::ride(100, 100, 350));
    w->cmdStep3Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(3)");

    // The database dialog remembers its choice.
    dialogs.open(db);
    w->cmdStep4ShowDlg->click();
    EXPECT_EQ(w->txtStep4FileName->text(), db);
    EXPECT_EQ(registry::GetSetting("Pulsefetch", "Default", "RecentMdb"), db);
    EXPECT_EQ(dialogs.shown().last().title, "Apri Tabella Veloxia...");
    EXPECT_EQ(dialogs.shown().last().style, 529412);

    w->txtStep4FileName->setText(scratch.file("dest.MDB"));
    dialogs.msgBox(forms::vbOK, "Formato del file errato.");
    w->cmdStep4Ffw->click();
    w->txtStep4FileName->setText(db);

    // A damaged destination: the advice to repair it, as a warning, and step 4 stays.
    const QString damaged = scratch.file("danno.mdb");
    ASSERT_TRUE(QFile::copy(db, damaged));
    testenv::SwapFirstCells(damaged, testenv::RootPage(damaged, "Dati Personali"));
    w->txtStep4FileName->setText(damaged);
    dialogs.msgBox(forms::vbOK, "\"Ripara Database...\"");
    w->cmdStep4Ffw->click();
    // 0x70 keeps just the icon bits of the style, so the check does not depend on the buttons.
    EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_FALSE(w->writer().IsOpen());
    w->txtStep4FileName->setText(db);

    // The name exists: No closes the database and stays.
    dialogs.msgBox(forms::vbNo, "Attenzione! Nella tabella Dati Salite il nome: \nPasso del Ventasso è già esistente!");
    w->cmdStep4Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_FALSE(w->writer().IsOpen());

    dialogs.msgBox(forms::vbYes);
    w->cmdStep4Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(4)");
    EXPECT_EQ(w->lblAdj->text(), "100");
    // There are athletes in the database, but no time was asked for, so the list stays hidden.
    EXPECT_FALSE(w->List1->isVisible());

    // Back and forward again asks again.
    w->cmdStep5Rew->click();
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_FALSE(w->writer().IsOpen());
    dialogs.msgBox(forms::vbYes);
    w->cmdStep4Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(4)");

    // Two steps up and one down from 100 leave 101, a shift of 1 m for the whole ride.
    w->cmdAdjP->click();
    w->cmdAdjP->click();
    w->cmdAdjM->click();
    EXPECT_EQ(w->lblAdj->text(), "101");
    w->cmbFilter->setCurrentIndex(4);

    // Cancelled from inside the running import; closing meanwhile is refused.
    bool closedWhileRunning = true;
    // The zero timer is set before the click and fires when the running import lets events
    // through. While the import runs, close() is refused and the back button of step 5 acts as
    // Cancel.
    QTimer::singleShot(0, w.get(), [&] {
        w->close();
        closedWhileRunning = !w->isVisible();
        w->cmdStep5Rew->click();
    });
    dialogs.msgBox(forms::vbOK, "Operazione annullata dall'utente.");
    const int beeps = dialogs.beeps();
    w->cmdStep5Import->click();
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_EQ(dialogs.beeps(), beeps + 1);
    EXPECT_EQ(pageName(), "Picture1(4)");
    EXPECT_EQ(w->cmdStep5Rew->text(), "<< &Indietro");
    EXPECT_TRUE(w->cmdStep5Import->isEnabled());
    // After a cancel the database stays open, so the second import starts without going back to
    // step 4.
    EXPECT_TRUE(w->writer().IsOpen());

    w->cmdStep5Import->click();
    ASSERT_EQ(pageName(), "Picture1(5)");
    EXPECT_FALSE(w->writer().IsOpen());
    {
        dao::Workspace ws("check");
        auto d = ws.OpenDatabase(db, true, false, dao::PasswordConnect(dao::DefaultDatabasePassword()));
        auto rs = d->OpenRecordset("SELECT Count(*) AS n, Min([Altezza]) AS lo FROM [CampioniSalite]",
                                   dao::dbOpenSnapshot);
        EXPECT_GT(rs->Fields("n").Value().toInt(), 15);
        // The lowest stored height is the recorded 100 plus the 1 m set with the buttons.
        EXPECT_EQ(rs->Fields("lo").Value().toInt(), 101);
        rs->Close();
        d->Close();
    }
    w->cmdFineExit->click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(WizardTest, AthleteListAndAFailedCountStopOnStep4)
{
    const QString db = scratch.file("dest.mdb");
    ASSERT_TRUE(hrmfixture::copyTemplate(testenv::binDir(), db));
    // 150 m over 10 km is taken as a route, so the extra page shows without the gear frame.
    loadFile(hrmfixture::ride(100, 100, 250));
    w->Check1->setChecked(true);
    w->cmdStep3Ffw->click();
    ASSERT_EQ(pageName(), "pctExtraData");
    EXPECT_FALSE(w->Frame9->isVisible());
    w->cmdExtraFwd->click();   // a route needs no gears
    ASSERT_EQ(pageName(), "Picture1(3)");

    // A database that passes the probe but whose count fails: the error box on
    // step 4, never the question about an existing name.
    {
        dao::Workspace ws("odd");
        auto d = ws.CreateDatabase(scratch.file("odd.mdb"), dao::PasswordConnect(dao::DefaultDatabasePassword()));
        // The only table here is one for climb samples. The ride is a route, and its name is
        // looked up in a table this database does not have.
        d->Execute("CREATE TABLE [CampioniSalite] ([IDPercorso] TEXT(250), [DistParz] SINGLE, [Altezza] SHORT)");
        d->Close();
    }
    w->txtStep4FileName->setText(scratch.file("odd.mdb"));
    // A function takes the place of a fixed text here, since the test must also make sure that the
    // question about an existing name is not the box that appears.
    dialogs.msgBox([](const forms::ScriptedDialogs::Shown &s) {
        EXPECT_FALSE(s.prompt.contains("già esistente"));
        EXPECT_EQ(s.style, forms::vbExclamation);
        return int(forms::vbOK);
    });
    w->cmdStep4Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_FALSE(w->writer().IsOpen());

    w->txtStep4FileName->setText(db);
    // The template has no athletes. The wizard says so and goes on to step 5 with the list hidden
    // instead of stopping.
    dialogs.msgBox(forms::vbOK, "non è presente alcun Atleta");
    w->cmdStep4Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(4)");
    EXPECT_FALSE(w->List1->isVisible());

    // A start altitude that pushes the heights past 16 bits fails the import:
    // the error box, step 5 kept with the database open, and it can run again.
    w->lblAdj->setText("32767");
    dialogs.msgBox(forms::vbOK);
    w->cmdStep5Import->click();
    EXPECT_EQ(pageName(), "Picture1(4)");
    EXPECT_TRUE(w->writer().IsOpen());
    EXPECT_TRUE(w->cmdStep5Import->isEnabled());
    EXPECT_TRUE(w->cmdStep5Exit->isEnabled());
    EXPECT_EQ(w->cmdStep5Rew->text(), "<< &Indietro");
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    // The failed import left the database open and the controls back in their idle state, so a
    // smaller start height is all the second run needs.
    w->lblAdj->setText("100");
    w->cmdStep5Import->click();
    EXPECT_EQ(pageName(), "Picture1(5)");
}

// The disk fails the journal's sync once the database file is synced: past
// SQLite's commit point the ride is in the file, so the wizard ends on its last
// page and tells of the disk error, with the file named.
TEST_F(WizardTest, ADiskErrorAfterTheCommitPointEndsOnTheLastPageWithAWarning)
{
    const QString db = scratch.file("dest.mdb");
    ASSERT_TRUE(hrmfixture::copyTemplate(testenv::binDir(), db));
    testenv::FailingSqliteSync disk;
    loadFile(hrmfixture::ride(100, 100, 350));
    w->cmdStep3Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(3)");
    w->txtStep4FileName->setText(db);
    QTest::mouseClick(w->cmdStep4Ffw, Qt::LeftButton);
    ASSERT_EQ(pageName(), "Picture1(4)");
    // The rule compares resolved paths, whereas the message below shows the path as it was given
    // to the wizard, with native separators.
    const QString file = QFileInfo(db).canonicalFilePath();
    // The journal is synced once before the database file as well; the second condition lets that
    // first sync through.
    disk.failWhen([file](const QString &p, const QStringList &synced) {
        return p == file + "-journal" && synced.contains(file);
    });
    dialogs.msgBox(forms::vbOK, "Il disco ha segnalato un errore alla fine della scrittura del file '"
                                    + QDir::toNativeSeparators(QFileInfo(db).absoluteFilePath())
                                    + "'.\nI dati risultano comunque salvati nel file: è bene controllarlo.");
    QTest::mouseClick(w->cmdStep5Import, Qt::LeftButton);
    EXPECT_EQ(disk.failed(), 1);
    // The warning is the only box of the whole run: no failure message goes with it.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(pageName(), "Picture1(5)");
    EXPECT_FALSE(w->writer().IsOpen());
    // The rows are read back through a new workspace, which shows that they are in the file and
    // not just in the wizard's memory.
    dao::Workspace ws("check");
    auto d = ws.OpenDatabase(db, true, false, dao::PasswordConnect(dao::DefaultDatabasePassword()));
    auto rs = d->OpenRecordset("SELECT Count(*) AS n FROM [CampioniSalite]", dao::dbOpenSnapshot);
    EXPECT_GT(rs->Fields("n").Value().toInt(), 15);
    rs->Close();
    d->Close();
}

TEST_F(WizardTest, FileDialogRemembersItsFolderAndAnUnreadableDurationIsNotImported)
{
    Hrm h = hrmfixture::ride(100, 100, 250);
    // 25 hours cannot be stored as a time of day. Step 3 shows what is left after one full day,
    // 1.00.00.
    h.length = "25:00:00.0";
    h.write(scratch.file("long.hrm"));
    w->cmdStep1Ffw->click();
    dialogs.open(scratch.file("long.hrm"));
    w->cmdStep2ShowDlg->click();
    EXPECT_EQ(w->txtStep2FileName->text(), scratch.file("long.hrm"));
    // The folder is remembered as soon as a file is chosen, before the file has been loaded.
    EXPECT_EQ(registry::GetSetting("Pulsefetch", "Default", "HrmDir"), scratch.path());
    EXPECT_EQ(dialogs.shown().last().title, "Importa...");
    EXPECT_EQ(dialogs.shown().last().filter, "Cardio (*.hrm)|*.hrm");
    // Cancel leaves the box as it was.
    dialogs.cancel(forms::ScriptedDialogs::Kind::Open);
    w->cmdStep2ShowDlg->click();
    EXPECT_EQ(w->txtStep2FileName->text(), scratch.file("long.hrm"));

    w->cmdStep2Ffw->click();
    ASSERT_EQ(pageName(), "Picture1(2)");
    EXPECT_EQ(w->lblStep3Time->text(), "1.00.00");
    w->Check1->setChecked(true);
    // The wizard unticks the box itself, so the extra page is skipped and step 4 comes next.
    dialogs.msgBox(forms::vbOK, "il tempo dell'allenamento non verrà importato");
    w->cmdStep3Ffw->click();
    EXPECT_EQ(pageName(), "Picture1(3)");
    EXPECT_FALSE(w->Check1->isChecked());
    // The password is read from the settings, never written there.
    EXPECT_TRUE(registry::GetSetting("Pulsefetch", "Default", "DatabasePassword").isEmpty());
}

TEST_F(WizardTest, LinksOpenOnlyWebAddresses)
{
    QList<QUrl> opened;
    // Stands in for the system's browser: the addresses are only collected, and true reports that
    // they were opened.
    desktop::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    QTest::mouseClick(w->Label8, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "https");

    // The stored address replaces the built-in one. One that is not a web address must be refused
    // before the opener is called, so the list stays at one entry.
    registry::SaveSetting("Pulsefetch", "Default", "MakerUrl", "file:///etc/passwd");
    dialogs.msgBox(forms::vbOK, "Errore. Impossibile eseguire l'applicazione!");
    QTest::mouseClick(w->Image1, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(dialogs.shown().last().style, forms::vbCritical);
    // Removed again so that the link goes back to its default address.
    registry::DeleteSetting("Pulsefetch", "Default", "MakerUrl");

    // An opener that reports failure must lead to a box, not to silence.
    desktop::setOpener([](const QUrl &) { return false; });
    dialogs.msgBox(forms::vbOK);
    QTest::mouseClick(w->Label9, Qt::LeftButton);
    EXPECT_EQ(dialogs.remaining(), 0);
    desktop::setOpener({});
}

// The home-page link of the last page is reached by Tab and opens on Enter.
TEST_F(WizardTest, TheLastPageLinkOpensFromTheKeyboard)
{
    QList<QUrl> opened;
    desktop::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    // Shows the last page directly, without running an import to get there.
    for (QWidget *p : w->Picture1)
        p->setVisible(p == w->Picture1[5]);
    // Qt reports a focus widget only in the active window, so without this the focus checks would
    // find none.
    QApplication::setActiveWindow(w.get());
    w->cmdFineExit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->cmdFineExit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->Label9);
    QAccessible::setActive(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w->Label9)->role(), QAccessible::Link);
    QTest::keyClick(w->Label9, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "https");
    // The opener is global and refers to the local list, so it must be reset before the test
    // returns.
    desktop::setOpener({});
}

// The logo and the trademark notice of the first page are links as the last
// page's is: reached by Tab from the buttons, read as links, and opened by
// Enter or Space. The wizard opens on "Avanti >>".
TEST_F(WizardTest, TheFirstPageLinksOpenFromTheKeyboard)
{
    QList<QUrl> opened;
    desktop::setOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });
    QApplication::setActiveWindow(w.get());
    QAccessible::setActive(true);
    testenv::ListenAsAScreenReader();
    ASSERT_EQ(QApplication::focusWidget(), w->cmdStep1Ffw);
    const struct { QLabel *link; Qt::Key key; } links[] = {{w->Image1, Qt::Key_Return}, {w->Label8, Qt::Key_Space}};
    for (const auto &l : links) {
        // Each Tab starts from the widget that has the focus: from the button to the logo, then
        // from the logo to the notice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), l.link) << l.link->objectName().toStdString();
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(l.link);
        EXPECT_EQ(heard->role(), QAccessible::Link);
        EXPECT_FALSE(heard->text(QAccessible::Name).trimmed().isEmpty());
        QTest::keyClick(l.link, l.key);
        ASSERT_EQ(opened.size(), 1) << l.link->objectName().toStdString();
        // takeFirst() empties the list again, so the size check holds for the second link too.
        // Both links lead to the address shown in the notice's tooltip.
        EXPECT_EQ(opened.takeFirst().toString(), w->Label8->toolTip());
    }
    desktop::setOpener({});
    testenv::ListenAsAScreenReader(false);
}

// The extra page shows with a control of its own focused, not the hidden
// button that led there: "Avanti >>" coming from step 3, "<< Indietro" coming
// back from step 4.
TEST_F(WizardTest, TheExtraPageOpensWithAControlFocused)
{
    QApplication::setActiveWindow(w.get());
    QAccessible::setActive(true);
    testenv::ListenAsAScreenReader();
    loadFile(hrmfixture::ride(100, 100, 250));   // a route: no gears asked
    ASSERT_EQ(pageName(), "Picture1(2)");
    w->Check1->setChecked(true);
    ASSERT_EQ(QApplication::focusWidget(), w->cmdStep3Ffw);
    // A real key press on the focused button, not click(), so the focus has to move when the page
    // holding that button is hidden.
    QTest::keyClick(w->cmdStep3Ffw, Qt::Key_Space);
    ASSERT_EQ(pageName(), "pctExtraData");
    EXPECT_EQ(QApplication::focusWidget(), w->cmdExtraFwd);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(pageName(), "Picture1(3)");
    // The focus is put on the back button by hand, so that the return starts from there as it
    // would for a keyboard user.
    w->cmdStep4Rew->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->cmdStep4Rew, Qt::Key_Space);
    ASSERT_EQ(pageName(), "pctExtraData");
    EXPECT_EQ(QApplication::focusWidget(), w->cmdExtraRew);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->cmdExtraFwd);
    testenv::ListenAsAScreenReader(false);
}

TEST_F(WizardTest, RouteTypeOptionsSitInsideTheirFrameUnderItsTitle)
{
    auto *frame = static_cast<QGroupBox *>(w->Option1[0]->parentWidget());
    // Step 3 has not been shown yet, so its layout may still be pending; activating it gives the
    // buttons their final positions before they are measured.
    if (frame->layout())
        frame->layout()->activate();
    QStyleOptionGroupBox opt;
    // Asks the current style where the contents of the group box lie, so that the limits fit any
    // theme and title height.
    opt.initFrom(frame);
    opt.text = frame->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect inside = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, frame);
    // A button lower than its round indicator would be drawn cut off.
    const int indicator = frame->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, w->Option1[0]);
    for (QRadioButton *o : w->Option1) {
        EXPECT_GE(o->y(), inside.top()) << o->objectName().toStdString();
        EXPECT_GE(o->height(), indicator) << o->objectName().toStdString();
        EXPECT_LE(o->geometry().bottom(), inside.bottom()) << o->objectName().toStdString();
    }
    EXPECT_GT(w->Option1[1]->y(), w->Option1[0]->geometry().bottom());
    // The frame stays inside its page, under the time row.
    EXPECT_GT(frame->y(), w->lblStep3Time->geometry().bottom());
    EXPECT_LE(frame->geometry().bottom(), frame->parentWidget()->height());
}

// Each page of the wizard, as a screen reader walks it.
TEST_F(WizardTest, EveryPageNamesEveryControl)
{
    QList<QWidget *> pages;
    for (QWidget *p : w->Picture1)
        pages << p;
    pages << w->pctExtraData;
    for (QWidget *shown : pages) {
        // Exactly one page is visible at a time, as in real use, so the walk reports faults of
        // that page only.
        for (QWidget *p : pages)
            p->setVisible(p == shown);
        const QStringList faults = testenv::UnnamedControls(w.get());
        EXPECT_TRUE(faults.isEmpty()) << shown->objectName().toStdString() << ":\n  "
                                      << faults.join("\n  ").toStdString();
        const QString name = QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name);
        // The object name given out as the accessible name counts as no name, since it means
        // nothing to a listener.
        EXPECT_FALSE(name.isEmpty() || name == shown->objectName()) << name.toStdString();
    }
}

// A readout is heard by the caption of its label, and its value as its description.
TEST_F(WizardTest, ReadoutsAreHeardByTheirCaptionWithTheirValue)
{
    const struct
    {
        QLabel *label;
        const char *caption;
    } readouts[] = {{w->lblStep3Lunghezza, "Lunghezza"}, {w->lblStep3Time, "Tempo"},
                    {w->lblStep3Qini, "Quota Iniziale"}, {w->lblStep3Qfin, "Quota Finale"},
                    {w->lblExtraName, "Nome"},           {w->lblExtraVel, "Velocità"},
                    {w->lblAdj, "Altezza iniziale"}};
    for (const auto &r : readouts) {
        // A value set here, different from the caption, tells the two apart: the caption must stay
        // the name, and the new text must arrive as the description.
        r.label->setText(QStringLiteral("12,5"));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(r.label);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(r.caption)) << r.label->objectName().toStdString();
        EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("12,5"));
    }
}

// Step 3 takes the typing where it is meant to go: the name box when the
// recording has no name, "Avanti >>" when it has one.
TEST_F(WizardTest, Step3FocusesTheNameBoxWhenTheRecordingHasNoName)
{
    QApplication::setActiveWindow(w.get());
    Hrm unnamed = hrmfixture::ride(100, 100, 350);
    unnamed.note.clear();
    loadFile(unnamed, "unnamed.hrm");
    ASSERT_EQ(pageName(), "Picture1(2)");
    EXPECT_TRUE(w->txtStep3Name->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), w->txtStep3Name);
    // The keys go to whatever has the focus. The text contains spaces, which would press a focused
    // button, so the page check below also shows that no button took them.
    QTest::keyClicks(QApplication::focusWidget(), "Giro del lago");
    EXPECT_EQ(w->txtStep3Name->text(), "Giro del lago");
    EXPECT_EQ(pageName(), "Picture1(2)");

    // The second recording goes through the same wizard, so the name typed before must give way to
    // the one in the file.
    w->cmdStep3Rew->click();
    loadFile(hrmfixture::ride(100, 100, 350), "named.hrm");
    ASSERT_EQ(pageName(), "Picture1(2)");
    EXPECT_EQ(w->txtStep3Name->text(), "Passo del Ventasso");
    EXPECT_EQ(QApplication::focusWidget(), w->cmdStep3Ffw);
}
