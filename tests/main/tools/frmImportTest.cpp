// The database import wizard driven through its controls on real files: the
// pages, the three overwrite policies, cancel and a failure in the middle of
// the job (nothing written), and the files that are not databases of ours.
#include "ToolsFixture.h"
#include "main/shell/MDIfrmBike.h"
#include "main/tools/frmImport.h"
#include "platform/dao/native.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "support/FailingSync.h"
#include "support/OtherProcess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <sqlite3.h>

namespace {

// Flattens the list box to its texts in row order, so a test can compare content and order in one
// check.
QStringList items(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Each test gets a fresh wizard from the form registry, already shown on its first page. The
// registry owns the form: a test that unloads it must fetch it again before using `w`.
class ImportTest : public ToolsTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the form and torn down after it, so the wizard lives
        // wholly inside it.
        ToolsTest::SetUp();
        w = forms::Forms::get<frmImport>();
        w->show();
    }

    void TearDown() override
    {
        // A test that left through one of the exit buttons has already unloaded the form. One
        // still loaded here must agree to close; a refusal fails the test.
        if (forms::Forms::isLoaded<frmImport>())
            EXPECT_TRUE(forms::Forms::unload<frmImport>());
        // Delivers the events the closing has queued before the base fixture goes away.
        QApplication::processEvents();
        ToolsTest::TearDown();
    }

    // The five panels are the wizard's pages: 0 origin, 1 destination, 2 run, 3 results, 4
    // options.
    int page() const
    {
        // isVisible() is false for the children of a hidden window, so after w->hide() this gives
        // -1 whatever the current page. Page checks need the form shown.
        for (int i = 0; i < 5; ++i)
            if (w->Picture1[i]->isVisible())
                return i;
        return -1;
    }

    // Origin and destination typed in and accepted: the wizard is on page 2.
    void ready(const QString &from, const QString &to)
    {
        // An ASSERT that fails here leaves this helper but not the test that called it, which goes
        // on from whatever page the wizard is on.
        w->txtOrigin->setText(from);
        w->cmdStep0Fwd->click();
        ASSERT_EQ(page(), 1);
        w->txtDest->setText(to);
        w->cmdStep1Fwd->click();
        ASSERT_EQ(page(), 2);
    }

    // Runs the job from `from` into a new destination expecting one error box:
    // the status says the job failed and the destination stays as it was.
    // Returns what the box told.
    QString failingImport(const QString &from)
    {
        // The destination is dumped before the wizard opens it, to have something to compare with
        // at the end. The count of one box below also needs a test that has shown no dialog before
        // calling this.
        const QString to = destination();
        const QStringList before = dump(to);
        ready(from, to);
        dialogs.msgBox(forms::vbOK);
        w->cmdStep2Import->click();
        EXPECT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(w->Label1->text(), "Attenzione. Operazione fallita!!!");
        // Leaves the wizard before the dump, so the comparison sees the file as it is once the
        // form has let go of it.
        w->cmdStep2Exit->click();
        EXPECT_EQ(dump(to), before);
        // The EXPECT on the number of boxes does not stop the function, and last() on an empty
        // list is undefined, hence the guard.
        return dialogs.shown().isEmpty() ? QString() : dialogs.shown().last().prompt;
    }

    // Two new climbs (one with quotes in its name, one without samples), one the
    // destination has with samples (in other case), one it has without, one
    // the origin has without samples; a new route.
    QString origin()
    {
        return makeDb("origine.mdb", [](dao::Database &db) {
            // The last argument goes into the header row: 99 here against 24 in the destination,
            // which tells an overwritten header from a kept one. The sample counts differ too, 3
            // here and 5 there.
            addClimb(db, "stelvio", 3, 99);
            addClimb(db, "Nuova \"d'Aosta\"", 2);
            addClimb(db, "Senza campioni", 0);
            addClimb(db, "Vuota", 2);
            addClimb(db, "Esistente senza", 0);
            addRoute(db, "Giro del lago", 3);
        });
    }

    QString destination()
    {
        // "Vuota" can only gain samples from the import and "Esistente senza" could only lose
        // them, so the counts 0 and 4 show in which direction data moved.
        return makeDb("destinazione.mdb", [](dao::Database &db) {
            addClimb(db, "Stelvio", 5, 24);
            addClimb(db, "Vuota", 0);
            addClimb(db, "Esistente senza", 4);
        });
    }

    frmImport *w = nullptr;
};

TEST_F(ImportTest, ChosenThroughTheDialogsTheNewClimbsAndRoutesComeInWithTheirSamples)
{
    EXPECT_EQ(w->windowTitle(), "Importa nuovi dati ...");
    EXPECT_EQ(page(), 0);
    EXPECT_FALSE(w->mnuOption->isEnabled());
    // The origin is built first and the destination second, two separate files in the test's
    // folder.
    const QString from = origin(), to = destination();
    // The answers are queued before the clicks because a dialog is answered inside the click that
    // raises it. They are used in this order, and shown() keeps the same numbering: 0 and 1 the
    // file dialogs, 2 the question, 3 the final box.
    dialogs.open(from).open(to).msgBox(forms::vbNo, "relativi alla Salita:\nstelvio")
        .msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdOrigin->click();
    EXPECT_EQ(dialogs.shown().at(0).title, "Tabella di Origine...");
    EXPECT_EQ(dialogs.shown().at(0).filter, "Veloxdb (*.mdb)|*.mdb");
    EXPECT_EQ(dialogs.shown().at(0).style, 529412);
    EXPECT_EQ(dialogs.shown().at(0).initDir, folder.path());
    EXPECT_EQ(w->txtOrigin->text(), QDir::toNativeSeparators(from));
    // The folder of the chosen file is remembered in the ini file for the next time the dialog
    // opens.
    EXPECT_EQ(bikeroutine::GetIniString(bikeroutine::IniFile, "frmImport", "OrigDir", ""), folder.path());
    w->cmdStep0Fwd->click();
    EXPECT_EQ(page(), 1);
    w->cmdDest->click();
    EXPECT_EQ(dialogs.shown().at(1).title, "Tabella di Destinazione...");
    // Enter in the path box runs the step.
    QTest::keyClick(w->txtDest, Qt::Key_Return);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(w->Label1->text(), "Pronto.");
    EXPECT_TRUE(w->mnuOption->isEnabled());
    // The cancel button has nothing to stop until the job starts.
    EXPECT_FALSE(w->cmdAnnulla->isEnabled());

    w->cmdStep2Import->click();
    EXPECT_EQ(page(), 3);
    // Two new climbs plus "Vuota" make 3. "stelvio" was answered with No, and "Esistente senza"
    // has no samples to bring, so neither counts.
    EXPECT_EQ(w->Label2->text(), "Salite importate: 3");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 1");
    // A screen reader hears the counts too.
    EXPECT_EQ(heard(w->Label2), "Salite importate: 3");
    EXPECT_EQ(heard(w->Label3), "Percorsi importati: 1");
    EXPECT_EQ(items(w->List1[0]), QStringList({"Nuova \"d'Aosta\"", "Senza campioni", "Vuota"}));
    EXPECT_EQ(items(w->List1[1]), QStringList({"Giro del lago"}));
    EXPECT_FALSE(w->mnuOption->isEnabled());
    EXPECT_EQ(dialogs.shown().at(2).style, forms::vbYesNo | forms::vbQuestion);
    EXPECT_EQ(dialogs.shown().at(2).prompt,
              "Sono già presenti dei dati altimetrici relativi alla Salita:\nstelvio. "
              "Si desidera sovrascrivere i dati preesistenti?");
    // The mask 0x70 keeps the icon bits of a message box style and drops those for the buttons.
    EXPECT_EQ(dialogs.shown().at(3).style & 0x70, forms::vbInformation);
    // Both files are closed: the destination opens again, and holds what came in.
    EXPECT_FALSE(w->OriginDb);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Nuova \"d'Aosta\""), 2);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Vuota"), 2);
    // Still the destination's own 5 and not the origin's 3, because the question got No. The names
    // match although the origin writes this one in small letters.
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Stelvio"), 5);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Esistente senza"), 4);
    EXPECT_EQ(samplesOf(to, "CampioniPercorsi", "Giro del lago"), 3);
    // Values come over as they were, a missing note stays missing.
    const QStringList rows = dump(to);
    // A dumped row is the table name and then the fields, joined by bars. A missing value leaves
    // nothing after its bar, as in the next check, where the row ends with one.
    EXPECT_TRUE(rows.contains("CampioniSalite|Nuova \"d'Aosta\"|0.5|110|Nota")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("CampioniSalite|Nuova \"d'Aosta\"|0|100|")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("Dati Percorsi|Giro del lago|30|Estate||||||||")) << rows.join('\n').toStdString();
    w->cmdStep3Exit->click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmImport>());
}

// One case of the overwrite choice. Zero can stand for no question because neither vbYes nor vbNo
// is zero.
struct Policy
{
    int option;              // Option1 index
    int answer;              // to the question, 0: no question expected
    int stelvioSamples;      // afterwards in the destination
    const char *climbs;      // the result label
};

// Joins the wizard fixture with the parameter, so the TEST_P below can use ready(), page() and the
// two sample databases.
class PolicyTest : public ImportTest, public ::testing::WithParamInterface<Policy>
{
};

TEST_P(PolicyTest, ExistingSamplesFollowTheChosenPolicyAndHeadersStayAsTheyWere)
{
    const Policy p = GetParam();
    const QString to = destination();
    // The destination is made first because its path is needed again for the checks after the run.
    ready(origin(), to);
    // The options page is reached from page 2, and Command1 leads back there with the choice kept
    // for the run.
    w->mnuOption->trigger();
    EXPECT_EQ(page(), 4);
    EXPECT_TRUE(w->Check1[0]->isChecked() && w->Check1[1]->isChecked() && w->Option1[0]->isChecked());
    w->Option1[p.option]->click();
    w->Command1->click();
    EXPECT_EQ(page(), 2);
    // The question is queued in the asking cases alone. In the others the first box to appear has
    // to be the success one, so an unexpected question would not match it.
    if (p.answer)
        dialogs.msgBox(p.answer, "stelvio");
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label2->text(), p.climbs);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Stelvio"), p.stelvioSamples);
    // "Vuota" had none: it gets the origin's whatever the policy; "Esistente senza"
    // has nothing to give and keeps its own.
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Vuota"), 2);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Esistente senza"), 4);
    // The length is still the destination's 24, though the origin says 99. Overwriting a climb
    // replaces its samples and leaves the header row alone, even where the policy brings in the 3
    // new samples.
    EXPECT_TRUE(dump(to).contains("Dati Salite|Stelvio|24|100|900||||||||"));
}

// Gives the cases readable names by their position. The array must keep the order and the length
// of the Values list below, since the index is used unchecked.
std::string policyName(const ::testing::TestParamInfo<Policy> &info)
{
    const char *names[] = {"AskYes", "AskNo", "OverwriteAll", "OverwriteNone"};
    return names[info.index];
}

// The count is 4 when the existing climb is overwritten and 3 when it is kept: the two new climbs
// and "Vuota" come in either way. Samples of "Stelvio" become the origin's 3 or stay at 5.
INSTANTIATE_TEST_SUITE_P(Policies, PolicyTest,
                         ::testing::Values(Policy{0, forms::vbYes, 3, "Salite importate: 4"},
                                           Policy{0, forms::vbNo, 5, "Salite importate: 3"},
                                           Policy{1, 0, 3, "Salite importate: 4"},
                                           Policy{2, 0, 5, "Salite importate: 3"}),
                         policyName);

TEST_F(ImportTest, WithBothTablesClearedNothingComesInAndBothCountsAreZero)
{
    const QString to = destination();
    const QStringList before = dump(to);
    ready(origin(), to);
    w->mnuOption->trigger();
    w->Check1[0]->click();
    w->Check1[1]->click();
    w->Command1->click();
    // The success box is the one dialog expected. The existing climb raises no question here,
    // although asking is the default, because its table is not being imported.
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label2->text(), "Salite importate: 0");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 0");
    // The whole content is compared, so a header added without being counted would show up as
    // well.
    EXPECT_EQ(dump(to), before);
}

TEST_F(ImportTest, AnnullaDuringTheRoutesRollsBackTheClimbsAsWellAndTheJobCanRunAgain)
{
    const QString from = makeDb("origine.mdb", [](dao::Database &db) {
        // One savepoint around the inserts makes them a single transaction. Without it each of the
        // nearly 17,000 rows would be committed by itself, which is very slow.
        db.Execute("SAVEPOINT f");
        for (int i = 0; i < 40; ++i)
            addClimb(db, QString("Salita %1").arg(i), 20);
        // Routes long enough that their phase outlasts the job's pause
        // between two looks at the event loop, on any machine.
        for (int i = 0; i < 40; ++i)
            addRoute(db, QString("Percorso %1").arg(i), 400);
        db.Execute("RELEASE f");
    });
    const QString to = destination();
    const QStringList before = dump(to);
    ready(from, to);
    // Both values are filled in by the callback while the job runs and checked after it has ended.
    bool refusedClose = false;
    int barMax = 0;
    // Has to be set before the click below, which does not return until the job is over. The
    // callback runs when the job lets events through, and waits for the routes phase so that the
    // climbs are already written and there is something to roll back.
    whenever(w, [this] { return w->Label1->text() == "...elaborazione Dati Percorsi"; },
             [&] {
                 // Read during the job, because the bar is hidden again afterwards. In this phase
                 // its maximum is the number of routes, 40.
                 barMax = w->ProgressBar1->maximum();
                 refusedClose = !w->close();   // closing while the job runs: a beep
                 w->cmdAnnulla->click();
             });
    dialogs.msgBox(forms::vbOK, "Operazione annullata dall'utente.");
    w->cmdStep2Import->click();
    EXPECT_TRUE(refusedClose);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(barMax, 40);
    EXPECT_EQ(page(), 2);
    // The names listed during the climbs phase are taken out again, since those climbs were rolled
    // back.
    EXPECT_EQ(w->List1[0]->count(), 0);
    EXPECT_TRUE(w->mnuOption->isEnabled());
    EXPECT_TRUE(w->cmdStep2Import->isEnabled());
    EXPECT_FALSE(w->ProgressBar1->isVisible());
    // Still open in the wizard: look at it through a second run.
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    // Also proves the rollback: climbs left over from the first run would have samples, and the
    // default policy would then raise a question that is not queued.
    EXPECT_EQ(w->Label2->text(), "Salite importate: 40");
    // 40 climb headers, 40 * 20 = 800 climb samples, 40 route headers and 40 * 400 = 16000 route
    // samples, so 16880 rows more than before. A row left by the cancelled run would break the sum
    // or a key.
    EXPECT_EQ(dump(to).size(), before.size() + 40 + 40 * 20 + 40 + 40 * 400);
}

TEST_F(ImportTest, AFailureInTheMiddleOfTheJobLeavesTheDestinationAsItWas)
{
    const QString from = makeDb("origine.mdb", [](dao::Database &db) {
        // The bad climb stands between two good ones, so that "Prima" is already written when the
        // job fails and has to be undone.
        addClimb(db, "Prima", 3);
        addClimb(db, "Seconda", 3);
        addClimb(db, "Terza", 3);
        // A region longer than the destination takes, written under the layer.
        dao::native::ExecuteScript(db, "UPDATE \"Dati Salite\" SET \"Regione\" = '" + QString(300, 'x')
                                           + "' WHERE \"IDPercorso\" = 'Seconda'");
    });
    const QString to = destination();
    const QStringList before = dump(to);
    ready(from, to);
    dialogs.msgBox(forms::vbOK, "troppo piccolo");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label1->text(), "Attenzione. Operazione fallita!!!");
    EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(w->List1[0]->count(), 0);
    // After a failure the wizard is as it was before the run: the job can be started again, the
    // options opened or the form left, and there is nothing to cancel.
    EXPECT_TRUE(w->mnuOption->isEnabled());
    EXPECT_TRUE(w->cmdStep2Import->isEnabled());
    EXPECT_TRUE(w->cmdStep2Exit->isEnabled());
    EXPECT_FALSE(w->cmdAnnulla->isEnabled());
    // The form must be gone before the dump, which then reads what is in the file and not a
    // transaction still open.
    w->cmdStep2Exit->click();
    EXPECT_FALSE(forms::Forms::isLoaded<frmImport>());
    EXPECT_EQ(dump(to), before);
}

// The disk fails the destination's journal sync once the destination file is
// synced: past SQLite's commit point, the rows are in the file. The results
// say what was committed and the user is told of the disk error, with the
// file named.
TEST_F(ImportTest, ADiskErrorAfterTheCommitPointReportsWhatTheDestinationHolds)
{
    const QString from = makeDb("origine.mdb", [](dao::Database &db) {
        addClimb(db, "Prima", 3);
        addRoute(db, "Giro", 2);
    });
    const QString to = makeDb("destinazione.mdb");
    const QStringList before = dump(to);
    // Installed before the wizard opens its files, and without effect until failWhen gives it a
    // condition.
    testenv::FailingSqliteSync disk;
    ready(from, to);
    const QString file = QFileInfo(to).canonicalFilePath();
    // A commit also syncs the journal before it touches the database file, and a failure there
    // would undo the job. Asking that the database file be synced already lets that earlier sync
    // pass and picks the one after it.
    disk.failWhen([file](const QString &p, const QStringList &synced) {
        return p == file + "-journal" && synced.contains(file);
    });
    dialogs.msgBox(forms::vbOK);
    QTest::mouseClick(w->cmdStep2Import, Qt::LeftButton);
    EXPECT_EQ(disk.failed(), 1);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbExclamation);
    EXPECT_EQ(dialogs.shown().last().prompt,
              "Il disco ha segnalato un errore alla fine della scrittura del file '"
                  + QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath())
                  + "'.\nI dati risultano comunque salvati nel file: è bene controllarlo.");
    // The results page and not page 2: despite the disk error the job counts as done, because the
    // rows are committed.
    ASSERT_EQ(page(), 3);
    EXPECT_EQ(w->Label2->text(), "Salite importate: 1");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 1");
    QTest::mouseClick(w->cmdStep3Exit, Qt::LeftButton);
    EXPECT_FALSE(forms::Forms::isLoaded<frmImport>());
    // Two header rows, 3 climb samples and 2 route samples: 7 rows more than the empty destination
    // had.
    EXPECT_EQ(dump(to).size(), before.size() + 2 + 3 + 2);
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Prima"), 3);
    EXPECT_EQ(samplesOf(to, "CampioniPercorsi", "Giro"), 2);
}

TEST_F(ImportTest, ANameHoldingANulComesInOnceAndTheSameOriginCanBeImportedAgain)
{
    // Built from pieces because a literal holding the NUL would be cut at it. The name has five
    // characters, and code that stops at the NUL would see just "ab".
    const QString odd = QString("ab") + QChar(0) + QString("cd");
    const QString from = makeDb("origine.mdb", [&](dao::Database &db) {
        addClimb(db, odd, 2);
        addRoute(db, odd, 2);
        // An ordinary climb after the odd one shows that the job goes on past it.
        addClimb(db, "Dopo", 1);
    });
    const QString to = destination();
    ready(from, to);
    // Not painted: the system's font lookup for a NUL glyph keeps memory that
    // the leak checker would count against this test.
    w->hide();
    // Only the success box: no error box on the way.
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label2->text(), "Salite importate: 2");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 1");
    EXPECT_EQ(samplesOf(to, "CampioniSalite", odd), 2);

    // Again from the same origin: the names are there now, their samples are
    // left alone, and nothing is added twice.
    const QStringList once = dump(to);
    // The wizard stands on its results page with both files closed, so the second import needs a
    // new form. The old pointer is dead after this call.
    ASSERT_TRUE(forms::Forms::unload<frmImport>());
    w = forms::Forms::get<frmImport>();
    // Shown again for ready(), which checks the pages by their visibility, and hidden once that is
    // done.
    w->show();
    ready(from, to);
    w->hide();
    w->mnuOption->trigger();
    // With the policy that never overwrites there is no question about the names already present,
    // so the success box is again the only dialog.
    w->Option1[2]->click();
    w->Command1->click();
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label2->text(), "Salite importate: 0");
    EXPECT_EQ(w->Label3->text(), "Percorsi importati: 0");
    // Equal row for row: a name compared just up to the NUL would not be found, and its header
    // would be added a second time.
    EXPECT_EQ(dump(to), once);
}

TEST_F(ImportTest, AFailureFromADamagedOriginNamesTheFileAndTheRow)
{
    const QString from = makeDb("origine.mdb", [](dao::Database &db) {
        addClimb(db, "Prima", 1);
        addClimb(db, "Seconda", 1);
        addClimb(db, "Terza", 1);
    });
    // The table's only page loses its last row while the key index keeps it:
    // the count says three, the table gives two.
    int root = 0, pageSize = 0;
    {
        // The root page number is known to SQLite alone, so it is asked through the native handle.
        // The database is closed before the file is changed by hand.
        auto db = dao::OpenDatabase(from, true, false, testenv::SampleDb::connect());
        sqlite3 *h = dao::native::Handle(*db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                              "WHERE name = 'Dati Salite'", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        root = sqlite3_column_int(st, 0);
        pageSize = sqlite3_column_int(st, 1);
        sqlite3_finalize(st);
        db->Close();
    }
    // Page 1 starts with the 100-byte file header, and the offsets used below hold for the later
    // pages.
    ASSERT_GT(root, 1);
    {
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1: with pages of 4096 bytes, root 3 would start at byte 8192.
        const qint64 header = qint64(root - 1) * pageSize;
        f.seek(header);
        const QByteArray page = f.read(8);
        ASSERT_EQ(quint8(page.at(0)), 0x0D) << "a leaf page of a table";
        // The number of cells is a two-byte big-endian value at offset 3, so with three rows the
        // low byte at offset 4 is 3.
        ASSERT_EQ(quint8(page.at(4)), 3);
        // The read has moved the position to eight bytes past the page start, so it is set again.
        // Writing 2 hides the last row from the table, and the file is closed at the end of the
        // block, before the wizard opens it.
        f.seek(header + 4);
        f.write(QByteArray(1, char(2)));
    }
    const QString told = failingImport(from);
    EXPECT_TRUE(told.startsWith("Nessun record corrente.")) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(from))) << told.toStdString();
    EXPECT_TRUE(told.contains("Dati Salite")) << told.toStdString();
    // Rows are counted from 1: the third is the one the count promised and the table no longer
    // gives.
    EXPECT_TRUE(told.contains("riga 3")) << told.toStdString();
}

TEST_F(ImportTest, ABadSampleIsReportedInItsOwnTableAndRow)
{
    // The samples of a climb lie at 0, 0.5, 1 and so on, so the one spoiled at distance 1 is the
    // third of "Seconda". SQLite stores the text even in a numeric column.
    const QString from = makeDb("origine.mdb", [](dao::Database &db) {
        addClimb(db, "Prima", 2);
        addClimb(db, "Seconda", 3);
        addRoute(db, "Giro", 2);
        // A height no 16-bit field can take, as another program may have stored it.
        dao::native::ExecuteScript(db, "UPDATE CampioniSalite SET Altezza = 'alta' "
                                       "WHERE IDPercorso = 'Seconda' AND DistParz = 1");
    });
    const QString told = failingImport(from);
    EXPECT_TRUE(told.contains("tabella \"CampioniSalite\", campione 3 di \"Seconda\"")) << told.toStdString();
    // The header of "Seconda" was read without trouble, so the message must not send the user to
    // the headers table.
    EXPECT_FALSE(told.contains("Dati Salite")) << told.toStdString();
}

TEST_F(ImportTest, TypedPathsAreCheckedBeforeAnythingOpens)
{
    const QString db = origin();
    // The content is that of a good database, so the refusal can come just from the way the name
    // is written.
    QFile::copy(db, folder.file("MAIUSCOLO.MDB"));
    struct Case { QString path; QString message; };
    // An empty message stands for no box at all: with an empty path the wizard stays where it is
    // without a word. A folder with a database's name counts as a missing file.
    const Case cases[] = {
        {"", ""},
        {folder.file("MAIUSCOLO.MDB"), "Formato del file errato."},
        {folder.file("manca.mdb"), "Il file non esiste!"},
        {folder.path() + "/cartella.mdb", "Il file non esiste!"},
    };
    QDir(folder.path()).mkdir("cartella.mdb");
    for (const Case &c : cases) {
        if (!c.message.isEmpty())
            dialogs.msgBox(forms::vbOK, c.message);
        w->txtOrigin->setText(c.path);
        // Enter on the numeric pad is a different key code from Return, which the first test uses,
        // and has to run the step too.
        QTest::keyClick(w->txtOrigin, Qt::Key_Enter);
        EXPECT_EQ(page(), 0) << c.path.toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(dialogs.shown().last().style & 0x70, forms::vbExclamation);
    }
    // Catches a box that was queued but did not appear.
    EXPECT_EQ(dialogs.remaining(), 0);
}

// Files that cannot be an origin: each is refused with its own message, the
// wizard stays on its page, and not a byte is written anywhere.
TEST_F(ImportTest, FilesThatAreNotDatabasesOfOursAreRefusedAndLeftUntouched)
{
    // The file is closed when the lambda returns, so its bytes are on disk before the wizard reads
    // them.
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile f(folder.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    // The pattern looks random but is the same in each run: it begins with 0, 138, 25. The largest
    // product is about 65 million, well within an int.
    QByteArray noise(8192, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    const QString random = write("casuale.mdb", noise);
    const QString text = write("testo.mdb", QByteArray("Questo non è un database.\r\n").repeated(100));
    const QString foreign = folder.file("estraneo.mdb");
    {
        // A sound SQLite file made without our layer. It has a table with one of our names, which
        // is not enough to be accepted.
        sqlite3 *h = nullptr;
        sqlite3_open(foreign.toUtf8().constData(), &h);
        sqlite3_exec(h, "CREATE TABLE CampioniSalite (a); INSERT INTO CampioniSalite VALUES (1);", nullptr, nullptr,
                     nullptr);
        sqlite3_close(h);
    }
    const QString oldFormat = folder.file("vecchio.mdb");
    {
        // Made through the layer with the right connection string, so it opens; what is wrong is
        // its tables. The next file shows that a single missing table is treated in the same way.
        auto db = dao::DBEngine::Workspaces(0).CreateDatabase(oldFormat, testenv::SampleDb::connect());
        db->Execute("CREATE TABLE [Dati Salite] ([IDPercorso] TEXT(250), [Lunghezza] SINGLE)");
        db->Close();
    }
    const QString noRoutes = makeDb("senzapercorsi.mdb", [](dao::Database &db) {
        db.Execute("DROP TABLE [CampioniPercorsi]");
    });
    const QString otherPassword = folder.file("password.mdb");
    {
        auto db = dao::DBEngine::Workspaces(0).CreateDatabase(otherPassword, ";PWD=altra");
        db->Close();
    }
    const QString readOnly = makeDb("solalettura.mdb");
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup);
    const QString locked = makeDb("bloccato.mdb");
    // Opened for exclusive use and held through the whole loop, so the wizard meets a file in use.
    auto holder = dao::OpenDatabase(locked, true, false, testenv::SampleDb::connect());

    const QString fourLines = "Si è tentato di aprire un database\nnon supportato dal programma. Se il database\n"
                              "è stato creato con la precedente versione\nnon è possibile utilizzarlo per importare "
                              "nuovi dati.";
    // An empty title means that the title is not checked for that case.
    struct Case { QString path; QString message; QString title; int icon; };
    const Case cases[] = {
        {random, "Formato file non valido!", "Open File Error...", forms::vbCritical},
        {text, "Formato file non valido!", "Open File Error...", forms::vbCritical},
        {foreign, "Formato file non valido!", "Open File Error...", forms::vbCritical},
        {oldFormat, fourLines, "Open File Error...", forms::vbCritical},
        {noRoutes, fourLines, "Open File Error...", forms::vbCritical},
        {otherPassword, "Database non supportato !!!", "Password Error.", forms::vbCritical},
        {readOnly, "di sola lettura", "", forms::vbExclamation},
        {locked, "già in uso", "", forms::vbExclamation},
    };
    for (const Case &c : cases) {
        // Taken just before the attempt and compared after it, so a change made by merely opening
        // the file would be seen.
        const QString before = fingerprint(c.path);
        dialogs.msgBox(forms::vbOK, c.message);
        w->txtOrigin->setText(c.path);
        w->cmdStep0Fwd->click();
        // Stops the test if no box came up, because last() below needs at least one.
        ASSERT_FALSE(dialogs.shown().isEmpty());
        const auto &shown = dialogs.shown().last();
        if (!c.title.isEmpty())
            EXPECT_EQ(shown.title, c.title) << c.path.toStdString();
        EXPECT_EQ(shown.style & 0x70, c.icon) << c.path.toStdString();
        EXPECT_EQ(page(), 0) << c.path.toStdString();
        EXPECT_FALSE(w->OriginDb) << c.path.toStdString();
        EXPECT_EQ(fingerprint(c.path), before) << c.path.toStdString();
    }
    holder->Close();
    // A refused file is not held: once it is fixed, the same step goes on.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
    // The same path that was refused in the loop, now writable.
    w->txtOrigin->setText(readOnly);
    w->cmdStep0Fwd->click();
    EXPECT_EQ(page(), 1);
}

TEST_F(ImportTest, TheDestinationMustBeAnotherFileOfTheCurrentFormat)
{
    const QString from = origin();
    w->txtOrigin->setText(from);
    w->cmdStep0Fwd->click();
    ASSERT_EQ(page(), 1);
    // The origin itself, also by another spelling of its path.
    QFile::link(from, folder.file("collegamento.mdb"));
    // The dotted path and the link differ from the origin as text, so comparing strings would let
    // them through. The wizard has to recognise the file itself.
    for (const QString &same : {from, folder.path() + "/./origine.mdb", folder.file("collegamento.mdb")}) {
        dialogs.msgBox(forms::vbOK, "coincide con il file di origine");
        w->txtDest->setText(same);
        w->cmdStep1Fwd->click();
        EXPECT_EQ(page(), 1);
    }
    const QString oldFormat = folder.file("vecchio.mdb");
    {
        auto db = dao::DBEngine::Workspaces(0).CreateDatabase(oldFormat, testenv::SampleDb::connect());
        db->Execute("CREATE TABLE [Dati Salite] ([IDPercorso] TEXT(250))");
        db->Close();
    }
    const QString before = fingerprint(from);
    // The advice differs from the one given for an origin of this kind: a destination can be
    // updated with the program's own utility.
    dialogs.msgBox(forms::vbOK, "Si è tentato di aprire un database\nnon supportato dal programma. Il database\n"
                                "potrebbe essere stato creato con la precedente\nversione: utilizzare l'apposita "
                                "utility all'interno\ndel programma principale per eseguire l'aggiornamento.");
    w->txtDest->setText(oldFormat);
    w->cmdStep1Fwd->click();
    EXPECT_EQ(page(), 1);
    EXPECT_TRUE(w->OriginDb);   // the origin stays open while the destination fails
    // Leaving from page 1 closes the origin too, and the fingerprint shows it was not changed by
    // being held open.
    w->cmdStep1Exit->click();
    EXPECT_EQ(fingerprint(from), before);
}

TEST_F(ImportTest, EveryOpeningStartsFromBothTablesAndAskConfirmation)
{
    // Changes one box and one option from their defaults, then leaves. The new form must not
    // inherit either.
    w->Check1[0]->setChecked(false);
    w->Option1[2]->setChecked(true);
    w->cmdStep0Exit->click();
    QApplication::processEvents();
    // A new instance takes the place of the one just closed, and `w` has to follow it.
    w = forms::Forms::get<frmImport>();
    EXPECT_TRUE(w->Check1[0]->isChecked());
    EXPECT_TRUE(w->Check1[1]->isChecked());
    EXPECT_TRUE(w->Option1[0]->isChecked());
}

TEST_F(ImportTest, AnOriginLeftWithAnotherProgramsLogComesInWithWhatTheLogCommitted)
{
    const QString from = makeDb("origine.mdb", [](dao::Database &db) { addClimb(db, "Prima", 2); });
    // The log holds a climb the main file lacks and a new height for a sample it has. Reading the
    // main file by itself would give one climb and the old height.
    ASSERT_TRUE(testenv::LeaveInLog(from,
        "INSERT INTO \"Dati Salite\" (IDPercorso, Lunghezza, Quotainiziale, Quotafinale) VALUES ('Dal registro', 5, 100, 500);"
        "INSERT INTO CampioniSalite (IDPercorso, DistParz, Altezza) VALUES ('Dal registro', 0, 100), ('Dal registro', 5, 500);"
        "UPDATE CampioniSalite SET Altezza = 111 WHERE IDPercorso = 'Prima' AND DistParz = 0;"));
    const QString to = makeDb("destinazione.mdb");
    ready(from, to);
    dialogs.msgBox(forms::vbOK, "Operazione terminata con successo.");
    w->cmdStep2Import->click();
    EXPECT_EQ(w->Label2->text(), "Salite importate: 2");
    EXPECT_EQ(samplesOf(to, "CampioniSalite", "Dal registro"), 2);
    const QStringList rows = dump(to);
    // addClimb wrote 100 for this first sample, so 111 can come from the log alone.
    EXPECT_TRUE(rows.contains("CampioniSalite|Prima|0|111|")) << rows.join('\n').toStdString();
}

TEST_F(ImportTest, TheStrumentiMenuShowsTheWizardModally)
{
    // Drops the form that SetUp opened, so that the one seen below is created by the menu.
    forms::Forms::unload<frmImport>();
    QApplication::processEvents();
    MDIfrmBike main;
    bool shown = false;
    // Set before the menu is triggered, because a modal form keeps trigger() from returning. The
    // timer fires inside the form's own event loop, looks at it there and clicks its exit button,
    // without which the test would hang.
    QTimer::singleShot(0, [&] {
        auto *f = forms::Forms::find<frmImport>();
        shown = f && f->isVisible() && f->isModal();
        if (f)
            f->cmdStep0Exit->click();
    });
    main.mnuImportDB->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(forms::Forms::isLoaded<frmImport>());
}

} // namespace
